// The daily statement window "Ведомость" (wnd_ved): the statement table tabved in a grid with the accounts as
// column captions; "В файл" writes vedom.txt, "Выход" hides the window.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <QDate>
#include <QStringList>
#include <optional>

class QPushButton;
namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Twnd_ved : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_ved(ui::Workstation& ws);
    ~Twnd_ved() override;

    ui::DataSource* DataSource1;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;   // "Выход"
    QPushButton* Button2;   // "В файл"

    // Set by the statement before it shows the window: its accounts (column order) and period.
    QStringList accounts;
    QDate start, end;

    void FormShow() override;
    void FormHide() override;
    void Button1Click() { hide(); }
    void Button2Click();

private:
    std::optional<dbf::Table> Tabved_;
};

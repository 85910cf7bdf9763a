// Tw_finn: "Контроль ИНН", the list of taxpayers on control, edited in a grid and loaded from the workbook
// inn/inn.xls of the database folder. Shown modally by the main window.
#pragma once

#include "ui/window.h"

#include <functional>

class QLabel;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Tw_finn : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_finn(ui::Workstation& ws);
    ~Tw_finn() override;

    ui::DataSource* Tfinn;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QLabel* Label1;             // where the list is loaded from
    QPushButton* Button1;       // "загрузить список"
    QPushButton* Button2;       // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();

    // Leaves the loaded workbook open for the user (tests put a recorder here).
    std::function<void(const QString&)> showWorkbook;

private:
    void openList();
};

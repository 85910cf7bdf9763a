// Tw_pri: "Приоритеты ЗНП", the payment priorities of requests by article or payee (prioritet), edited in a grid.
// Shown modally by the main window.
#pragma once

#include "ui/window.h"

class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Tw_pri : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_pri(ui::Workstation& ws);
    ~Tw_pri() override;

    ui::DataSource* Qpri;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;   // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
};

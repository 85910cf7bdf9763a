// TW_bpp ("Справочник показателей бюджета", instance W_bpp): the budget classifiers and the branch budget
// article lists, each shown and edited in the main window's generic table T.
#pragma once

#include "ui/window.h"

class QPushButton;

namespace ui {
class Grid;
class Navigator;
class RadioGroup;
}

class TW_bpp : public ui::Window {
    Q_OBJECT
public:
    explicit TW_bpp(ui::Workstation& ws);

    ui::RadioGroup* rg1;          // "Справочник"
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;         // "Выход"

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void rg1Click();
    void Button1Click();
};

// Tw_epp ("Справочник ЕПП", instance w_epp): the book of week periods of the plan folder, which the department
// schedule and the acceptance of requests outside the central company mode read.
#pragma once

#include "ui/window.h"

class QLineEdit;
class QPushButton;
namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Tw_epp : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_epp(ui::Workstation& ws);

    ui::DataSource* Tpn;      // gppn of the plan folder
    QLineEdit* Edit1;         // week to add
    QPushButton* Button1;     // "Добавить"
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QPushButton* Button2;     // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
};

// Tw_gpo (instance w_gpo): the options of the schedule calculation and the schedule reports: the range of week
// codes, the sides, the totals and the kind of comparison. The caller enables and presets what it uses.
#pragma once

#include "ui/window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
namespace ui {
class RadioGroup;
}

class Tw_gpo : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_gpo(ui::Workstation& ws);

    QLineEdit* e1;            // "период с "
    QLineEdit* e2;            // "период по"
    QLineEdit* e3;            // the centre chosen in the calling window
    QCheckBox* cb1;           // "Расходы"
    QCheckBox* cb2;           // "Поступления"
    QCheckBox* cb3;           // "Общие итоги "
    QCheckBox* cb4;           // "Убрать пустые строки"
    QCheckBox* cb5;           // "Выбранное ЦФО"
    QCheckBox* cb10;          // "Только бюджетные документы"
    ui::RadioGroup* rg1;      // "план/факт", "подгот/оплачено"
    QPushButton* Button1;     // "Отчет"
    QPushButton* Button2;     // "Отмена"

    void FormCreate() override;
    void FormShow() override;
    void Button1Click();
    void Button2Click();

private:
    int startYear_ = 0;       // the system date at program start
    int startMonth_ = 0;
};

// The dialog "ВИД ОТЧЕТА по списку документов" of the paper register: which
// list to build and its period.
#pragma once

#include "ui/window.h"

class QDateEdit;
class QPushButton;

namespace ui {
class RadioGroup;
}

class Twnd_vk_p : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_vk_p(ui::Workstation& ws);

    ui::RadioGroup* rg1;            // the lists
    QDateEdit *dtp1, *dtp2;         // "Период отбора": "С", "По"
    QPushButton *Button1, *Button2; // "Отчет", "Отмена"

    // Both period dates set to `date` before the dialog is shown.
    void prepare(const QDate& date);
    void Button1Click();
    void Button2Click();
};

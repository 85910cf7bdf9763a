// Twnd_rb (wnd_rb, "Способ расчета бюджета"): where the roll-up runs, on the shared table ("На сервере системы")
// or on a copy on this workstation ("На лок.ПК сотрудника"). Shown modally: OK or Cancel.
#pragma once

#include "ui/window.h"

class QPushButton;

namespace ui {
class RadioGroup;
}

class Twnd_rb : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_rb(ui::Workstation& ws);

    ui::RadioGroup* rg1;
    QPushButton* Button1;   // "ОК"
    QPushButton* Button2;   // "Отмена"

    // The regional branch calculates on the server by default, every other user on the copy.
    void FormShow() override;
    void Button1Click();
    void Button2Click();
};

// The VAT dialog "Сумма НДС" of the engineering subsidiary: the amount the order's VAT phrase names, typed over
// the computed one. It has no close icon and ends only through "ОК".
#pragma once

#include "ui/window.h"

class QLineEdit;
class QPushButton;

class Tw_nds : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_nds(ui::Workstation& ws);

    QLineEdit* e1;
    QPushButton* Button1;   // "ОК"

    void Button1Click();
};

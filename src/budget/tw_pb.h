// TW_pb (W_pb, "Введите период отбора плановых заявок"): the first and last
// month of the planned requests the budget window's "Заявки" gathers. Shown
// modally: OK ("Выбрать") or No ("Отмена").
#pragma once

#include "ui/window.h"

class QComboBox;
class QPushButton;

class TW_pb : public ui::Window {
    Q_OBJECT
public:
    explicit TW_pb(ui::Workstation& ws);

    QComboBox* cb1;       // "С": months "1".."12"
    QComboBox* cb2;       // "По"
    QPushButton* Button1; // "Выбрать"
    QPushButton* Button2; // "Отмена"

    void Button1Click();
    void Button2Click();
    // The chosen months (0 when none is chosen).
    int firstMonth() const;
    int lastMonth() const;
};

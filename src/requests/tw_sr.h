// The payment term dialog "Срок оплаты": a date picker, "ОК" and "Отмена".
#pragma once

#include "ui/window.h"

class QDateEdit;
class QPushButton;

class Tw_sr : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_sr(ui::Workstation& ws);

    QDateEdit* DateTimePicker1;
    QPushButton* Button1;   // "ОК"
    QPushButton* Button2;   // "Отмена"

    void Button1Click() { setModalResult(ui::ModalResult::Ok); hide(); }
    void Button2Click() { setModalResult(ui::ModalResult::Cancel); hide(); }
};

// Tw_agdg ("Отчет по агентским договорам", instance w_agdg): the classification prefixes and the payment period
// of the agency-contracts calendar report.
#pragma once

#include "ui/window.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

class Tw_agdg : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_agdg(ui::Workstation& ws);

    QLineEdit* Edit1;     // "ЦФО"
    QLineEdit* Edit2;     // "ВИД ДЕЯТ."
    QLineEdit* Edit3;     // "СТАТЬЯ"
    QLineEdit* Edit4;     // "ПРОЕКТ"
    QDateEdit* dtp1;      // "С"
    QDateEdit* dtp2;      // "ПО"
    QPushButton* Button1; // "ОК"
    QPushButton* Button2; // "Отмена"

    void FormCreate() override;
};

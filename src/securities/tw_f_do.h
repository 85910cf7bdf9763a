// The deposit report dialog "Отчет по сделкам": stage, calendar period, ticked types and banks, and which parts
// the report writes. It keeps its choices between reports.
#pragma once

#include "securities/deposit_report.h"
#include "ui/window.h"

class QCheckBox;
class QDateEdit;
class QListWidget;
class QPushButton;

namespace ui {
class RadioGroup;
}

class Tw_f_do : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_f_do(ui::Workstation& ws);

    ui::RadioGroup* rg1;          // "состояние"
    ui::RadioGroup* rg2;          // "календарный период"
    QDateEdit *dtp1, *dtp2;       // period from, to
    QListWidget* clb2;            // deal types (typedep.txt)
    QListWidget* clb3;            // banks (typebnk.txt)
    QCheckBox *cb1, *cb2, *cb3, *cb4;   // "сделки", "банки", "типы", "типы-банки"
    QPushButton* Button1;         // "Сформировать"
    QPushButton* Button2;         // "Отмена"

    void FormCreate() override;
    void Button1Click();
    void Button2Click();

    // What the dialog asks the report for.
    securities::DepositReportChoice choice() const;
};

// The report-kind dialog of the bill register "Отчеты по векселям": which appendix, for which date, and
// whether the technical columns are added. It keeps its choices between runs.
#pragma once

#include "ui/window.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QPushButton;

namespace ui {
class RadioGroup;
}

class Tw_f_o : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_f_o(ui::Workstation& ws);

    ui::RadioGroup* rg1;      // "Вид отчета"
    QCheckBox* cb1;           // technical columns
    QDateEdit* dtp1;          // kept hidden
    QDateEdit* dtp2;          // report date
    QFrame* Panel2;           // shown for the quarter appendix only
    QPushButton* Button1;     // "Сформировать"
    QPushButton* Button2;     // "Отмена"
    QPushButton* Button3;     // "Справка"

    void FormCreate() override;
    void FormShow() override;
    void rg1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
};

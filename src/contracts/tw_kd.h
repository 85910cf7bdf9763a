// Tw_kd ("Контроль сумм договоров по архиву платежей", instance w_kd): the
// check of every contract's sums against the payment documents since 2005, with
// its findings.
#pragma once

#include "ui/window.h"

class QCheckBox;
class QDateEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace contracts {
class PeriodCollection;
}

class Tw_kd : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_kd(ui::Workstation& ws);

    // The documents are collected through this link (the contracts window hands
    // over its own).
    void setPeriodCollection(contracts::PeriodCollection* link) { collection_ = link; }

    QDateEdit* dtp1;       // "Контроль с "
    QCheckBox* cb1;        // "Полные договора"
    QCheckBox* cb2;        // "Наим этапов(не пустых)"
    QCheckBox* cb3;        // "Упрощенные договора"
    QCheckBox* cb4;        // "Для 0 этапов уст.признак СТАРТ."
    QPushButton* Button2;  // "Контроль"
    QPlainTextEdit* Memo1; // findings
    QProgressBar* ProgressBar1;
    QPushButton* Button1; // "Выход"

    void Button2Click();

private:
    contracts::PeriodCollection* collection_ = nullptr;
};

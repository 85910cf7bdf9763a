// The deposit deals report: the deals of depo chosen by stage, type, bank and period as a numbered list with its
// totals, and the summaries by bank, by type and by type and bank, written into a copy of depozit.xls.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace securities {

// The choices of the report dialog.
struct DepositReportChoice {
    int stage = 4;                 // 0..3 one stage, 4 "все"
    int period = 0;                // 0 "все", 1..5 by start, end, placement, return or interest date
    QDate from, to;
    QStringList types;             // ticked, in list order
    QStringList banks;
    bool deals = true;             // "сделки"
    bool byBank = false;           // "банки"
    bool byType = false;           // "типы"
    bool byTypeAndBank = false;    // "типы-банки"
};

// Items of the dialog's period choice.
QStringList depositPeriodItems();

// The filter of depo for the choice (values quoted), empty when every deal is taken.
QString depositReportFilter(const DepositReportChoice& choice);
// The title of cell E1.
QString depositReportTitle(const DepositReportChoice& choice);

struct DepositReportRun {
    QString dbPath;                // depo and the template depozit.xls
    QString localFolder;           // ~/qel: the workbook is saved there as depozit_1.xlsx
    QString workFolder;            // ~/qel/db: the summaries' work table depo_tmp
    QDateTime now;                 // written into B1
    DepositReportChoice choice;
};

// Writes the report and returns the path of the saved workbook. A missing template is a platform::MessageError
// "Не найден шаблон …" before anything is written; errors of the engine (dbf::Error, sql::Error) and of the
// workbook stop the report with no workbook saved.
QString buildDepositReport(const DepositReportRun& run);

} // namespace securities

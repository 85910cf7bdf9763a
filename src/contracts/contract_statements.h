// A contract's statement ("Справка": its requests and payments by stage with plan, fact and remainder), its
// payment report by department ("Отчет") and the lists of contracts ("По ИНН", "Опись"): the rows as plain
// functions, the printed layouts over them.
#pragma once

#include "contracts/contract_sums.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace report {
struct Layout;
}

namespace contracts {

// A stage of the contract's stage list as the statement reads it.
struct StatementStage {
    int number = 0;      // ET
    QString name;        // TIPD
    QString designation; // NDOG
    QDate start;         // DST
    double plan = 0, prepared = 0, roubles = 0; // SPLAN, SPOD, SRUR
    bool excluded = false;                      // OZ
};

// The head of the contract and how the statement is asked for.
struct StatementRequest {
    qint64 code = 0;
    bool simplified = false;
    QList<StatementStage> stages; // in the stage list's order
    QDate start, end;             // the statement period, both days included
    bool central = false;         // dorn_mode
    bool regionalBranch = false;  // vayn_mode
    bool stageRoubles = false;    // "Рассчитать сумму руб.покр.эт. "
};

inline const QString kAllStagesExcluded = QStringLiteral("Операция отменяется. Вы исключили все этапы договора");

// Rows in the field order of tmpdg, with the totals the statement keeps.
struct StatementRows {
    std::vector<QVariantList> rows;
    double requested = 0;        // request amounts
    double requestedRoubles = 0; // their rouble equivalents
    double paid = 0;             // request amounts of paid documents with a payment rate
    double paidRoubles = 0;      // the payments in roubles
    double roublesPaid = 0;      // sum0 of every document row
    QList<int> stageNumbers;     // the stages taken
};

// The field names of tmpdg, in order.
const QStringList& statementFields();

// The statement's rows in report order (stage start, stage number, current before archived, headings first,
// payment date). The stage list is empty for a full contract whose every stage is excluded: the caller refuses
// with kAllStagesExcluded. Reads docz, doc and the expense archives from three months before the start once
// each; with stageRoubles, each stage's rouble totals over one more pass. Throws dbf::Error (a rate that is not
// a number names table, record and field).
StatementRows contractStatement(const QString& db, const StatementRequest& request);

// The payment report's rows: every payment of the contract in the archives of the period (end day included),
// then one total row per department; ordered by department, total last, payment-order date.
StatementRows paymentReport(const QString& db, const StatementRequest& request);

// tmpdg of `folder` made anew with the rows. Throws tables::WorkTableBusy when another copy holds it, dbf::Error.
void writeStatementTable(const QString& folder, const StatementRows& rows);

// What the printed statement shows besides its rows.
struct StatementHead {
    QString number, date, dop1, from, to; // NDOG, DED, DOP1, DST, R2 as shown
    QString counterparty, inn, curator, note; // NMPOL, R1, FIOZ, R3
    QString currency;
    bool currencyContract = false;
    QString code, registerName, regNumber;
    double plan = 0, paid = 0, prepared = 0, roubles = 0; // SPLAN, SOPL, SPOD, SRUR
    bool contractRoubles = false; // "Рассчитать сумму руб.покр.дог."
    QDate roublesFrom;            // where a currency contract's rouble totals start
    RoubleTotals contractTotals;  // read for a currency contract when contractRoubles
    QString userName;
};
report::Layout statementLayout(const StatementRequest& request, const StatementHead& head, const StatementRows& rows);
report::Layout paymentReportLayout(const StatementRequest& request, const StatementHead& head,
                                   const StatementRows& rows);

// One row of a contract list (dgvrtmp of "По ИНН" and "Опись").
struct ListedContract {
    QString code, number;   // COD, NDOG
    QDate date;             // DED
    double regNumber = 0;   // RNUM
    double plan = 0, prepared = 0, paid = 0;
    QString curator, works; // FIOZ, TIPD
    QString lastUse;        // DOP2, the last pick into a request
    QString counterparty;   // "Инн " R1 " " NMPOL
    QString currency;
    bool simplified = false;
    QString registerName;
    QString state;          // "действующий" / "в архиве"
    QString paidIn;         // payment currencies, "-" when none
};

// Heads of one register table (`innPrefix` empty: all of them by registration number; otherwise those whose
// R1 begins with it, in table order). `currencies` maps VAL to the code shown. Throws dbf::Error.
QList<ListedContract> listContracts(const QString& db, const QString& table, const QString& state,
                                    const QString& registerName, const QString& innPrefix,
                                    const QStringList& currencies, const QHash<qint64, QStringList>& paidIn);
// "по дате последнего использования": latest pick first, contracts never picked last.
void sortByLastUse(QList<ListedContract>& list);
// dgvrtmp of `folder` made anew with the list. Throws tables::WorkTableBusy, dbf::Error.
void writeContractList(const QString& folder, const QList<ListedContract>& list);
report::Layout contractListLayout(const QString& title);
// The list as rows of the layout.
std::vector<QVariantList> contractListRows(const QList<ListedContract>& list);
const QStringList& contractListFields();

} // namespace contracts

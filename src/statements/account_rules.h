// Work on the own accounts (koracc) and their history (arxkacc) that needs no window: the default mark, the
// payer pick into a payment order, the history filter and its turnover check.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace dbf {
class Table;
}
namespace ui {
class DataSource;
class Dialogs;
}

namespace statements {

// A small-integer field of koracc (N, R4), whichever way the table stores it: number or text (older tables
// declare n and r4 as text 5). Blank or not a number gives 0.
int smallValue(const QVariant& value);

// Makes the account at record `recNo` of `dbPath`/koracc the default one (R4 = 1) and every other account not
// default (R4 = 0), over the whole table whatever a window's filter shows, one transaction. Copies moving the mark at
// the same time take turns, so exactly one default is left. False, with nothing written, when the account as stored
// (locked and read again) is inactive (R1 not empty). Throws dbf::Error.
bool moveDefaultMark(const QString& dbPath, qint64 recNo);

// The account fields the payer pick writes into a payment order.
struct PayerAccount {
    QString NAME, ACC, BIC, KC, INN, NMPL, KPPP, TP;
    int N = 0;
};
PayerAccount payerAccountOf(const ui::DataSource& accounts);

// Writes the account into the order's current record (BNKPL, ACCPL, BICBPL, KABPL, INNPL, NMPL, KPPP, R2) and
// posts it. The order's KPPP is replaced silently when empty or "0"; otherwise the user is asked whether to keep it.
void pickPayerIntoOrder(ui::DataSource& order, const PayerAccount& account, ui::Dialogs& dialogs);

// The question asked before a payer pick replaces the order's own KPP.
inline constexpr char16_t kKeepOrderKpp[] =
    u"КПП плательщика в платежном поручении уже указан. Оставить указанное ранее ?";

// Filter text of the account history for the period, dates compared as "yy-mm-dd" texts.
QString historyFilter(const QDate& from, const QDate& to, const QString& account);

// Totals of the history rows the table's filter shows: incoming of the first row, receipts and expenses summed,
// outgoing of the last row. Nothing when there is no row or the first has no incoming balance. Amounts that
// are no number throw dbf::Error naming the record and field.
struct HistoryTotals {
    double incoming = 0, receipts = 0, expenses = 0, outgoing = 0;
    int rows = 0;
    bool agree() const;   // the balances and turnovers agree to 0.009
};
std::optional<HistoryTotals> historyTotals(dbf::Table& history);

inline constexpr char16_t kTurnoversDisagree[] =
    u"Вх. и исх. остатки не соответствуют оборотам (либо отсутствует выписка какого-либо дня , либо выписка "
    u"одного дня дважды загружена в программу )";

} // namespace statements

// The daily summary statement ("Итоговая ведомость") of a period: one column per own account that had payments
// or receipts, one row per article of receipts and payments, opening balances from the last loaded statement,
// totals and closing balances in roubles and, for currency accounts, in the account's currency.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace requests {

// A payment or a receipt of the period as the statement counts it.
struct StatementEntry {
    QString key;        // "~" (payment) or ":" (receipt) and the first three characters of the article
    QString account;    // own account: the payer account of a payment, the receiving account of a receipt
    double amount = 0;  // in the document's currency
    double roubles = 0;
};

struct StatementAccount {
    QString acc;
    QString heading;    // short number and two attributes of koracc
    // The last loaded statement on or before the start: closing balance "0.00" and date "yy-mm-dd"; empty
    // when there is none.
    QString balance, balanceDate;
};

// Rates of valdn: the rate of a currency code on a "yy-mm-dd" date, nothing when there is none.
using RateOf = std::function<std::optional<double>(const QString& currencyCode, const QString& date)>;

struct DailyStatement {
    QStringList accounts;             // in column order
    std::vector<QStringList> rows;    // N, Budget, one cell per account, ITOG, reserv
    QStringList messages;             // negative closing balances and missing rates, in order
};

// Builds the statement. `articleName(key)` names an article by its key; `endDate` is the period's end.
DailyStatement dailyStatement(const std::vector<StatementEntry>& entries, const std::vector<StatementAccount>& accounts,
                              const std::function<QString(const QString& key)>& articleName, const RateOf& rate,
                              const QDate& endDate);

// An account is a currency account when characters 6 to 8 of its number are not "810".
bool currencyAccount(const QString& acc);

// vedom.txt: the title, an empty line and every row's cells each followed by a tab; the statement dates of the
// second row turned from "yy-mm-dd" into "dd.mm.yy.".
QByteArray statementText(const DailyStatement& s, const QDate& start, const QDate& end);

QString dailyStatementQuestion(const QDate& start, const QDate& end);
inline const QString kNoOperationsText = QStringLiteral("Операций за этот период не было");

} // namespace requests

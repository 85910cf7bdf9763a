// Balances of the regional branch's indicators (table vayn): the period a
// calculation starts from, and the receipts and payments of the collected
// documents that carry an indicator's analytics.
#pragma once

#include <QDate>
#include <QString>
#include <array>

namespace budget_reports {

struct IndicatorStart {
    QDate start;        // the first day of the quarter the balance is taken at
    double opening = 0; // its balance
};

// `balances` are O1..O4, 0 meaning not entered. The latest quarter entered
// whose first day is not after `today` gives the start and its balance; without
// one, 1 January of today's year and 0.
IndicatorStart indicatorStart(const std::array<double, 4>& balances, const QDate& today);

// The analytics of an indicator; a blank one matches any document.
struct IndicatorFilter {
    QString zfo, mvz, viddt, proekt, acc;
};

struct IndicatorSums {
    double receipts = 0;
    double payments = 0;
};

// Receipts (pr '+') and payments (pr '-') of docot in `localDb` whose ЦФО,
// project, kind of activity, business unit (vayn) and account equal the
// filter's filled fields, compared as values. Throws dbf::Error for a missing or
// damaged docot.
IndicatorSums indicatorSums(const QString& localDb, const IndicatorFilter& f);

} // namespace budget_reports

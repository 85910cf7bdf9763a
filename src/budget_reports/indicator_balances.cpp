// The indicator balance calculation: the start of its period and one pass over
// docot summing what carries the indicator's analytics.
#include "budget_reports/indicator_balances.h"

#include "platform/dbf/scan.h"

namespace budget_reports {

// Finds where an indicator's period starts and, separately, totals the documents carrying its
// analytics in one pass over docot. The two functions share no state, and the sums apply no date
// condition, so the start found does not limit them.
IndicatorStart indicatorStart(const std::array<double, 4>& balances, const QDate& today)
{
    IndicatorStart s{QDate(today.year(), 1, 1), 0};
    for (int q = 0; q < 4; ++q) {
        const QDate first(today.year(), 3 * q + 1, 1);
        // Later quarters overwrite earlier ones: balances 5, 0, 7, 9 on 20 May give 1 January and
        // 5, since quarter 2 is 0 and the others begin later.
        if (balances[size_t(q)] != 0 && first <= today)
            s = {first, balances[size_t(q)]};
    }
    return s;
}

IndicatorSums indicatorSums(const QString& localDb, const IndicatorFilter& f)
{
    const dbf::Scan scan(localDb, QStringLiteral("docot"));
    const std::pair<QString, int> conditions[] = {
        {f.zfo.trimmed(), scan.fieldIndex(u"ZFO")},     {f.proekt.trimmed(), scan.fieldIndex(u"PROEKT")},
        {f.viddt.trimmed(), scan.fieldIndex(u"VIDDT")}, {f.mvz.trimmed(), scan.fieldIndex(u"VAYN")},
        {f.acc.trimmed(), scan.fieldIndex(u"acc")},
    };
    const int sum = scan.fieldIndex(u"sumrur");
    const int pr = scan.fieldIndex(u"pr");
    IndicatorSums s;
    scan.forEach([&](const dbf::RecordView& r) {
        for (const auto& [value, field] : conditions)
            if (!value.isEmpty() && r.string(field).trimmed() != value)
                return;
        const QString sign = r.string(pr).trimmed();
        // Records with another sign enter neither sum.
        if (sign == u"+")
            s.receipts += r.number(sum).value_or(0);
        else if (sign == u"-")
            s.payments += r.number(sum).value_or(0);
    });
    return s;
}

} // namespace budget_reports

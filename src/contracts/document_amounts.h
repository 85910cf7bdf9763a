// How the contract routines read a payment document's amounts: the money format, the rounding, a rate kept as
// text, and the amount a request counts with.
#pragma once

#include "platform/dbf/error.h"
#include "platform/dbf/record_view.h"
#include "platform/text/numbers.h"

#include <QString>
#include <cmath>

namespace contracts::amounts {

inline QString money(double v)
{
    return text::formatNumber(v, u"#,#.00");
}

inline double round2(double v)
{
    return text::roundHalfAway(v, 2);
}

// A rate kept as text, rounded to four places; anything but a number stops the calculation.
inline double rateOf(const QString& file, const dbf::RecordView& r, int field)
{
    const std::optional<double> v = text::parseNumber(r.string(field).trimmed());
    if (!v)
        throw dbf::Error(QStringLiteral("курс не является числом: \"%1\"").arg(r.string(field).trimmed()), file,
                         r.recNo(), r.layout().field(field).name);
    return text::roundHalfAway(*v, 4);
}

// A consolidated head ("-C" in its number) or a payment of kind Д or Ф counts with SUM0.
inline bool countsWhole(const dbf::RecordView& r, int tpopl, int n)
{
    const QString kind = r.string(tpopl).trimmed();
    const QString number = r.string(n);
    return kind == u"Д" || kind == u"Ф" || number.contains(u"-C") || number.contains(u"-С");
}

// The amount a request counts with, by its absolute value.
inline double documentAmount(const dbf::RecordView& r, int sumz, int sum0, int tpopl, int n)
{
    return std::fabs(r.number(countsWhole(r, tpopl, n) ? sum0 : sumz).value_or(0));
}

} // namespace contracts::amounts

// Month and quarter of a date and the maturity test of a bill over a period.
#include "securities/maturity.h"

#include "platform/text/dates.h"

#include <array>
#include <functional>

namespace securities {

namespace {

// Tests whether a bill's condition of maturity lets it fall due within a period, and works out the
// month and quarter around a date. One table pairs the text of each condition with its test:
// maturityConditions hands out the texts and maturityFits looks a text up and runs its test, so
// the list and the rules stay in step. rusdatpog builds on both parts: it asks maturityFits, takes
// the month from rusdata when the bill fits, and writes the message.
const std::array<const char16_t*, 12> monthNames = {
    u"в январе", u"в феврале", u"в марте",    u"в апреле",  u"в мае",    u"в июне",
    u"в июле",   u"в августе", u"в сентябре", u"в октябре", u"в ноябре", u"в декабре",
};

// Blank dates sort before every date.
bool notAfter(const QDate& a, const QDate& b)
{
    // A blank a passes even when b is blank too; past this line a is a real date, so a blank b
    // fails.
    if (!a.isValid())
        return true;
    return b.isValid() && a <= b;
}

QString periodText(const QDate& d) { return text::formatDate(d, u"dd/mm/yyyy"); }

struct Rule {
    // The exact text a bill must carry, apart from spaces at its ends.
    const char16_t* condition;
    std::function<bool(const QDate& start, const QDate& end, const QDate& first, const QDate& second)> fits;
};

const std::array<Rule, 5>& rules()
{
    // The last rule is an overlap of two ranges: a bill payable 10 March to 20 April fits the
    // period 1 to 30 April, as 10 March <= 30 April and 1 April <= 20 April.
    static const std::array<Rule, 5> list = {{
        {u"в опред. дату", [](auto& s, auto& e, auto&, auto& d2) { return notAfter(s, d2) && notAfter(d2, e); }},
        {u"по предъявлении", [](auto& s, auto&, auto&, auto& d2) { return notAfter(s, d2); }},
        {u"по предъявл., но не ранее", [](auto&, auto& e, auto&, auto& d2) { return notAfter(d2, e); }},
        {u"по предъявл., но не поздн", [](auto& s, auto&, auto&, auto& d2) { return notAfter(s, d2); }},
        {u"не ранее и не позднее",
         [](auto& s, auto& e, auto& d1, auto& d2) { return notAfter(d1, e) && notAfter(s, d2); }},
    }};
    return list;
}

} // namespace

QStringList maturityConditions()
{
    QStringList list;
    for (const Rule& r : rules())
        list << QString::fromUtf16(r.condition);
    return list;
}

// Needs a valid date, because the month number minus one is the index into monthNames.
DueMonth rusdata(const QDate& date)
{
    DueMonth m;
    m.month = date.month();
    m.monthText = QStringLiteral("%1").arg(m.month, 2, 10, QLatin1Char('0'));
    m.monthName = QString::fromUtf16(monthNames[size_t(m.month - 1)]);
    m.first = QDate(date.year(), date.month(), 1);
    // Going one month on and one day back finds the last day for any month length: 1 February 2024
    // leads to 1 March and so to 29 February.
    m.last = m.first.addMonths(1).addDays(-1);
    m.start = text::formatDate(m.last, u"01/mm.yyyy");
    m.end = text::formatDate(m.last);
    m.message = QStringLiteral("Диапазон факт.дат ") + m.monthName + u' ' + m.start + u' ' + m.end;
    return m;
}

DueQuarter rusdatkv(const QDate& date)
{
    DueQuarter q;
    // August gives (8 - 1) / 3 + 1 = 3, and the next line turns 3 back into month (3 - 1) * 3 + 1
    // = 7.
    q.quarter = (date.month() - 1) / 3 + 1;
    q.first = QDate(date.year(), (q.quarter - 1) * 3 + 1, 1);
    q.last = q.first.addMonths(3).addDays(-1);
    q.start = text::formatDate(q.first);
    q.end = text::formatDate(q.last);
    q.message = QStringLiteral("Диапазон факт.дат %1 ").arg(q.quarter) + q.start + u' ' + q.end;
    return q;
}

bool maturityFits(const QString& condition, const QDate& start, const QDate& end, const QDate& first,
                  const QDate& second)
{
    const QString c = condition.trimmed();
    for (const Rule& r : rules())
        if (c == QStringView(r.condition))
            return r.fits(start, end, first, second);
    // A text that is not in the table, such as the default condition of a new bill, never fits.
    return false;
}

DueTest rusdatpog(const QString& condition, const QDate& start, const QDate& end, const QDate& first,
                  const QDate& second, const BillFacts& bill)
{
    DueTest t;
    t.fits = maturityFits(condition, start, end, first, second);
    // For a period with a valid start, a blank second date can fit only under the "не ранее" rule,
    // which compares it with the end alone; the month is then that of the start.
    if (t.fits)
        t.month = rusdata(second.isValid() ? second : start);
    QStringList lines;
    lines << (t.fits ? QStringLiteral("Подходит ") : QStringLiteral("НЕ Подходит "));
    lines << bill.issuer + bill.seriesNumber + u' ' + bill.takenOn + u' ' + bill.takenOff;
    lines << condition + u' ' + text::formatDate(first) + u' ' + text::formatDate(second);
    lines << QStringLiteral("в диапазоне периода ") + periodText(start) + u' ' + periodText(end);
    if (t.fits)
        lines << QStringLiteral("в месяце ") + t.month.monthText + u' ' + t.month.monthName;
    t.message = lines.join(u'\n');
    return t;
}

} // namespace securities

// The register of requests: filter, selection, amounts, sort keys, quarter groups and platzayv.txt.
#include "requests/request_register.h"

#include "platform/dbf/record_view.h"
#include "platform/sql/quote.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/report_values.h"

#include <algorithm>
#include <cmath>

namespace requests {

namespace {

// Turns documents of the requests window into the rows, quarter groups and text lines of a printed
// register. The flow runs one way: registerFilter builds the condition the records are read with,
// registerDocument copies one record into plain values, registerRow accepts or drops it and builds
// its amounts and sort key, groupRegister sorts and totals the rows, and registerText writes them
// out. The functions share no state beyond the options and context passed in. The link to watch is
// the key: registerRow fixes its layout and groupRegister reads the quarter and year back from it
// by position.
const QString kForecastMark = QStringLiteral("П");

// Blanks around the number are ignored and an empty number counts as not starting with a digit;
// taken uses this to split the forecast documents between two register kinds.
bool startsWithDigit(const QString& number)
{
    const QString t = number.trimmed();
    return !t.isEmpty() && t.front().isDigit();
}

QString joinAnd(const QStringList& parts, const QString& separator)
{
    return parts.join(separator);
}

} // namespace

// Each chosen code becomes one bracketed comparison: cfo "12" and article "51" give
// (zfo='12')and(nbal='51'), and a payee INN is added as one more condition. The result has no
// outer brackets, so registerFilter adds them before combining it.
QString classificationFilter(const RegisterOptions& o)
{
    QStringList parts;
    const struct { const char* field; const QString& code; } choices[] = {
        {"zfo", o.cfo}, {"viddt", o.activity}, {"proekt", o.project}, {"nbal", o.article}};
    for (const auto& c : choices)
        if (!c.code.isEmpty())
            parts << QStringLiteral("(%1=%2)").arg(QLatin1String(c.field), sql::quote(c.code));
    QString filter = joinAnd(parts, QStringLiteral("and"));
    if (!o.inn.isEmpty())
        filter += (filter.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("(innpol = %1)").arg(sql::quote(o.inn));
    return filter;
}

QString registerFilter(const QString& windowFilter, const RegisterOptions& o, const RegisterContext& c)
{
    // An empty window filter takes every record; the consolidated documents are among them already.
    QString filter;
    if (!windowFilter.trimmed().isEmpty()) {
        filter = QStringLiteral("(") + windowFilter + QStringLiteral(")");
        // The consolidated documents are an "or" branch, needed only when the window filter could
        // leave them out. With an organisation kind set, only those whose nomdoc is the
        // organisation index are let in.
        if (o.includeConsolidated) {
            QString consolidated = QStringLiteral("(kvit='S')and(kbk='SVV')and(z='1')");
            if (c.orgKindSet)
                consolidated += QStringLiteral(" and(nomdoc=%1)").arg(sql::quote(QString::number(c.organisation)));
            filter += QStringLiteral("or(") + consolidated + QStringLiteral(")");
        }
    }
    // The filter built so far is bracketed before each "and", because "and" binds tighter than
    // "or" in SQL: without the brackets a new condition would restrict only the consolidated
    // branch. So (a)or(b) becomes ((a)or(b))and(tpopl<>'Ч').
    const auto narrow = [&filter](const QString& condition) {
        filter = filter.isEmpty() ? condition : QStringLiteral("(") + filter + QStringLiteral(")and") + condition;
    };
    if (!o.includeParts)
        narrow(QStringLiteral("(tpopl<>%1)").arg(sql::quote(QStringLiteral("Ч"))));
    // The INN is part of the classification, so it too narrows the register only for the Special
    // kind.
    if (o.kind == RegisterKind::Special) {
        const QString classification = classificationFilter(o);
        if (!classification.isEmpty())
            narrow(QStringLiteral("(") + classification + QStringLiteral(")"));
    }
    if (!o.contract.isEmpty())
        narrow(QStringLiteral("(kdg=%1)").arg(sql::quote(o.contract)));
    // Priority 0 means all, so it adds no condition; the number is compared as text with fprog.
    if (c.dorn && o.priority > 0)
        narrow(QStringLiteral("(fprog = %1)").arg(sql::quote(QString::number(o.priority))));
    return filter;
}

RegisterDocument registerDocument(const dbf::RecordView& r)
{
    const dbf::Layout& l = r.layout();
    // A field an old table lacks reads as blank.
    const auto field = [&](const char* f) { return l.indexOf(QString::fromLatin1(f)); };
    const auto text = [&](const char* f) { const int i = field(f); return i < 0 ? QString() : r.string(i); };
    // A missing number stays nullopt instead of becoming 0, because amounts treats a missing SUM0
    // differently from a zero one.
    const auto number = [&](const char* f) { const int i = field(f); return i < 0 ? std::nullopt : r.number(i); };
    RegisterDocument d;
    d.n = text("N");
    d.print = text("PRINT");
    d.kvit = text("KVIT");
    d.kbk = text("KBK");
    d.osn = text("OSN");
    d.nmpol = text("NMPOL");
    d.fioz = text("FIOZ");
    d.fprog = text("FPROG");
    d.r3 = text("R3");
    d.kkdg = text("KKDG");
    d.nbal = text("NBAL");
    d.rate = text("KURSZ");
    d.sumz = number("SUMZ");
    d.sum0 = number("SUM0");
    d.sprog = number("SPROG");
    d.semn = number("SEMN");
    if (const int i = field("D1"); i >= 0)
        d.d1 = r.date(i).value_or(QDate());
    d.srokz = text("SROKZ");
    d.kv = text("KV");
    return d;
}

namespace {

// The tests are tried in turn, and the first match takes the document. The "already printed"
// letter depends on the list: V for lists below 4, H for list 4.
bool taken(const RegisterDocument& d, const RegisterOptions& o, const RegisterContext& c)
{
    const QString& p = d.print;
    const int list = c.list;
    const bool forecast = p == kForecastMark;
    if ((o.kind == RegisterKind::Requests || o.kind == RegisterKind::Special) && !o.marked && !forecast &&
        ((list < 4 && p != u"V") || (list == 4 && p != u"H")))
        return true;
    // This does not look at the kind, so with "marked" set a document carrying the list's letter
    // is taken for the forecast kinds as well.
    if (o.marked && ((p == u"V" && list <= 3) || (p == u"H" && list == 4)))
        return true;
    // Forecast documents are split by their number: one not starting with a digit belongs to
    // Forecast, one starting with a digit to FromForecast.
    if (o.kind == RegisterKind::Forecast && forecast && !startsWithDigit(d.n))
        return true;
    return o.kind == RegisterKind::FromForecast && forecast && startsWithDigit(d.n);
}

struct Amounts {
    QString amount, remainder;
};

// Works out both amount columns as text. The default remainder is set first and the later
// conditions overwrite it, so their order decides which rule wins when several apply.
Amounts amounts(const RegisterDocument& d, const RegisterOptions& o, const RegisterContext& c)
{
    const QString owner = QStringLiteral("заявки ") + d.n;
    const double rate = storedNumber(d.rate, QStringLiteral("Курс"), owner).value_or(1);
    // In roubles with a budget scale of 1000 the factor is 1, in thousands it is 0.001: at rate 1,
    // 1234567.89 prints as 1234567.89 or as 1235.
    const double k = o.amountFactor / c.budgetScale;
    const bool roubles = o.inRoubles();
    const int decimals = roubles ? 2 : 0;
    const QString pattern = roubles ? QStringLiteral("0.00") : QStringLiteral("0");
    // The rate is rounded to 4 places and the value by round2 before multiplying, and the product
    // is rounded again to the printed places.
    const auto scaled = [&](double value, double factor) {
        return text::roundHalfAway(text::roundHalfAway(rate, 4) * factor * round2(value), decimals);
    };
    const auto format = [&](double v) { return text::formatNumber(v, pattern); };
    const double sumz = d.sumz.value_or(0), sum0 = d.sum0.value_or(0);

    Amounts a;
    // A missing or negative SUMZ prints as "0", without decimals even in roubles.
    a.amount = d.sumz && sumz >= 0 ? format(scaled(sumz, k)) : QStringLiteral("0");
    // The remainder falls back to SUMZ only when SUM0 is missing; a stored zero stays zero. The
    // sign is dropped.
    a.remainder = format(std::abs(scaled(d.sum0 ? sum0 : sumz, k)));
    // These numbers show one figure in both columns: SUM0 in list 4, SUMZ in the others.
    if (d.n.contains(u"-C")) {
        const double head = std::abs(scaled(c.list == 4 ? sum0 : sumz, k));
        a.amount = a.remainder = format(head);
    }
    if (d.n.contains(u"-S"))
        a.remainder = format(std::abs(scaled(sumz, k)));
    // SPROG is multiplied by the amount factor alone, not divided by the budget scale: at rate 1,
    // 250 gives 250000.00 in roubles and 250 in thousands.
    if (d.print == kForecastMark)
        a.remainder = format(std::abs(scaled(d.sprog.value_or(0), o.amountFactor)));
    // Comes last so that it overrides each remainder set above; KBK "SVV" is exempt.
    if ((d.kvit == u"S" || d.kvit == u"V") && d.kbk != u"SVV")
        a.remainder = QStringLiteral("0");
    return a;
}

// Cuts or pads the payee to exactly 20 characters, so that the term or article after it in the key
// starts at the same position in every row and compares like with like.
QString payeeKey(const QString& payee)
{
    return payee.left(20).leftJustified(20, u' ');
}

} // namespace

std::optional<RegisterRow> registerRow(const RegisterDocument& d, const RegisterOptions& o, const RegisterContext& c)
{
    if (!taken(d, o, c))
        return std::nullopt;
    if (o.kind == RegisterKind::Special && !o.basisText.isEmpty() && !d.osn.contains(o.basisText))
        return std::nullopt;
    // Worked out only after the row is accepted, so an unreadable rate stops the register only for
    // a document that would be printed.
    const Amounts a = amounts(d, o, c);
    RegisterRow row;
    row.sumz = a.amount;
    row.sum0 = a.remainder;
    row.d2 = text::formatDate(d.d1);
    row.osn = d.osn;
    row.n = d.n;
    row.nmpol = d.nmpol;
    row.srok = text::parseDate(d.srokz);
    row.ground = c.dorn && !d.fprog.isEmpty() ? QStringLiteral("(") + d.fprog + QStringLiteral(") ") + d.fioz : d.fioz;

    // An unreadable term becomes eight zeros, which keeps the key's width and sorts such rows
    // ahead of dated ones.
    const QString term = row.srok.isValid() ? row.srok.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
    // The key starts with the last character of KV, a space and the four-digit year of D1, such as
    // "3 2024". groupRegister takes the quarter from position 0 and the year from positions 2 to
    // 5, so blanks and zeros stand in for missing values to hold these places.
    QString key = (d.kv.isEmpty() ? QStringLiteral(" ") : d.kv.right(1)) + QLatin1Char(' ') +
                  (d.d1.isValid() ? d.d1.toString(QStringLiteral("yyyy")) : QStringLiteral("0000"));
    switch (o.sort) {
    case RegisterSort::Payee: key += payeeKey(d.nmpol) + d.nbal; break;
    case RegisterSort::PayeeTerm: key += payeeKey(d.nmpol) + term + d.nbal; break;
    case RegisterSort::TermPayee: key += term + payeeKey(d.nmpol) + d.nbal; break;
    // The number is compared as text, so "10" comes before "9".
    case RegisterSort::Number: key += QLatin1Char(' ') + d.n; break;
    }
    row.key = key;

    row.r3 = d.r3;
    // Both branches put a prefix and "~" in front of the note; the first wins when both apply. A
    // missing SEMN leaves the prefix empty but keeps the "~".
    if (o.kind == RegisterKind::Special && c.luma && o.activity.startsWith(u"42"))
        row.r3 = d.kkdg + QLatin1Char('~') + d.r3;
    else if (o.kind == RegisterKind::Special && c.orgKindSet && !o.groupRegister.isEmpty())
        row.r3 = (d.semn ? text::formatGeneral(*d.semn) : QString()) + QLatin1Char('~') + d.r3;
    return row;
}

QString remainderFormat(const RegisterOptions& o)
{
    return o.inRoubles() ? QStringLiteral("#,#.00") : QStringLiteral("#,#");
}

RegisterPrint groupRegister(std::vector<RegisterRow> rows, const RegisterOptions& o, const RegisterContext& c,
                            bool forSheet)
{
    // Rows of one quarter must lie together, since the loop below opens a new group whenever the
    // quarter character changes. The vector is a copy, so the caller's order is untouched.
    std::stable_sort(rows.begin(), rows.end(), [](const RegisterRow& a, const RegisterRow& b) { return a.key < b.key; });
    const QString totalFormat = forSheet ? (o.inRoubles() ? QStringLiteral("#.00") : QStringLiteral("#"))
                                         : remainderFormat(o);
    // Outside the dorn mode detail amounts use "#,#" even when the totals have decimals.
    const QString detailFormat = c.dorn ? totalFormat : QStringLiteral("#,#");

    RegisterPrint p;
    QChar quarter;
    QString year;
    double quarterAmount = 0, quarterRemainder = 0;
    // Reads the quarter, year and sums by reference, so it must run before they are replaced for
    // the next group.
    const auto closeQuarter = [&] {
        PrintRow total;
        total.type = PrintRow::Type::Total;
        total.sumz = text::formatNumber(quarterAmount, totalFormat);
        total.sum0 = quarterRemainder;
        total.nmpol = QStringLiteral("  Всего по ") + quarter + QStringLiteral(" КВАРТАЛУ ") + year;
        p.rows.push_back(total);
    };
    for (const RegisterRow& r : rows) {
        const QChar q = r.key.front();
        if (p.rows.empty() || q != quarter) {
            if (!p.rows.empty())
                closeQuarter();
            quarter = q;
            quarterAmount = quarterRemainder = 0;
            PrintRow header;
            header.type = PrintRow::Type::Header;
            header.nmpol = (c.luma ? QStringLiteral("  Заявки ") : QStringLiteral("  Платежи ")) + q +
                           QStringLiteral(" КВАРТАЛА");
            p.rows.push_back(header);
        }
        // Set only after a possible closeQuarter above, so that the closing total still carries
        // the year of its own last row.
        year = r.key.mid(2, 4);
        // Sums are taken from the rounded text of the rows, so the total matches the printed
        // figures: 1400 and 1400 in thousands print as 1 and 1 and total 2, not 3.
        const double amount = text::parseNumber(r.sumz).value_or(0);
        const double remainder = text::parseNumber(r.sum0).value_or(0);
        PrintRow d;
        d.sumz = text::formatNumber(amount, detailFormat);
        d.sum0 = remainder;
        d.d2 = r.d2;
        d.osn = c.dorn ? r.osn.left(o.basisWidth) : r.osn;
        d.n = r.n;
        d.nmpol = r.nmpol;
        d.ground = r.ground;
        d.r3 = c.dorn ? r.r3.left(o.noteWidth) : r.r3;
        d.srok = r.srok;
        p.rows.push_back(d);
        quarterAmount += amount;
        quarterRemainder += remainder;
        p.totalAmount += amount;
        p.totalRemainder += remainder;
        ++p.count;
    }
    // The loop closes a quarter only when the next one begins, so the last is closed here. With no
    // rows there is neither header nor total.
    if (!p.rows.empty())
        closeQuarter();
    return p;
}

QByteArray registerText(const RegisterPrint& p, const RegisterOptions& o)
{
    QStringList lines{QStringLiteral("Номер з.\tДата з.\tСрок з.\tЗаявитель(департамент)\tНаименование получателя\t"
                                     "Основание \tСумма т.р.\tОстаток т.р.")};
    const QString format = remainderFormat(o);
    for (const PrintRow& r : p.rows) {
        // Long texts are cut to 40 characters here whatever the option widths say. A quarter
        // header has no remainder set, so its last field stays empty.
        const QStringList fields{r.n,
                                 r.d2,
                                 text::formatDate(r.srok),
                                 cut(r.ground, 40),
                                 cut(r.nmpol, 40),
                                 cut(r.osn, 40),
                                 r.sumz,
                                 r.sum0 ? text::formatNumber(*r.sum0, format) : QString()};
        lines << fields.join(QStringLiteral("\t "));
    }
    // The grand totals use "#,#" in roubles too, unlike the remainders of the rows.
    lines << QStringLiteral(" \t \t \t \tИТОГО\t") + text::formatNumber(p.totalAmount, u"#,#") + QLatin1Char('\t') +
                 text::formatNumber(p.totalRemainder, u"#,#");
    return textFileBytes(lines);
}

} // namespace requests

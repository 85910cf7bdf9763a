// The shared rules of reconciliation and offsets.
#include "statements/reconciliation_rules.h"

#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <cmath>

namespace statements {

namespace {

// Surrounding blanks are ignored, but empty text, other characters or a value past 64 bits give
// nothing instead of 0.
std::optional<qint64> wholeNumber(const QString& ruleText)
{
    bool ok = false;
    const qint64 v = ruleText.trimmed().toLongLong(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

// Compared by value, so "007" equals "7". Two unreadable numbers do not match each other, even
// when their texts are identical.
bool sameWhole(const QString& a, const QString& b)
{
    const auto x = wholeNumber(a);
    const auto y = wholeNumber(b);
    return x && y && *x == *y;
}

// A blank field stays an empty code; reading it straight as a number would lose the difference
// between blank and zero.
QString codeText(dbf::Table& t, const char* field)
{
    return t.field(field).isBlank() ? QString() : text::formatGeneral(t.field(field).asDouble());
}

// Positions count from zero, so mid(15, 5) takes characters 16 to 20 of the account.
QString markOf(const QString& ownAccount, const QDateTime& now, const char* tail)
{
    return ownAccount.mid(15, 5) + u' ' + text::formatDateTime(now, u"ddhhnnss") + QLatin1String(tail);
}

} // namespace

std::optional<QuarterOfMonth> quarterOfMonth(int month)
{
    if (month < 1 || month > 12)
        return std::nullopt;
    // Month 8 gives 7 / 3 + 1 = quarter "3" and 7 % 3 + 1 = second month in it.
    return QuarterOfMonth{QString::number((month - 1) / 3 + 1), (month - 1) % 3 + 1};
}

QString expenseQuarterTable(const QDate& date)
{
    // The date must be valid, since the quarter is dereferenced unchecked. A day in May 2024 gives
    // "b20242".
    return QStringLiteral("b20") + date.toString(QStringLiteral("yy")) + quarterOfMonth(date.month())->digit;
}

std::optional<QDate> lineDate(const QString& data)
{
    const QDate d = text::parseDate(data.trimmed(), u"yy-mm-dd");
    return d.isValid() ? std::optional(d) : std::nullopt;
}

QString lastThreeOf(const QString& np)
{
    // The added zero shows only for numbers under three characters: "45" gives "045", "7" gives
    // "07", "12345" gives "345".
    return (u'0' + np.trimmed()).right(3);
}

bool numbersMatch(const QString& np, const QString& num, bool lastThree)
{
    // The last-three comparison widens the full one: order "45" then also matches line number
    // "1045", both ending in 045.
    return sameWhole(np, num) || (lastThree && sameWhole(lastThreeOf(np), num.trimmed().right(3)));
}

bool sameKopecks(double a, double b)
{
    // Compared as whole kopecks, because binary fractions make direct equality of doubles
    // unreliable.
    return std::llround(text::roundHalfAway(a, 2) * 100) == std::llround(text::roundHalfAway(b, 2) * 100);
}

std::optional<BookedAmount> bookedAmount(const DocumentAmounts& d)
{
    const auto rate = text::parseNumber(d.KURSZ);
    const bool haveRate = rate && *rate != 0;
    const double own = d.TPOPL.trimmed() == u"Ф" ? std::fabs(d.SUM0) : std::fabs(d.SUMZ);
    // Tested before the "RUR" cases, so a document with both currencies "RUR" still needs a
    // nonzero KURSZ. SUM keeps its sign here, unlike the absolute amounts below.
    if (d.VALZ == d.VAL)
        return haveRate ? std::optional(BookedAmount{d.SUM, *rate}) : std::nullopt;
    if (d.VALZ == u"RUR")
        return BookedAmount{own, 1};
    if (!haveRate)
        return std::nullopt;
    // SUM 1000 at KURSZ 92.5 books 10.81 at rate 92.5.
    if (d.VAL == u"RUR")
        return BookedAmount{text::roundHalfAway(text::roundHalfAway(d.SUM, 2) / text::roundHalfAway(*rate, 4), 2),
                            *rate};
    return BookedAmount{own, *rate};
}

DocumentAmounts documentAmounts(dbf::Table& doc)
{
    return {dbf::fieldText(doc, "VALZ"),  dbf::fieldText(doc, "VAL"),  dbf::fieldText(doc, "TPOPL"),
            dbf::fieldText(doc, "KURSZ"), doc.field("SUM").asDouble(), doc.field("SUM0").asDouble(),
            doc.field("SUMZ").asDouble()};
}

budget::Posting documentPosting(dbf::Table& doc, int month, const QString& table, budget::PostingKind kind,
                                double amount, double rate)
{
    // Everything is read from the record `doc` stands on, so the caller positions it first.
    return {.month = month,
            .table = table,
            .offset = int(doc.field("ZZ").asInt()),
            .funds = int(doc.field("TBUD").asInt()),
            .bills = dbf::fieldText(doc, "KVIT") == u"V" ? 1 : 0,
            .article = dbf::fieldText(doc, "NBAL"),
            .zfo = dbf::fieldText(doc, "ZFO"),
            .proekt = dbf::fieldText(doc, "PROEKT"),
            .viddt = dbf::fieldText(doc, "VIDDT"),
            .businessUnit = dbf::fieldText(doc, "VAYN"),
            .contract = codeText(doc, "KDG"),
            .stage = doc.field("EDG").isBlank() ? QString() : QString::number(doc.field("EDG").asInt()),
            .kind = kind,
            .interactive = false,
            .amount = amount,
            .rate = rate};
}

QString automaticMark(const QString& ownAccount, const QDateTime& now)
{
    return markOf(ownAccount, now, " A");
}
QString manualMark(const QString& ownAccount, const QDateTime& now)
{
    return markOf(ownAccount, now, " 2");
}
QString recordedMark(const QDateTime& now)
{
    return QStringLiteral("1 ") + text::formatDateTime(now, u"dd.mm.yyyy hh:nn");
}

bool lockLive(dbf::Table& table, qint64 rec)
{
    table.go(rec);
    if (table.isDeleted())
        return false;
    try {
        table.edit();
    } catch (const dbf::Error&) {
        // The edit may have failed because the record was deleted meanwhile; reading it again
        // tells that case, a plain false, from a real lock failure, which is rethrown.
        table.go(rec);
        if (table.isDeleted())
            return false;
        throw;
    }
    // The table is left in edit state, for the caller to post or cancel.
    return true;
}

} // namespace statements

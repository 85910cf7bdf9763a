// One token table serves both writing and reading of date and time patterns.
#include "platform/text/dates.h"

#include <QList>

#include <algorithm>
#include <array>

namespace text {
namespace {

// Breaks a pattern into tokens and uses the same kind of tokens to write a date or time or to read
// one. Values travel in a Parts record, and slot ties each field to its member for both
// directions. The writers return an empty string for an invalid date or time before formatting.
// Reading checks only digits and separators, and the QDate and QTime constructors then decide
// whether the numbers name a real day or time.
enum class Field { Year, Year2, Month, Day, Hour, Minute, Second, Literal };

struct TokenKind {
    const char16_t* letters;
    Field field;
    int width; // digits written (with leading zeros); 1 = no leading zero
};

// Longest first, so "yyyy" wins over "yy" and "mm" over "m".
constexpr std::array<TokenKind, 12> kTokens{{
    {u"yyyy", Field::Year, 4}, {u"yy", Field::Year2, 2}, {u"mm", Field::Month, 2}, {u"m", Field::Month, 1},
    {u"dd", Field::Day, 2},    {u"d", Field::Day, 1},    {u"hh", Field::Hour, 2},  {u"h", Field::Hour, 1},
    {u"nn", Field::Minute, 2}, {u"n", Field::Minute, 1}, {u"ss", Field::Second, 2}, {u"s", Field::Second, 1},
}};

struct Token {
    Field field = Field::Literal;
    int width = 0;
    QChar literal;
};

// Splits a pattern into fields and literal characters (date/time separators already substituted).
QList<Token> tokenize(QStringView pattern)
{
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        // The first match in table order wins at each position. Whatever matches no entry becomes
        // a literal: "yyy" gives the two-digit year and then a literal 'y'.
        const auto kind = std::find_if(kTokens.begin(), kTokens.end(), [&](const TokenKind& k) {
            return pattern.mid(i).startsWith(QStringView(k.letters), Qt::CaseInsensitive);
        });
        if (kind != kTokens.end()) {
            tokens.append({kind->field, kind->width, {}});
            i += QStringView(kind->letters).size();
        } else {
            const QChar c = pattern[i++];
            // The separator is stored as '.', which is what gets written; reading allows '/' in
            // its place, also where the pattern itself had '.'.
            tokens.append({Field::Literal, 0, c == u'/' ? QChar(u'.') : c});
        }
    }
    return tokens;
}

struct Parts {
    // Month and day start at 1 so that "yymm" yields the first of the month; year 0 means no year
    // was read, which parseDate refuses.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Returns a reference so that format reads and parse writes through one mapping. Literals must be
// handled before the call, because the default branch would give them the seconds.
int& slot(Parts& p, Field f)
{
    switch (f) {
    case Field::Year:
    case Field::Year2: return p.year;
    case Field::Month: return p.month;
    case Field::Day: return p.day;
    case Field::Hour: return p.hour;
    case Field::Minute: return p.minute;
    default: return p.second;
    }
}

QString format(Parts p, QStringView pattern)
{
    QString out;
    for (const Token& t : tokenize(pattern)) {
        if (t.field == Field::Literal) {
            out += t.literal;
            continue;
        }
        const int value = t.field == Field::Year2 ? slot(p, t.field) % 100 : slot(p, t.field);
        out += QString::number(value).rightJustified(t.width, u'0');
    }
    return out;
}

// Reads `text` against `pattern` into *parts; false when they do not match.
bool parse(QStringView text, QStringView pattern, Parts* parts)
{
    const QStringView s = text.trimmed();
    const QList<Token> tokens = tokenize(pattern);
    qsizetype pos = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.field == Field::Literal) {
            const bool dateSeparator = t.literal == u'.' && pos < s.size() && s[pos] == u'/';
            if (pos >= s.size() || (s[pos] != t.literal && !dateSeparator))
                return false;
            ++pos;
            continue;
        }
        // A field between separators may lose its leading zero ("1.2.2024"); packed forms ("yymmdd") may not.
        const bool last = k + 1 == tokens.size();
        // The last field looks at the token before it, any other field at the token after it. In
        // "dd.mm.yyyy" the day may be "1", while in "yymmdd" no field is delimited and each needs
        // two digits.
        const bool delimited = last ? k > 0 && tokens[k - 1].field == Field::Literal
                                    : tokens[k + 1].field == Field::Literal;
        const int maxDigits = t.field == Field::Year ? 4 : 2;
        const int minDigits = t.field == Field::Year || t.field == Field::Year2 ? maxDigits
                              : (delimited || t.width == 1)                    ? 1
                                                                               : 2;
        int value = 0, count = 0;
        // isDigit also accepts digits of other scripts, which subtracting '0' would misread, hence
        // the ASCII limit. The digit cap keeps the value at 9999 or less.
        for (; count < maxDigits && pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128; ++count, ++pos)
            value = value * 10 + (s[pos].unicode() - '0');
        if (count < minDigits)
            return false;
        slot(*parts, t.field) = t.field == Field::Year2 ? 2000 + value : value;
    }
    // Leftover characters are a mismatch: "01.02.20245" fails here after the year has taken four
    // digits.
    return pos == s.size();
}

} // namespace

QString formatDate(const QDate& date, QStringView pattern)
{
    if (!date.isValid())
        return {};
    return format({date.year(), date.month(), date.day()}, pattern);
}

QString formatTime(const QTime& time, QStringView pattern)
{
    if (!time.isValid())
        return {};
    return format({2000, 1, 1, time.hour(), time.minute(), time.second()}, pattern);
}

QString formatDateTime(const QDateTime& moment, QStringView pattern)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    if (!d.isValid())
        return {};
    return format({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}, pattern);
}

QDate parseDate(QStringView text, QStringView pattern)
{
    Parts p;
    // "31.02.2024" passes parse, and QDate then comes out invalid because there is no such day.
    return parse(text, pattern, &p) && p.year > 0 ? QDate(p.year, p.month, p.day) : QDate();
}

QTime parseTime(QStringView text, QStringView pattern)
{
    Parts p;
    return parse(text, pattern, &p) ? QTime(p.hour, p.minute, p.second) : QTime();
}

QDate addMonths(const QDate& date, int months)
{
    // QDate clips a day past the month's end to its last day, which is the rule wanted here.
    return date.addMonths(months);
}

} // namespace text

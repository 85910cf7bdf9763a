// Decimal rounding and pattern formatting done on decimal digit strings from std::to_chars and parsed with
// std::from_chars: neither depends on the C locale.
#include "platform/text/numbers.h"
#include "platform/text/kopecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace text {
namespace {

// Rounds, formats and parses numbers by way of their decimal digits. A double is first written
// with this many significant digits, which hides binary noise, and roundDigits then rounds that
// digit string. roundHalfAway and formatNumber share that step, so a displayed amount and a
// calculated one round alike. The kopeck functions build on roundHalfAway and do their sums in
// integers. Infinities and NaN have to be turned away before the digit code, which relies on
// finding an exponent.
constexpr int kSignificant = 15;

// A rounded value as decimal digits: `whole` without leading zeros (empty for 0), `fraction` exactly as long
// as the decimals asked (when they are not negative).
struct Digits {
    // Taken from the sign bit, so it is also set for -0.0 and for negatives that round to zero;
    // formatNumber checks isZero before writing a minus.
    bool negative = false;
    std::string whole;
    std::string fraction;
    bool isZero() const { return whole.empty() && fraction.find_first_not_of('0') == std::string::npos; }
};

// Adds one to a digit string, carrying from the right: "199" becomes "200", and "99" grows to
// "100".
void incrementDecimal(std::string& n)
{
    for (auto it = n.rbegin(); it != n.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    n.insert(n.begin(), '1');
}

// The 15 significant digits of |value| and the decimal exponent of the first one.
void significantDigits(double value, std::string* mantissa, int* exponent)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   kSignificant - 1);
    const std::string s(buf, res.ptr);
    // The text has one digit, a point and 14 more digits before the 'e', for example
    // "1.00500000000000e+00"; joining the two pieces drops the point.
    const size_t e = s.find('e');
    *mantissa = s.substr(0, 1) + s.substr(2, e - 2);
    // from_chars rejects a leading '+', so it is stepped over, while a '-' is left for it to read.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), *exponent);
}

Digits roundDigits(double value, int decimals)
{
    Digits d;
    d.negative = std::signbit(value);
    std::string n = "0";
    if (value != 0) {
        std::string m;
        int e = 0;
        significantDigits(value, &m, &e);
        // m is an integer counted in units of 10^(e-14); n is the result in units of 10^-decimals.
        const int shift = e - (kSignificant - 1) + decimals;
        // For 1.005 at 2 decimals m is "100500000000000", e is 0 and shift is -12. Three digits
        // are kept, "100", and the next one is '5', so n becomes "101", that is 1.01.
        if (shift >= 0) {
            n = m + std::string(size_t(shift), '0');
        } else if (-shift <= kSignificant) {
            // keep is 0 when the first digit lies just below the last place kept: 0.005 at 2
            // decimals has its '5' at m[0] and rounds up to 0.01. Anything smaller by another
            // power of ten skips this branch and stays "0".
            const size_t keep = size_t(kSignificant + shift);
            n = keep == 0 ? "0" : m.substr(0, keep);
            if (m[keep] >= '5')
                incrementDecimal(n);
        }
    }
    if (decimals < 0) {
        // Puts back the places rounded away: 1250 at -2 gives "13" above and "1300" here, with no
        // fraction.
        n += std::string(size_t(-decimals), '0');
        decimals = 0;
    }
    // Leading zeros guarantee a digit before the fraction, so the split below cannot underflow:
    // "1" at 2 decimals becomes "001", then whole "0" and fraction "01".
    if (n.size() < size_t(decimals) + 1)
        n.insert(0, size_t(decimals) + 1 - n.size(), '0');
    d.whole = n.substr(0, n.size() - size_t(decimals));
    d.fraction = n.substr(n.size() - size_t(decimals));
    // When whole is all zeros the search returns npos, and min turns that into erasing the entire
    // string.
    d.whole.erase(0, std::min(d.whole.find_first_not_of('0'), d.whole.size()));
    return d;
}

struct Pattern {
    QString prefix, suffix;
    int minWhole = 0, minFraction = 0, maxFraction = 0;
    bool grouping = false;
};

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

// "# ##0,00" is how a Russian spreadsheet writes "#,##0.00".
QString fromSpreadsheetForm(QStringView p)
{
    QString out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const bool between = i > 0 && i + 1 < p.size() && isPlaceholder(p[i - 1]) && isPlaceholder(p[i + 1]);
        if (p[i] == u' ' && between)
            out += u',';
        else
            out += p[i] == u',' ? u'.' : p[i];
    }
    return out;
}

Pattern parsePattern(QStringView raw)
{
    bool spreadsheet = false;
    // A blank between two placeholders, with no point anywhere, marks the spreadsheet form.
    // Without such a blank a comma keeps its grouping meaning.
    for (qsizetype i = 1; i + 1 < raw.size() && !raw.contains(u'.'); ++i)
        spreadsheet = spreadsheet || (raw[i] == u' ' && isPlaceholder(raw[i - 1]) && isPlaceholder(raw[i + 1]));
    const QString p = spreadsheet ? fromSpreadsheetForm(raw) : raw.toString();
    Pattern r;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (isPlaceholder(p[i])) {
            last = i;
            first = first < 0 ? i : first;
        }
    }
    if (first < 0) {
        r.prefix = p;
        return r;
    }
    r.prefix = p.left(first);
    r.suffix = p.mid(last + 1);
    bool afterPoint = false;
    // Only '0' raises the minimum counts: "#,##0.0#" gives minWhole 1, minFraction 1, maxFraction
    // 2 and grouping. Other characters between the first and last placeholder are dropped.
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = p[i];
        if (c == u'.')
            afterPoint = true;
        else if (c == u',' && !afterPoint)
            r.grouping = true;
        else if (isPlaceholder(c) && afterPoint) {
            ++r.maxFraction;
            r.minFraction += c == u'0' ? 1 : 0;
        } else if (c == u'0')
            ++r.minWhole;
    }
    return r;
}

QString groupThousands(const std::string& whole)
{
    QString out;
    for (size_t i = 0; i < whole.size(); ++i) {
        // Counts from the right end: with seven digits the separator goes in before indexes 1 and
        // 4, giving 1, 234 and 567.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += kThousandsSeparator;
        out += QLatin1Char(whole[i]);
    }
    return out;
}

QString nonFinite(double value)
{
    return std::isnan(value) ? QStringLiteral("NAN") : (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
}

} // namespace

double roundHalfAway(double value, int decimals)
{
    // Returning zero unchanged keeps the sign of -0.0.
    if (!std::isfinite(value) || value == 0)
        return value;
    // Amounts and rates: while the scaled value is below 2^31 the 15 significant digits differ from it by less than
    // 1e-5 of a unit of the last place kept, so unless it lies that near a half the rounding is decided by the
    // binary value alone, and r / 10^d is the double the decimal text would parse to (both are exact, and IEEE
    // division rounds correctly).
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= 0 && decimals <= 8) {
        const double scaled = std::fabs(value) * kScale[decimals];
        if (scaled < 2147483648.0) {
            const double whole = std::floor(scaled), part = scaled - whole;
            // 1.005 at 2 decimals scales to just under 100.5, too near the half to trust the
            // binary value, so it falls through to the digit string. 2.344 scales to about 234.4
            // and is settled here as 2.34.
            if (std::fabs(part - 0.5) > 1e-5)
                return std::copysign((part > 0.5 ? whole + 1 : whole) / kScale[decimals], value);
        }
    }
    const Digits d = roundDigits(value, decimals);
    // The extra "0" leaves a digit after the point even when the fraction is empty, and does not
    // change the value.
    const std::string s = (d.negative ? "-" : "") + (d.whole.empty() ? "0" : d.whole) + "." + d.fraction + "0";
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

qint64 kopecks(double roubles)
{
    // Multiplying can miss the whole number, as 0.29 * 100 gives 28.999999999999996; llround
    // brings it to 29 where a plain cast would give 28.
    return std::llround(roundHalfAway(roubles, 2) * 100);
}

double addInUnits(double stored, double delta, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Both sides become integers before they are added, so 0.1 and 0.2 at 2 decimals make 10 + 20
    // = 30 units and return 0.3 without binary residue.
    const qint64 units = std::llround(roundHalfAway(stored, decimals) * scale)
                         + std::llround(roundHalfAway(delta, decimals) * scale);
    return double(units) / scale;
}

bool wholeKopecks(double roubles)
{
    // 400.005 gives 400.01 against 400.005 and is refused; 0.1 + 0.2 gives 0.3 both ways and
    // passes.
    return roundHalfAway(roubles, 2) == roundHalfAway(roubles, 8);
}

QString partOfKopeckText(const QString& amount)
{
    return QStringLiteral("Сумма ") + amount.trimmed() +
           QStringLiteral(" указана с долями копейки. Укажите не более двух знаков после запятой");
}

QString formatNumber(double value, QStringView pattern)
{
    if (pattern.isEmpty())
        return formatGeneral(value);
    if (!std::isfinite(value))
        return nonFinite(value);
    const Pattern p = parsePattern(pattern);
    Digits d = roundDigits(value, p.maxFraction);
    // No minus before a value that shows as zero.
    QString out = d.negative && !d.isZero() ? QStringLiteral("-") : QString();
    // The fraction arrives with exactly maxFraction digits; zeros beyond the required ones go, so
    // 2.5 under "0.0#" shows "2,5".
    while (int(d.fraction.size()) > p.minFraction && d.fraction.back() == '0')
        d.fraction.pop_back();
    // whole is empty for values below one, so "0.00" gets its leading zero here, while "#.00" has
    // minWhole 0 and shows none.
    if (int(d.whole.size()) < p.minWhole)
        d.whole.insert(0, size_t(p.minWhole) - d.whole.size(), '0');
    out += p.prefix;
    out += p.grouping ? groupThousands(d.whole) : QString::fromLatin1(d.whole.data(), qsizetype(d.whole.size()));
    if (!d.fraction.empty())
        out += kDecimalComma + QString::fromLatin1(d.fraction.data(), qsizetype(d.fraction.size()));
    return out + p.suffix;
}

QString formatGeneral(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    std::string m;
    int e = 0;
    significantDigits(value, &m, &e);
    // The value is not zero, so its first digit is not '0' and at least one digit remains.
    m.erase(m.find_last_not_of('0') + 1);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    const auto digits = [&](size_t from, size_t count) { return QString::fromLatin1(m.substr(from, count)); };
    // The exponent is read after rounding to 15 digits, so 999999999999999.9 already counts as
    // 1E15 and takes this form.
    if (e >= kSignificant || e < -4) {
        out += digits(0, 1);
        if (m.size() > 1)
            out += kDecimalComma + digits(1, std::string::npos);
        return out + QStringLiteral("E") + QString::number(e);
    }
    // 0.00125 has e = -3 and digits "125", so two zeros follow the comma.
    if (e < 0)
        return out + QStringLiteral("0") + kDecimalComma + QString(-e - 1, u'0') + digits(0, std::string::npos);
    // Restores the zeros stripped from an integer: 1200 has digits "12" and e = 3, so two are
    // appended.
    if (m.size() <= size_t(e) + 1)
        return out + digits(0, std::string::npos) + QString(e + 1 - int(m.size()), u'0');
    return out + digits(0, size_t(e) + 1) + kDecimalComma + digits(size_t(e) + 1, std::string::npos);
}

std::optional<double> parseNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    std::string ascii;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ascii += char(t[i++].unicode());
    // Whole part: digits, or groups of three after a first group of one to three, split by one space or NBSP.
    int digits = 0, groupLength = -1;
    // groupLength stays -1 until the first separator and then counts the digits since the latest
    // one.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            ascii += char(c.unicode());
            ++digits;
            groupLength += groupLength >= 0 ? 1 : 0;
        } else if (c == u' ' || c == kThousandsSeparator) {
            // "1 234 567" passes; "1234 567" fails on its first group, and two separators in a row
            // fail because the group between them is empty.
            const bool firstGroupOk = groupLength < 0 && digits >= 1 && digits <= 3;
            if (!firstGroupOk && groupLength != 3)
                return std::nullopt;
            groupLength = 0;
        } else {
            break;
        }
    }
    // The last group has no separator after it, so its length is checked here: "1 23" is refused.
    if (groupLength >= 0 && groupLength != 3)
        return std::nullopt;
    if (i < t.size() && (t[i] == u',' || t[i] == u'.')) {
        ascii += '.';
        for (++i; i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9'; ++i, ++digits)
            ascii += char(t[i].unicode());
    }
    // Digits on either side of the separator count, so ",5" and "5," are accepted while a lone
    // sign or comma is not.
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            ascii += char(t[i++].unicode());
        const qsizetype expStart = i;
        for (; i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9'; ++i)
            ascii += char(t[i].unicode());
        if (i == expStart)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // from_chars takes no leading '+'.
    const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    double value = 0;
    const auto res = std::from_chars(begin, ascii.data() + ascii.size(), value);
    // An exponent too large for a double, as in "1e999", makes from_chars report an error, and the
    // text counts as no number.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace text

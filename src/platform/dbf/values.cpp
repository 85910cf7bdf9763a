// Locale-free conversion of stored field bytes to values and back.
#include "platform/dbf/values.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dbf::detail {

namespace {
// Turns the raw bytes of a stored field into a number, date or timestamp and writes such values
// back in the same layouts. Text fields report Ok, Blank or Bad when read, and writing a number
// answers false or nullopt when it does not fit its width. Numbers take an exact integer path
// where they can and fall to a slower general one otherwise; both paths divide by this table,
// whose powers up to 1e22 are all exact doubles. The functions keep no changing state, so calls
// need no order.
constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// NUL counts as padding too, so a field filled with zero bytes reads as blank.
bool isSpace(char c) { return c == ' ' || c == '\0'; }

// The slow path: exponents, long mantissas, comma decimal points.
Parsed parseGeneral(std::string_view s, double* out)
{
    // A copy, because the comma is replaced in it and because its closing NUL makes reading *b
    // valid.
    std::string t(s);
    for (char& c : t)
        if (c == ',')
            c = '.';
    const char* b = t.data();
    // from_chars accepts a leading minus but no plus.
    if (*b == '+')
        ++b;
    // The whole text must be consumed, so "12x" is Bad although 12 was already stored: *out means
    // something only with Ok. A number too large for a double is Bad as well.
    auto [end, ec] = std::from_chars(b, t.data() + t.size(), *out);
    // from_chars also takes "inf" and "nan", which no dBase number is.
    return ec == std::errc() && end == t.data() + t.size() && std::isfinite(*out) ? Parsed::Ok : Parsed::Bad;
}
} // namespace

// True for an empty `s`, which is how parseDate takes an empty field as blank.
bool allOf(std::string_view s, std::string_view chars)
{
    for (char c : s)
        if (chars.find(c) == std::string_view::npos)
            return false;
    return true;
}

Parsed parseNumber(std::string_view s, double* out)
{
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    if (b == e)
        return Parsed::Blank;
    std::string_view t = s.substr(b, e - b);
    // Fast path: [-]digits[.digits] with at most 15 significant digits is exact as integer / 10^k.
    size_t i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        ++i;
    }
    uint64_t mant = 0;
    int digits = 0, frac = -1;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            // May wrap on a very long run of digits; the count below then sends the text to
            // parseGeneral, so the wrapped value is never used.
            mant = mant * 10 + uint64_t(c - '0');
            ++digits;
            if (frac >= 0)
                ++frac;
        } else if (c == '.' && frac < 0) {
            frac = 0;
        } else {
            return parseGeneral(t, out);
        }
    }
    // A lone sign or point, such as "-" or ".", has no digits.
    if (digits == 0)
        return Parsed::Bad;
    if (digits > 15)
        return parseGeneral(t, out);
    // Up to 15 digits stay below 2^53, so both operands are exact and the single division rounds
    // correctly: "-12.50" gives mant 1250 and frac 2, hence -12.5.
    double v = double(mant);
    if (frac > 0)
        v /= pow10[frac];
    *out = neg ? -v : v;
    return Parsed::Ok;
}

// Rounds the shortest decimal form of the value half away from zero, so 1.005 is written as 1.01 (what the
// user typed), not as the 1.00 its binary neighbour would give.
namespace {

// Writes the digits of `scaled` with a point before the last `decimals` of them, right-aligned in `width` bytes.
bool writeScaled(uint64_t scaled, bool negative, int width, int decimals, char* dest)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + scaled % 10);
        scaled /= 10;
    } while (scaled != 0);
    // Digits are collected last first; zeros are added until one stands before the point, so 5
    // with two decimals becomes "0.05".
    while (n <= decimals)
        digits[n++] = '0';
    const int length = (negative ? 1 : 0) + n + (decimals > 0 ? 1 : 0);
    if (length > width)
        return false;
    char* p = std::fill_n(dest, width - length, ' ');
    if (negative)
        *p++ = '-';
    for (int i = n - 1; i >= 0; --i) {
        *p++ = digits[i];
        if (i == decimals && decimals > 0)
            *p++ = '.';
    }
    return true;
}

} // namespace

bool formatNumberInto(double value, int width, int decimals, char* dest)
{
    if (!std::isfinite(value))
        return false;
    // Most values are whole numbers of the last place (kopecks, rates of four places): when k / 10^decimals reads
    // back as the value, with k below 10^15, that decimal is the value's shortest form and needs no rounding.
    if (decimals >= 0 && decimals <= 15) {
        const double scaled = std::fabs(value) * pow10[decimals];
        if (scaled < 1e15) {
            const double k = std::nearbyint(scaled);
            // The same division parseNumber does, so the text reads back as the same double. 12.5
            // with two decimals gives k = 1250 and passes; 1.005 gives k = 100, and 1.00 differs
            // from it, so it goes on to the rounding below.
            if (k / pow10[decimals] == std::fabs(value))
                return writeScaled(uint64_t(k), value < 0 && k != 0, width, decimals, dest);
        }
    }
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    if (ec != std::errc())
        return false;
    const std::string_view s(buf, size_t(end - buf));
    const size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    // Bounds the digit array: the spare place, the integer digits and the decimals must all fit.
    if (decimals < 0 || whole.size() + size_t(decimals) + 3 > sizeof buf)
        return false;
    // The integer digits, then exactly `decimals` fraction digits, after one spare place for a carry.
    char digits[sizeof buf];
    size_t n = 0;
    digits[n++] = '0';
    for (const char c : whole)
        digits[n++] = c;
    for (int i = 0; i < decimals; ++i)
        digits[n++] = size_t(i) < frac.size() ? frac[size_t(i)] : '0';
    // Looks only at the first dropped digit of the shortest form. For 9.995 with two decimals the
    // digits 0999 carry to 1000, giving 10.00; the spare leading 0 stops the loop at the latest.
    if (frac.size() > size_t(decimals) && frac[size_t(decimals)] >= '5') {
        size_t i = n;
        while (digits[i - 1] == '9')
            digits[--i] = '0';
        ++digits[i - 1];
    }
    const size_t first = digits[0] == '0' ? 1 : 0;
    const size_t intDigits = n - size_t(decimals) - first;
    // Decided after rounding, so -0.001 with two decimals is written as 0.00 without a minus.
    const bool negative = value < 0 && std::any_of(digits + first, digits + n, [](char c) { return c != '0'; });
    const size_t length = (negative ? 1 : 0) + intDigits + (decimals > 0 ? size_t(decimals) + 1 : 0);
    // Checked before anything is written, so a refused value leaves `dest` untouched.
    if (length > size_t(width))
        return false;
    char* p = std::fill_n(dest, size_t(width) - length, ' ');
    if (negative)
        *p++ = '-';
    p = std::copy_n(digits + first, intDigits, p);
    if (decimals > 0) {
        *p++ = '.';
        std::copy_n(digits + n - size_t(decimals), size_t(decimals), p);
    }
    return true;
}

std::optional<QByteArray> formatNumber(double value, int width, int decimals)
{
    QByteArray text(width, ' ');
    if (!formatNumberInto(value, width, decimals, text.data()))
        return std::nullopt;
    return text;
}

Parsed parseDate(std::string_view s, QDate* out)
{
    // The length is given explicitly because the NUL would otherwise end the set. Blanks, zeros
    // and NULs in any mix mean no date.
    if (allOf(s, std::string_view(" 0\0", 3)))
        return Parsed::Blank;
    if (s.size() != 8)
        return Parsed::Bad;
    int v[3] = {0, 0, 0};
    const int len[3] = {4, 2, 2};
    size_t p = 0;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < len[k]; ++j, ++p) {
            if (s[p] < '0' || s[p] > '9')
                return Parsed::Bad;
            v[k] = v[k] * 10 + (s[p] - '0');
        }
    // Digits alone are not enough: "20240230" gets this far and is refused by the calendar. `out`
    // is set only for a valid date.
    QDate d(v[0], v[1], v[2]);
    if (!d.isValid())
        return Parsed::Bad;
    *out = d;
    return Parsed::Ok;
}

QByteArray formatDate(const QDate& d)
{
    // Eight blanks, which parseDate reads back as Blank.
    if (!d.isValid())
        return QByteArray(8, ' ');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year() % 10000, d.month(), d.day());
    return QByteArray(buf, 8);
}

uint32_t getLE32(const char* p)
{
    // Through unsigned char, since a byte from 0x80 up would otherwise be sign-extended and spoil
    // the higher bits.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void putLE32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i, v >>= 8)
        p[i] = char(v & 0xFF);
}

namespace {
uint32_t loadBE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]);
}
void storeBE32(char* p, uint32_t v)
{
    for (int i = 3; i >= 0; --i, v >>= 8)
        p[i] = char(v & 0xFF);
}
uint64_t loadBE64(const char* p) { return uint64_t(loadBE32(p)) << 32 | loadBE32(p + 4); }
void storeBE64(char* p, uint64_t v)
{
    storeBE32(p, uint32_t(v >> 32));
    storeBE32(p + 4, uint32_t(v));
}
constexpr uint64_t sign64 = uint64_t(1) << 63;
constexpr qint64 msPerDay = 86400000;
// The day before 1 January of year 1, so that this date is day 1 in a timestamp.
const qint64 dayOneJulian = QDate(1, 1, 1).toJulianDay() - 1;
} // namespace

// With `level7` the bytes are big-endian with the sign bit flipped, so comparing them as unsigned
// bytes orders the numbers: -1 is 7F FF FF FF, 0 is 80 00 00 00. Otherwise they are taken in the
// machine's own order, through memcpy because `p` may be unaligned.
int32_t getLong(const char* p, bool level7)
{
    if (level7)
        return int32_t(loadBE32(p) ^ 0x80000000u);
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void putLong(char* p, int32_t v, bool level7)
{
    if (level7)
        storeBE32(p, uint32_t(v) ^ 0x80000000u);
    else
        std::memcpy(p, &v, 4);
}

double getDouble(const char* p, bool level7)
{
    if (!level7) {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    uint64_t u = loadBE64(p);
    // Undoes putDouble: a set top bit marks a value stored as positive, a clear one a negative
    // whose bits were all inverted.
    u = (u & sign64) ? (u & ~sign64) : ~u;
    return std::bit_cast<double>(u);
}

void putDouble(char* p, double v, bool level7)
{
    if (!level7) {
        std::memcpy(p, &v, 8);
        return;
    }
    uint64_t u = std::bit_cast<uint64_t>(v);
    // Inverting all bits of a negative makes larger magnitudes sort lower, and setting the top bit
    // puts positives above them: 1.0 begins BF F0, -1.0 begins 40 0F.
    u = (u & sign64) ? ~u : (u | sign64);
    storeBE64(p, u);
}

std::optional<QDateTime> getTimestamp(const char* p)
{
    const double v = getDouble(p, true);
    constexpr double limit = 10000.0 * 366 * msPerDay;   // beyond the year 9999
    // Written as a negation so that NaN fails too; eight zero bytes decode to NaN and so give no
    // timestamp. The upper limit also keeps the conversion to qint64 in range.
    if (!(v >= 0 && v < limit))
        return std::nullopt;
    const auto ms = qint64(v);
    const qint64 days = ms / msPerDay;
    // 90000000 ms is one day and 3600000 ms, that is 1 January of year 1 at 01:00.
    return QDateTime(QDate::fromJulianDay(dayOneJulian + days), QTime(0, 0).addMSecs(int(ms % msPerDay)));
}

void putTimestamp(char* p, const QDateTime& v)
{
    const qint64 days = v.date().toJulianDay() - dayOneJulian;
    // Date and time are stored as `v` shows them, with no time zone conversion. The millisecond
    // count of a four-digit year is far below 2^53, so the double holds it exactly.
    putDouble(p, double(days * msPerDay + v.time().msecsSinceStartOfDay()), true);
}

QString numberText(double v)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 shows as 0,3.
    QString s = QString::number(v, 'g', 15);
    // From 1e15 on, 'g' switches to an exponent; the value is then written out as a whole number
    // instead.
    if (s.contains(QLatin1Char('e')))
        s = QString::number(v, 'f', 0);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace dbf::detail

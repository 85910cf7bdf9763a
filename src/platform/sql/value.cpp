// Comparisons, LIKE and text-to-number/date reading of the expression language.
#include "platform/sql/value.h"

#include "platform/text/case.h"

#include <QDate>
#include <array>
#include <charconv>
#include <cstring>

namespace sql {
namespace {

// The Russian upper case of text::, as a table: the comparison loops look it up per byte.
const std::array<unsigned char, 256> kUpper = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = text::upperByte(static_cast<unsigned char>(i));
    return t;
}();

inline unsigned char byteAt(std::string_view s, size_t i, bool fold)
{
    // char may be signed: without the cast, bytes from 128 up could become negative and index
    // outside kUpper.
    const auto c = static_cast<unsigned char>(s[i]);
    return fold ? kUpper[c] : c;
}

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

bool likeFrom(std::string_view v, std::string_view p, bool fold)
{
    // Greedy match with one back-track point per '%', as in the usual wildcard matcher.
    size_t vi = 0, pi = 0, starP = std::string_view::npos, starV = 0;
    while (vi < v.size()) {
        // Tested before the literal comparison, so a '%' in the pattern stays a wildcard even
        // where the value has a '%' too.
        if (pi < p.size() && p[pi] == '%') {
            starP = pi++;
            starV = vi;
        } else if (pi < p.size() && (p[pi] == '_' || byteAt(p, pi, fold) == byteAt(v, vi, fold))) {
            ++pi;
            ++vi;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the latest '%' swallows one more byte and the pattern resumes after
            // it. With "abcbd" and "a%bd", the "b" at offset 1 fails on "c", so the '%' grows to
            // "bc" and "bd" then matches.
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    // Any '%' left over matches nothing at all, so "abc" fits "abc%".
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

} // namespace

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

std::string_view trimBoth(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return trimRight(s);
}

unsigned char upper1251(unsigned char c) { return kUpper[c]; }

int compareText(std::string_view a, std::string_view b, bool fold)
{
    // Trailing blanks carry no meaning in padded fields: "AB  " equals "AB".
    a = trimRight(a);
    b = trimRight(b);
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = byteAt(a, i, fold), y = byteAt(b, i, fold);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool startsWith(std::string_view value, std::string_view prefix, bool fold)
{
    // Nothing is trimmed here, unlike in compareText() and like(), so a trailing blank in the
    // prefix must be matched. An empty prefix fits every value.
    if (prefix.size() > value.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (byteAt(value, i, fold) != byteAt(prefix, i, fold))
            return false;
    return true;
}

bool like(std::string_view value, std::string_view pattern, bool fold)
{
    return likeFrom(trimRight(value), trimRight(pattern), fold);
}

std::optional<double> parseNumber(std::string_view s)
{
    s = trimBoth(s);
    if (s.empty() || s.size() > 64)
        return std::nullopt;
    std::string buf(s);
    for (char& c : buf)
        if (c == ',')
            c = '.';
    const char* first = buf.data();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    if (*first == '+')
        ++first;
    double d = 0;
    // The fixed format takes no exponent: "1e5" stops at the "e" and is refused below, as is "12
    // kg".
    const auto [end, ec] = std::from_chars(first, buf.data() + buf.size(), d, std::chars_format::fixed);
    if (ec != std::errc() || end != buf.data() + buf.size())
        return std::nullopt;
    return d;
}

std::optional<qint64> parseDate(std::string_view s)
{
    s = trimBoth(s);
    int part[3] = {0, 0, 0};
    int len[3] = {0, 0, 0};
    char sep = 0;
    int k = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            // At most four digits a part, which also keeps the sum in part[k] from overflowing.
            if (++len[k] > 4)
                return std::nullopt;
            part[k] = part[k] * 10 + (c - '0');
        } else if ((c == '.' || c == '/' || c == '-') && k < 2 && len[k] > 0 && (sep == 0 || sep == c)) {
            sep = c;
            ++k;
        } else {
            return std::nullopt;
        }
    }
    if (k != 2 || len[2] == 0)
        return std::nullopt;
    QDate d;
    // The separator and the digit counts decide the order: "2024-03-05" is year first,
    // "05.03.2024" or "05/03/2024" day first. Other shapes, such as a two-digit year, leave d
    // invalid and are refused below along with impossible days like 31.02.2024.
    if (sep == '-' && len[0] == 4 && len[2] <= 2)
        d = QDate(part[0], part[1], part[2]);
    else if (sep != '-' && len[2] == 4 && len[0] <= 2 && len[1] <= 2)
        d = QDate(part[2], part[1], part[0]);
    if (!d.isValid())
        return std::nullopt;
    return d.toJulianDay();
}

// An empty result means the two cannot be compared: one is NULL, the text does not read as the
// other side's type, or the types do not mix.
std::optional<int> compare(const Value& a, const Value& b, bool fold)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    if (a.type == b.type) {
        switch (a.type) {
        case Type::Text: return compareText(a.text, b.text, fold);
        case Type::Bool: return int(a.flag) - int(b.flag);
        // Dates keep their Julian day in number, so they compare as numbers do.
        default: return sign(a.number - b.number);
        }
    }
    auto readAs = [](Type t, std::string_view s) -> std::optional<double> {
        if (t == Type::Number)
            return parseNumber(s);
        if (t == Type::Date) {
            const auto jd = parseDate(s);
            return jd ? std::optional<double>(double(*jd)) : std::nullopt;
        }
        return std::nullopt;
    };
    if (a.type == Type::Text || b.type == Type::Text) {
        const bool textLeft = a.type == Type::Text;
        // The text is read as the other side's type: "12,5" against the number 12.5 gives 0. The
        // sign below keeps the operands' order, whichever side the text is on.
        const auto n = textLeft ? readAs(b.type, a.text) : readAs(a.type, b.text);
        if (!n)
            return std::nullopt;
        return textLeft ? sign(*n - b.number) : sign(a.number - *n);
    }
    if ((a.type == Type::Number || a.type == Type::Date) && (b.type == Type::Number || b.type == Type::Date))
        return sign(a.number - b.number);
    return std::nullopt;
}

// The text is copied into the cell, so the cell outlives the record or buffer the value was
// viewing.
Cell Cell::of(const Value& v) { return {v.type, v.flag, v.number, std::string(trimRight(v.text))}; }

int sortCompare(const Cell& a, const Cell& b)
{
    // Plain byte order without case folding. Nothing is trimmed here, since Cell::of() has already
    // cut trailing blanks.
    if (a.type == Type::Text && b.type == Type::Text) {
        const int c = std::memcmp(a.text.data(), b.text.data(), std::min(a.text.size(), b.text.size()));
        return c != 0 ? (c < 0 ? -1 : 1) : a.text.size() == b.text.size() ? 0 : a.text.size() < b.text.size() ? -1 : 1;
    }
    return sortCompare(a.view(), b.view());
}

int sortCompare(const Value& a, const Value& b)
{
    if (a.type != b.type) {
        // Sorting needs an answer where compare() has none, so such pairs of different types fall
        // back on the order of the types.
        if (const auto c = compare(a, b, false))
            return *c;
        return int(a.type) < int(b.type) ? -1 : 1;
    }
    // Two NULLs give no comparison and count as equal here.
    return compare(a, b, false).value_or(0);
}

} // namespace sql

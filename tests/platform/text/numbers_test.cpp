// Rounding on the decimal value, pattern formats with decimal comma and NBSP grouping, and typed numbers.
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <bit>
#include <clocale>
#include <cmath>
#include <iomanip>
#include <random>

namespace {

// Writes NBSP as '_' so a failing case shows where the separators went.
QString visible(const QString& s)
{
    QString out = s;
    // replace() edits in place, hence the copy: the const parameter cannot be changed.
    return out.replace(QChar(0x00A0), u'_');
}

} // namespace

// A value like 1.005 is stored slightly below the half, so rounding its binary value would give
// 1.0; the expected 1.01 comes from its decimal digits. Negative places round left of the point:
// 125 at -1 gives 130.
TEST(Numbers, RoundHalfAwayFromZeroOnTheDecimalValue)
{
    struct Case { double value; int decimals; double expected; };
    const Case cases[] = {
        {1.005, 2, 1.01},       {2.675, 2, 2.68},     {-0.005, 2, -0.01},   {0.125, 2, 0.13},
        {1.0049, 2, 1.0},       {2.5, 0, 3.0},        {-2.5, 0, -3.0},      {0.5, 0, 1.0},
        {1.15, 1, 1.2},         {-1.45, 1, -1.5},     {99.995, 2, 100.0},   {0.1 + 0.2, 2, 0.3},
        {1234567.891, 2, 1234567.89}, {1e-20, 2, 0.0}, {0.0, 2, 0.0},      {125.0, -1, 130.0},
        {-123.456, -2, -100.0}, {36.61235, 4, 36.6124}, {1e300, 2, 1e300},  {0.3 - 0.1, 1, 0.2},
    };
    // This comparison tolerates a few units in the last place and takes -0.0 for 0.0; the next
    // test compares bits.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(text::roundHalfAway(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
}

// The quick rounding of amounts and rates gives exactly what rounding their decimal digits gives (formatNumber
// rounds on the digits), near halves and far from them.
TEST(Numbers, RoundingOfAmountsMatchesTheDecimalDigits)
{
    // The fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced.
    std::mt19937_64 random(20241215);
    std::uniform_int_distribution<long long> kopecks(-10'000'000'000LL, 10'000'000'000LL);
    std::uniform_int_distribution<int> rateUnits(1, 1'500'000), places(0, 4);
    std::uniform_real_distribution<double> any(-3e6, 3e6);
    for (int i = 0; i < 200000; ++i) {
        const int d = places(random);
        const double amount = double(kopecks(random)) / 100, rate = double(rateUnits(random)) / 10000;
        // Lands on a half of the last kept place: 1234567 / 1000 is 1234, and with d = 2, 1234.5 /
        // 100 is 12.345. Tripling it below gives 37.035, again a half, with the multiplication's
        // own binary error.
        const double halfway = (double(kopecks(random) / 1000) + 0.5) / std::pow(10.0, d);
        for (const double v : {amount, amount * rate, any(random), halfway, halfway * 3}) {
            const QString pattern = d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, u'0');
            const double digits = *text::parseNumber(text::formatNumber(v, pattern));
            const double rounded = text::roundHalfAway(v, d);
            // Bits are compared, so no tolerance hides a difference. A negative zero is first made
            // plain zero, because the formatted text of a tiny negative amount has no minus to
            // parse back.
            ASSERT_EQ(std::bit_cast<uint64_t>(rounded == 0 ? 0.0 : rounded), std::bit_cast<uint64_t>(digits))
                << std::setprecision(17) << v << " @" << d;
        }
    }
}

// A '#' drops a zero whole part (0.5 gives ",50") where '0' keeps it. The comma groups in "#,#"
// but is the decimal sign in "# ##0,00". The sign is settled after rounding: -0.004 loses its
// minus, -0.005 keeps it.
TEST(Numbers, FormatByPattern)
{
    struct Case { const char* pattern; double value; const char* expected; };  // '_' is NBSP
    const Case cases[] = {
        {"#,#.00", 1234567.891, "1_234_567,89"}, {"#,#.00", 999.999, "1_000,00"}, {"#,#.00", -0.004, ",00"},
        {"#.00", 0.5, ",50"},     {"#.00", 0, ",00"},      {"#.00", -12.345, "-12,35"},
        {"0.00", 0.5, "0,50"},    {"0.00", 1.005, "1,01"}, {"0.00", -0.005, "-0,01"}, {"0.00", -0.004, "0,00"},
        {"0.00", 1e15, "1000000000000000,00"},             {"0.00", 1234567.5, "1234567,50"},
        {"0.000", 2, "2,000"},    {"0.0000", 36.61235, "36,6124"},
        {"#,#", 1234567.5, "1_234_568"}, {"#,#", 0, ""},  {"#,#", 999, "999"},     {"#,#", -1234, "-1_234"},
        {"# ##0,00", 1234.5, "1_234,50"}, {"# ##0,00", 0, "0,00"}, {"# ##0,00", 1234567, "1_234_567,00"},
        {"# ##0,000", -1234567.1235, "-1_234_567,124"},
        {"0.##", 1.5, "1,5"},     {"0.##", 2, "2"},        {"00", 7, "07"},
        {"0.00 руб.", 3, "3,00 руб."}, {"", 1234.5, "1234,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visible(text::formatNumber(c.value, QString::fromUtf8(c.pattern))), QString::fromUtf8(c.expected))
            << c.pattern << " of " << c.value;
}

// The cases pin both switches to exponent form: 0.0001 and a 15-digit whole number stay plain,
// 0.00001 and 1e15 do not. Fifteen significant digits turn 0.1 + 0.2 into "0,3".
TEST(Numbers, FormatGeneral)
{
    struct Case { double value; const char* expected; };
    const Case cases[] = {
        {0, "0"},          {1234.5, "1234,5"}, {-0.1, "-0,1"},        {100, "100"},
        {0.0001, "0,0001"}, {0.00001, "1E-5"}, {1e15, "1E15"},        {1.5e20, "1,5E20"},
        {123456789012345.0, "123456789012345"}, {0.1 + 0.2, "0,3"},    {1 / 3.0, "0,333333333333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::formatGeneral(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// Either decimal sign is accepted, but just one. Once blanks group the digits, each later group
// needs exactly three, so "1234 567" and "1 23" fail. "1e999" overflows a double and is refused,
// not read as infinity.
TEST(Numbers, ParseTypedNumbers)
{
    struct Case { const char* text; double value; };
    const Case good[] = {
        {"1234,56", 1234.56}, {"1234.56", 1234.56}, {" -12,5 ", -12.5},   {"+3", 3},   {",5", 0.5},
        {"5,", 5},            {"1 234 567,89", 1234567.89},               {"1\u00A0234,5", 1234.5},
        {"0", 0},             {"1e3", 1000},        {"1,5E-2", 0.015},    {"007", 7},
    };
    for (const Case& c : good) {
        const auto v = text::parseNumber(QString::fromUtf8(c.text));
        // Stops here on an empty result, which the next line would dereference.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
    for (const char* bad : {"", " ", ",", "-", "1,2,3", "1.2.3", "1..2", "12 34", "1234 567", "1 23",
                            "1  234", "abc", "12a", "1e", "1e+", "1 234,5 6", "1e999", "--1", "1,2.3"})
        EXPECT_FALSE(text::parseNumber(QString::fromUtf8(bad)).has_value()) << bad;
}

// The parser must accept the formatter's own NBSP groups. Formatting drops digits, so the rounded
// value is expected: 999.995 comes back as 1000.
TEST(Numbers, FormattedAmountsParseBack)
{
    for (const double v : {0.0, 0.01, 999.995, 1234567.891, -1000.5, 98765432.105})
        EXPECT_DOUBLE_EQ(*text::parseNumber(text::formatNumber(v, u"#,##0.00")), text::roundHalfAway(v, 2)) << v;
}

TEST(Numbers, IgnoreTheMachineLocale)
{
    // Takes the current default, so it must be constructed before setDefault.
    const QLocale oldDefault;
    QLocale::setDefault(QLocale(QLocale::German));
    // Copied because a later setlocale call may overwrite the returned string.
    const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // A locale that is not installed returns null and changes nothing; with none of them, just the
    // Qt default differs.
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            break;
    const QString formatted = text::formatNumber(1234.5, u"#,#.00");
    const QString general = text::formatGeneral(0.25);
    const auto parsed = text::parseNumber(u"1.5");
    // Both settings are process-wide, so they are restored before the checks and later tests.
    std::setlocale(LC_NUMERIC, oldNumeric.c_str());
    QLocale::setDefault(oldDefault);
    EXPECT_EQ(visible(formatted), QStringLiteral("1_234,50"));
    EXPECT_EQ(general, QStringLiteral("0,25"));
    // An empty optional compares unequal to 1.5, so a refused parse fails here without being
    // dereferenced.
    EXPECT_EQ(parsed, 1.5);
}

// Date and time patterns written and read, whatever the machine's locale, and month stepping.
#include "platform/text/clock.h"
#include "platform/text/dates.h"

#include <gtest/gtest.h>

// Holds the pattern-driven date and time functions to fixed texts, then tests month arithmetic and
// the clock that a test can set. Writing and reading have their own tables first, and a sweep over
// many days then ties them together: what formatDate writes, parseDate must read back under the
// same pattern. Unusable input is answered with a value, not an error: an empty string when
// writing, a null date or time when reading.
TEST(Dates, FormatByPattern)
{
    // A day below 10 shows the padding, 04 for dd and 4 for d, and day, month and year all differ,
    // so parts in the wrong order would be noticed.
    const QDate d(2026, 12, 4);
    struct Case { const char* pattern; const char* expected; };
    // A slash in the pattern is written as a dot, so dd/mm/yyyy gives 04.12.2026. Pattern letters
    // work in either case, and other text such as г. is copied.
    const Case cases[] = {
        {"dd.mm.yyyy", "04.12.2026"}, {"yy-mm-dd", "26-12-04"}, {"yymmdd", "261204"}, {"yymm", "2612"},
        {"yyyymmdd", "20261204"},     {"dd/mm/yyyy", "04.12.2026"}, {"dd.mm.yy", "04.12.26"},
        {"d.m.yyyy", "4.12.2026"},    {"DD.MM.YYYY", "04.12.2026"}, {"dd mm yyyy г.", "04 12 2026 г."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::formatDate(d, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected)) << c.pattern;
    EXPECT_EQ(text::formatDate(QDate()), QString());
    EXPECT_EQ(text::formatDate(QDate(2007, 1, 9), u"yymmdd"), QStringLiteral("070109"));
    EXPECT_EQ(text::formatTime(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
    // Minutes are written as n, because m stands for the month in these patterns.
    EXPECT_EQ(text::formatTime(QTime(23, 59, 0), u"h:nn"), QStringLiteral("23:59"));
    EXPECT_EQ(text::formatTime(QTime()), QString());
    EXPECT_EQ(text::formatDateTime(QDateTime(d, QTime(14, 3, 0)), u"dd.mm.yyyy hh:nn:ss"),
              QStringLiteral("04.12.2026 14:03:00"));
}

TEST(Dates, ParseByPattern)
{
    struct Case { const char* text; const char* pattern; QDate expected; };
    // A two-digit year falls in the 2000s, so 99 is 2099, and yymm, having no day, gives the 1st.
    // The slash pattern reads both slashes and dots, but dd.mm.yyyy refuses dashes. Without
    // separators the number of digits must fit exactly: 26124 and 2612041 both miss the six of
    // yymmdd.
    const Case cases[] = {
        {"04.12.2026", "dd.mm.yyyy", {2026, 12, 4}}, {"4.1.2026", "dd.mm.yyyy", {2026, 1, 4}},
        {" 04.12.2026 ", "dd.mm.yyyy", {2026, 12, 4}}, {"26-12-04", "yy-mm-dd", {2026, 12, 4}},
        {"261204", "yymmdd", {2026, 12, 4}},         {"2612", "yymm", {2026, 12, 1}},
        {"20261204", "yyyymmdd", {2026, 12, 4}},     {"04/12/2026", "dd/mm/yyyy", {2026, 12, 4}},
        {"04.12.2026", "dd/mm/yyyy", {2026, 12, 4}}, {"99-01-31", "yy-mm-dd", {2099, 1, 31}},
        {"29.02.2024", "dd.mm.yyyy", {2024, 2, 29}},
        // refused: no such day, blank, wrong shape
        {"29.02.2026", "dd.mm.yyyy", {}},  {"31.04.2026", "dd.mm.yyyy", {}}, {"13.13.2026", "dd.mm.yyyy", {}},
        {"  .  .    ", "dd.mm.yyyy", {}},  {"", "dd.mm.yyyy", {}},           {"04.12.26", "dd.mm.yyyy", {}},
        {"04.12.2026x", "dd.mm.yyyy", {}}, {"04-12-2026", "dd.mm.yyyy", {}}, {"1a.12.2026", "dd.mm.yyyy", {}},
        {"26124", "yymmdd", {}},           {"2612041", "yymmdd", {}},        {"00.12.2026", "dd.mm.yyyy", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::parseDate(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.expected)
            << c.text << " as " << c.pattern;
}

TEST(Dates, EveryDayRoundTripsThroughEachFullPattern)
{
    for (const char16_t* pattern : {u"dd.mm.yyyy", u"yy-mm-dd", u"yymmdd", u"yyyymmdd", u"dd/mm/yyyy"}) {
        // The range stays within the century that yy is read into; a day in 1999 would be written
        // as 99 and come back as 2099.
        for (QDate d(2000, 1, 1); d.year() < 2031; d = d.addDays(1)) {
            const QString written = text::formatDate(d, pattern);
            // ASSERT ends the test at the first bad day instead of reporting thousands of them.
            ASSERT_EQ(text::parseDate(written, pattern), d) << written.toStdString();
        }
    }
}

TEST(Dates, ParseTime)
{
    struct Case { const char* text; QTime expected; };
    // The hour may have a single digit, but all three parts and the colons are required. 24:00:00
    // is refused, not taken as midnight.
    const Case cases[] = {
        {"07:05:09", {7, 5, 9}}, {"7:05:09", {7, 5, 9}}, {"23:59:59", {23, 59, 59}},
        {"24:00:00", {}},        {"07:60:00", {}},       {"07:05", {}}, {"07.05.09", {}}, {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::parseTime(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Dates, MonthSteppingClipsTheDay)
{
    struct Case { QDate from; int months; QDate expected; };
    // The day is kept if the target month has it and otherwise becomes that month's last: 31
    // January plus 1 is 28 February in 2026 but 29 February in 2024. Months carry into the year:
    // November plus 3 is month 14, so February 2027.
    const Case cases[] = {
        {{2026, 1, 31}, 1, {2026, 2, 28}},   {{2024, 1, 31}, 1, {2024, 2, 29}},  {{2026, 3, 31}, -1, {2026, 2, 28}},
        {{2026, 11, 15}, 3, {2027, 2, 15}},  {{2026, 12, 31}, -12, {2025, 12, 31}}, {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{2026, 5, 31}, 1, {2026, 6, 30}},   {{2026, 1, 10}, 0, {2026, 1, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::addMonths(c.from, c.months), c.expected) << c.from.toString(Qt::ISODate).toStdString();
}

TEST(Clock, StandsOnTheDayATestGivesAndRunsOn)
{
    // Taken before the clock is replaced, for the comparison after the block.
    const QDate system = QDate::currentDate();
    {
        // The set time holds only until the closing brace, where this object is destroyed.
        text::ScopedClock leapDay(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
        EXPECT_EQ(text::today(), QDate(2024, 2, 29));
        const QDateTime first = text::now();
        EXPECT_GE(first, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
        EXPECT_GE(text::now(), first);
    }
    // This would fail if the 2024 date were still in force. It asks for at least the earlier date,
    // not the same one, because midnight may pass during the test.
    EXPECT_GE(text::today(), system);
}

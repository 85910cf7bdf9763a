// Maturity of a bill: each condition over a period at its bounds and outside, blank dates, the month and
// quarter of a date, and the lines of the maturity message.
#include "securities/maturity.h"
#include "support/gui_support.h"

#include <gtest/gtest.h>

using namespace securities;

namespace {

// An empty text does not parse and yields an invalid QDate, which is how the tables below express
// a blank date.
QDate maturityDay(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy")); }

} // namespace

TEST(Maturity, ConditionOverPeriod)
{
    // first and second are the bill's own dates, start and end the period asked about. Outside the
    // "between" rows first stays blank and the outcome hangs on second.
    struct Case {
        const char* condition;
        const char* first;
        const char* second;
        const char* start;
        const char* end;
        bool fits;
    };
    // Fits when the second date lies in the period, both ends included: for February 2024 the 1st
    // and the 29th pass, 31.01 and 01.03 do not.
    const char* fixed = "в опред. дату";
    // Only the period's start limits this condition: the second date must not be before it,
    // however far ahead it lies. A blank second date never reaches the start and fails.
    const char* sight = "по предъявлении";
    // The mirror image: only the period's end counts, and the second date must not be after it. A
    // blank date sorts before every real one, so here it passes.
    const char* notEarlier = "по предъявл., но не ранее";
    const char* notLater = "по предъявл., но не поздн";
    // Fits when the period and the span from first to second share at least one day. With 10.01 to
    // 20.03, January and March both overlap in part and fit, while a period starting on 21.03
    // misses by one day.
    const char* between = "не ранее и не позднее";
    const Case cases[] = {
        {fixed, "", "01.02.2024", "01.02.2024", "29.02.2024", true},
        {fixed, "", "29.02.2024", "01.02.2024", "29.02.2024", true},
        {fixed, "", "01.03.2024", "01.02.2024", "29.02.2024", false},
        {fixed, "", "31.01.2024", "01.02.2024", "29.02.2024", false},
        {fixed, "", "", "01.02.2024", "29.02.2024", false},
        {sight, "", "01.02.2024", "01.02.2024", "29.02.2024", true},
        {sight, "", "31.01.2024", "01.02.2024", "29.02.2024", false},
        {sight, "", "15.06.2030", "01.02.2024", "29.02.2024", true},      // matures long after: still fits
        {sight, "", "", "01.02.2024", "29.02.2024", false},
        {notLater, "", "01.02.2024", "01.02.2024", "29.02.2024", true},
        {notLater, "", "31.01.2024", "01.02.2024", "29.02.2024", false},
        {notLater, "", "15.06.2030", "01.01.2000", "31.01.2000", true},
        {notEarlier, "", "29.02.2024", "01.02.2024", "29.02.2024", true},
        {notEarlier, "", "01.03.2024", "01.02.2024", "29.02.2024", false},
        {notEarlier, "", "01.01.2000", "01.02.2024", "29.02.2024", true},  // period long after the date
        {notEarlier, "", "", "01.02.2024", "29.02.2024", true},            // a blank date is the earliest
        {between, "10.01.2024", "20.03.2024", "01.01.2024", "31.01.2024", true},
        {between, "10.01.2024", "20.03.2024", "01.02.2024", "29.02.2024", true},
        {between, "10.01.2024", "20.03.2024", "01.03.2024", "31.03.2024", true},
        {between, "10.01.2024", "20.03.2024", "01.04.2024", "30.04.2024", false},
        {between, "10.01.2024", "20.03.2024", "01.12.2023", "31.12.2023", false},
        {between, "10.01.2024", "20.03.2024", "21.03.2024", "31.03.2024", false},
        {between, "10.01.2024", "20.03.2024", "20.03.2024", "20.03.2024", true},
        {between, "", "20.03.2024", "01.01.2000", "31.01.2000", true},
        {between, "10.01.2024", "", "01.02.2024", "29.02.2024", false},
        {"в опред.дату", "", "15.02.2024", "01.02.2024", "29.02.2024", false},   // the new bill's default
        {"", "", "15.02.2024", "01.02.2024", "29.02.2024", false},
        {"в опред. дату            ", "", "15.02.2024", "01.02.2024", "29.02.2024", true},   // as stored, padded
    };
    // maturityFits takes the period before the bill's dates, the reverse of the order in Case. All
    // rows fail at the same source line, so the message has to name the row.
    for (const Case& c : cases)
        EXPECT_EQ(maturityFits(QString::fromUtf8(c.condition), maturityDay(c.start), maturityDay(c.end), maturityDay(c.first), maturityDay(c.second)), c.fits)
            << c.condition << " " << c.first << "-" << c.second << " over " << c.start << "-" << c.end;
}

TEST(Maturity, MonthAndQuarterOfADate)
{
    // A day in the middle of the month shows that start and end are worked out from the month and
    // not taken from the argument.
    const DueMonth dec = rusdata(maturityDay("15.12.2024"));
    EXPECT_EQ(dec.month, 12);
    EXPECT_EQ(dec.monthText, "12");
    EXPECT_EQ(dec.start, "01.12.2024");
    EXPECT_EQ(dec.end, "31.12.2024");
    EXPECT_EQ(dec.message, "Диапазон факт.дат в декабре 01.12.2024 31.12.2024");
    // The key joins the two-digit month and its Russian name with an underscore; the year is not
    // part of it, as the 2023 date below also shows.
    EXPECT_EQ(dec.key(), "12_в декабре");

    const DueMonth feb = rusdata(maturityDay("10.02.2024"));
    EXPECT_EQ(feb.monthText, "02");
    EXPECT_EQ(feb.monthName, "в феврале");
    // 2024 is a leap year, so February must end on the 29th.
    EXPECT_EQ(feb.end, "29.02.2024");
    EXPECT_EQ(rusdata(maturityDay("03.03.2023")).key(), "03_в марте");

    const DueQuarter q = rusdatkv(maturityDay("15.11.2024"));
    EXPECT_EQ(q.quarter, 4);
    EXPECT_EQ(q.start, "01.10.2024");
    EXPECT_EQ(q.end, "31.12.2024");
    EXPECT_EQ(q.message, "Диапазон факт.дат 4 01.10.2024 31.12.2024");
    // 31.03 and 01.04 are neighbours on either side of a quarter's edge: the first still closes
    // quarter 1, the second already belongs to quarter 2.
    EXPECT_EQ(rusdatkv(maturityDay("31.03.2024")).end, "31.03.2024");
    EXPECT_EQ(rusdatkv(maturityDay("01.04.2024")).quarter, 2);
}

TEST(Maturity, MessageLinesAndTheMonthOfTheSecondDate)
{
    // The message runs the first two texts together without a separator, and the empty last one
    // leaves a blank before the line break.
    const BillFacts bill{"7701000001 ООО Альфа", "АА 0001", "15.01.2024", ""};
    const DueTest fits = rusdatpog("не ранее и не позднее", maturityDay("01.02.2024"), maturityDay("29.02.2024"), maturityDay("10.01.2024"),
                                   maturityDay("20.03.2024"), bill);
    EXPECT_TRUE(fits.fits);
    EXPECT_EQ(fits.month.key(), "03_в марте");   // the month of the second date, not of the period
    EXPECT_EQ(fits.message, "Подходит \n7701000001 ООО АльфаАА 0001 15.01.2024 \n"
                            "не ранее и не позднее 10.01.2024 20.03.2024\n"
                            "в диапазоне периода 01.02.2024 29.02.2024\nв месяце 03 в марте");

    // The period does contain 15.02.2024; the bill fails because this spelling, without a blank
    // after the first dot, is not a known condition. The missing first date prints as nothing,
    // leaving two blanks in a row, and the line about the month is left out.
    const DueTest fails = rusdatpog("в опред.дату", maturityDay("01.02.2024"), maturityDay("29.02.2024"), QDate(), maturityDay("15.02.2024"), bill);
    EXPECT_FALSE(fails.fits);
    EXPECT_EQ(fails.message, "НЕ Подходит \n7701000001 ООО АльфаАА 0001 15.01.2024 \n"
                             "в опред.дату  15.02.2024\nв диапазоне периода 01.02.2024 29.02.2024");
}

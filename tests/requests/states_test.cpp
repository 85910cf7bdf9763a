// State and payment-kind words, number suffixes, the quarter of a date and the rouble amount of a payment.
#include "requests/kvartal.h"
#include "requests/paydoc_states.h"
#include "requests/request_numbers.h"

#include <gtest/gtest.h>

using namespace requests;

// Pins down the small conversions that turn stored codes, numbers, dates and sums into what the
// user sees. Single letters become words for the state, the payment kind and the forecast. Request
// numbers get suffixes and are recognised by them again, and a date gives its quarter and the name
// of a budget table. The last tests cover the rouble amount of a payment and the overrun text.
// They all call free functions on plain values, mostly from tables of cases, and share no state.
TEST(StateWords, EachLetterInItsAlphabet)
{
    struct Case { const char* kvit; const char* word; };
    // А and П are Cyrillic here and the other state letters are Latin, so retyping a letter on the
    // wrong keyboard layout changes the case. An empty or blank state means a new request, while
    // an unknown letter gives an empty word.
    const Case cases[] = {
        {"", "новая"},          {" ", "новая"},             {"А", "оформлена"},    {"П", "принята"},
        {"O", "док.на отправке"}, {"B", "опл.векселем"},    {"S", "оплачена п.п."}, {"V", "оплачена векс."},
        {"X", "зачет"},         {"Z", "опл. зачетом"},
        // The same shapes in the other alphabet are no states.
        {"A", ""}, {"О", ""}, {"В", ""}, {"Х", ""}, {"s", ""}, {"Q", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stateWord(QString::fromUtf8(c.kvit)), QString::fromUtf8(c.word)) << c.kvit;
}

TEST(StateWords, PaymentKindsAndForecast)
{
    struct Case { const char* tpopl; const char* word; };
    // Unlike the state words, an unknown kind gets a visible text, the same one as an empty field
    // or the dash. The last case is a Latin P.
    const Case cases[] = {
        {"П", "Оплата полной суммы"}, {"Ч", "Оплата части"}, {"Д", "Оплата по частям"},
        {"Ф", "Оплата остатка заявки"}, {"-", "не определено"}, {"", "не определено"}, {"P", "не определено"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paymentKindWord(QString::fromUtf8(c.tpopl)), QString::fromUtf8(c.word)) << c.tpopl;
    EXPECT_EQ(forecastWord("П"), "ПРОГНОЗ");
    EXPECT_EQ(forecastWord("V"), "НЕ ВКЛ");
    // An empty field reads the same as any letter tested other than П.
    EXPECT_EQ(forecastWord(""), "НЕ ВКЛ");
}

TEST(RequestNumbers, SuffixesAndScanName)
{
    // The suffix is the last two digits of the date's year, so 2010 gives 10.
    EXPECT_EQ(requestNumber(123, QDate(2006, 3, 1)), "123/06");
    EXPECT_EQ(requestNumber(7, QDate(2010, 1, 1)), "7/10");
    // The trailing space, as in a padded field, has to go before the suffix is added.
    EXPECT_EQ(partNumber("123/06 "), "123/06-ч");
    EXPECT_EQ(headNumber("5/06"), "5/06-C");
    // A number that is already a head stays as it is, so applying the function twice does no harm.
    EXPECT_EQ(headNumber("5/06-C"), "5/06-C");
    EXPECT_EQ(memberNumber("6/06"), "6/06-S");

    struct Case { const char* n; bool part, head, member, cfo; const char* scan; };
    // Each number belongs to one kind at most. The scan name is the part before the slash,
    // whatever suffix follows; a number without a slash is used whole, and a blank one gives an
    // empty name.
    const Case cases[] = {
        {"123/06", false, false, false, false, "123"},
        {"123/06-ч", true, false, false, false, "123"},
        {"5/06-C", false, true, false, false, "5"},
        {"6/06-S", false, false, true, false, "6"},
        {"77/z06", false, false, false, true, "77"},
        {"123/06-c", false, false, false, false, "123"},   // suffixes are case-exact
        {"  ", false, false, false, false, ""},
        {"900", false, false, false, false, "900"},
    };
    for (const Case& c : cases) {
        const QString n = QString::fromUtf8(c.n);
        EXPECT_EQ(isPart(n), c.part) << c.n;
        EXPECT_EQ(isConsolidatedHead(n), c.head) << c.n;
        EXPECT_EQ(isConsolidatedMember(n), c.member) << c.n;
        EXPECT_EQ(isCfoRequest(n), c.cfo) << c.n;
        EXPECT_EQ(scanBaseName(n), QString::fromUtf8(c.scan)) << c.n;
    }
}

TEST(Kvartal, QuartersAndYearEdges)
{
    struct Case { QDate date; const char* quarter; int inQuarter; const char* table; };
    // The dates sit on both sides of the quarter and year borders. For example, 10 August 2006 is
    // the second month of quarter 3, and its table name is b, the year and the quarter: b20063.
    const Case cases[] = {
        {QDate(2006, 1, 1), "1", 1, "b20061"},   {QDate(2006, 2, 15), "1", 2, "b20061"},
        {QDate(2006, 3, 31), "1", 3, "b20061"},  {QDate(2006, 4, 1), "2", 1, "b20062"},
        {QDate(2006, 6, 30), "2", 3, "b20062"},  {QDate(2006, 8, 10), "3", 2, "b20063"},
        {QDate(2006, 9, 30), "3", 3, "b20063"},  {QDate(2006, 10, 1), "4", 1, "b20064"},
        {QDate(2006, 12, 31), "4", 3, "b20064"}, {QDate(2007, 1, 1), "1", 1, "b20071"},
    };
    for (const Case& c : cases) {
        const Quarter q = kvartal(c.date);
        EXPECT_EQ(q.cur_quarter, c.quarter) << c.date.toString().toStdString();
        EXPECT_EQ(q.quarter_month, c.inQuarter) << c.date.toString().toStdString();
        EXPECT_EQ(q.kvartal_month, c.date.month());
        EXPECT_EQ(q.budget_table, c.table);
    }
    // An invalid date gives no table name at all, which a caller can test for.
    EXPECT_TRUE(kvartal(QDate()).budget_table.isEmpty());
}

TEST(DisplayFields, PaymentInRoubles)
{
    // A missing sum, a blank rate or a rate that is no number gives no amount, which is kept apart
    // from an amount of zero.
    EXPECT_FALSE(paymentInRoubles(std::nullopt, "30,5"));
    EXPECT_FALSE(paymentInRoubles(100.0, ""));
    EXPECT_FALSE(paymentInRoubles(100.0, "  "));
    EXPECT_FALSE(paymentInRoubles(100.0, "курс"));
    // Each factor is rounded first: 10.005 -> 10.01, 28.12345 -> 28.1235; 10.01 * 28.1235 = 281.516235.
    EXPECT_DOUBLE_EQ(*paymentInRoubles(10.005, "28,12345"), 281.52);
    EXPECT_DOUBLE_EQ(*paymentInRoubles(1500.0, "1"), 1500.0);
}

TEST(DisplayFields, OverrunText)
{
    EXPECT_EQ(overrunText(0), "Перерасхода нет ");
    // Only a negative balance is an overrun; zero and a positive rest share one text.
    EXPECT_EQ(overrunText(12.5), "Перерасхода нет ");
    // Shown with three decimals and a comma, so 1.2345 rounds up to 1,235.
    EXPECT_EQ(overrunText(-1.2345), "Перерасход -1,235");
    // The base text keeps its own trailing space, hence the two spaces before the revaluation,
    // which has two decimals.
    EXPECT_EQ(withRevaluation("Перерасхода нет ", 15.5), "Перерасхода нет  Переоценка 15,50");
}

// Names of the per-period and per-department tables.
#include "platform/files/error.h"
#include "tables/names.h"

#include <gtest/gtest.h>

using namespace tables;

// Pins the table names built from dates, years, months, department numbers and account numbers,
// mostly as tables of input and expected name. Dates and numbers are checked at the places where a
// name changes form or period. Input that cannot give a name is answered in two ways: an empty
// name for a null date or a bad department number, an exception for a bad account number.
TEST(TableNames, MonthlyTablesByYearAndMonth)
{
    // Year and month take two digits each: January 2006 gives 0601, March 1999 gives 9903.
    struct Case { QDate date; const char* payments; const char* receipts; const char* log; };
    const Case cases[] = {
        {QDate(2006, 1, 15), "doc0601", "docp0601", "lg0601"},
        {QDate(2006, 12, 31), "doc0612", "docp0612", "lg0612"},
        {QDate(2010, 10, 1), "doc1010", "docp1010", "lg1010"},
        {QDate(1999, 3, 2), "doc9903", "docp9903", "lg9903"},
        {QDate(2026, 2, 28), "doc2602", "docp2602", "lg2602"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paymentArchiveName(c.date), QLatin1String(c.payments)) << c.payments;
        EXPECT_EQ(receiptArchiveName(c.date), QLatin1String(c.receipts)) << c.receipts;
        EXPECT_EQ(operationLogName(c.date), QLatin1String(c.log)) << c.log;
    }
}

TEST(TableNames, NullDateGivesNoName)
{
    EXPECT_TRUE(paymentArchiveName(QDate()).isEmpty());
    EXPECT_TRUE(receiptArchiveName(QDate()).isEmpty());
    EXPECT_TRUE(operationLogName(QDate()).isEmpty());
}

TEST(TableNames, QuarterBudgetTablesAtQuarterBounds)
{
    // Both end days of each quarter are tried: 31 March still belongs to b20061, 1 April already
    // to b20062.
    struct Case { QDate date; const char* expenses; const char* receipts; };
    const Case cases[] = {
        {QDate(2006, 1, 1), "b20061", "bp20061"},   {QDate(2006, 3, 31), "b20061", "bp20061"},
        {QDate(2006, 4, 1), "b20062", "bp20062"},   {QDate(2006, 6, 30), "b20062", "bp20062"},
        {QDate(2006, 7, 1), "b20063", "bp20063"},   {QDate(2006, 9, 30), "b20063", "bp20063"},
        {QDate(2006, 10, 1), "b20064", "bp20064"},  {QDate(2006, 12, 31), "b20064", "bp20064"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expenseBudgetName(c.date), QLatin1String(c.expenses)) << c.expenses;
        EXPECT_EQ(receiptBudgetName(c.date), QLatin1String(c.receipts)) << c.receipts;
    }
    EXPECT_EQ(expenseBudgetName(2012, 3), QLatin1String("b20123"));
    EXPECT_EQ(receiptBudgetTwin(QStringLiteral("b20063")), QLatin1String("bp20063"));
}

TEST(TableNames, DictionaryFolderByYear)
{
    EXPECT_EQ(dictionaryFolderName(2026), QLatin1String("spr2026"));
}

TEST(TableNames, PlanEntriesByYearAndMonth)
{
    // Here the year is whole and the month unpadded, unlike the monthly tables: January ends in
    // 20261, October in 202610.
    EXPECT_EQ(planEntriesName(2026, 1), QLatin1String("inplan20261"));
    EXPECT_EQ(planEntriesName(2026, 10), QLatin1String("inplan202610"));
}

TEST(TableNames, DepartmentRequestTableOnlyForDigits)
{
    // Outer blanks are dropped but leading zeros kept, so "0012" and "12" name different tables.
    // The last case holds Arabic-Indic digits: being a digit in Unicode is not enough, only ASCII
    // ones pass.
    struct Case { const char* number; const char* name; };
    const Case cases[] = {
        {"12", "docdpz12"}, {" 7 ", "docdpz7"}, {"0012", "docdpz0012"},
        {"", ""}, {"   ", ""}, {"-3", ""}, {"1a", ""}, {"../x", ""}, {"1/2", ""}, {"١٢", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(departmentRequestName(QString::fromUtf8(c.number)), QLatin1String(c.name)) << c.number;
}

TEST(TableNames, StatementWorkTablesOnlyFromPlainAccountNumbers)
{
    EXPECT_EQ(statementLinesName(QStringLiteral(" 40702810400000000001 ")), QLatin1String("40702810400000000001"));
    EXPECT_EQ(statementBalanceName(QStringLiteral("40702810400000000001")), QLatin1String("o40702810400000000001"));
    // Each of these is empty, a dot name, or holds a separator, colon or control character, which
    // must not reach a file name.
    for (const char* bad : {"", "   ", ".", "..", "../data", "a/b", "a\\b", "c:x", "a\tb"}) {
        try {
            statementLinesName(QString::fromUtf8(bad));
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const files::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Недопустимое имя файла: "))) << bad;
        }
    }
}

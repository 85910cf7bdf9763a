// Users' workbooks for import: .xlsx and legacy .xls give the same texts, numbers, dates and empty cells.
#include "platform/sheet/workbook.h"
#include "support/temp_home.h"

#include "platform/sheet/print_qstring.h"

#include <gtest/gtest.h>

using namespace sheet;

class ReadFixture : public testing::TestWithParam<const char*> {};

TEST_P(ReadFixture, ValuesOfEverySheet)
{
    Workbook wb = Workbook::open(testsupport::fixturePath(QStringLiteral("sheet/") + QString::fromLatin1(GetParam())));
    ASSERT_EQ(wb.sheetCount(), 2);
    const Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Данные"));
    EXPECT_EQ(s.value(1, 1).text(), QStringLiteral("Текст"));
    EXPECT_EQ(s.value(2, 1).text(), QStringLiteral("Иванов; \"кавычки\""));
    EXPECT_EQ(s.value(2, 2).number(), 1234.5);
    EXPECT_EQ(s.value(3, 2).number(), -7);
    EXPECT_EQ(s.date(2, 3), QDate(2024, 3, 15));
    EXPECT_EQ(s.date(3, 3), QDate(1999, 12, 31));
    EXPECT_TRUE(s.style(2, 3).isDateFormat());
    EXPECT_FALSE(s.style(2, 2).isDateFormat());
    EXPECT_TRUE(s.value(2, 4).isEmpty());             // empty is not zero
    EXPECT_TRUE(s.value(2, 5).isNumber());
    EXPECT_EQ(s.value(2, 5).number(), 0);
    EXPECT_EQ(s.value(3, 1).text(), QStringLiteral("две\nстроки"));
    EXPECT_EQ(wb.sheet(2).value(u"B2"_qs).number(), 42);
}

INSTANTIATE_TEST_SUITE_P(Sheet, ReadFixture, testing::Values("values.xlsx", "values.xls"));

TEST(ReadXls, SavedAsXlsx)
{
    testsupport::TempHome home;
    Workbook wb = Workbook::open(testsupport::fixturePath(QStringLiteral("sheet/values.xls")));
    wb.save(home.file(QStringLiteral("values.xlsx")));
    Workbook back = Workbook::open(home.file(QStringLiteral("values.xlsx")));
    EXPECT_EQ(back.sheet(1).date(2, 3), QDate(2024, 3, 15));
    EXPECT_EQ(back.sheet(2).name(), QStringLiteral("Второй"));
}

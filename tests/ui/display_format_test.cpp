// Display patterns of numbers and dates, and typed text turned into field values.
#include "ui/display_format.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(DisplayFormat, NumbersByPattern)
{
    const QString nb(QChar(0x00A0));
    struct Case {
        double value;
        const char* pattern;
        QString expected;
    };
    const Case cases[] = {
        {1234567.891, "#,#.00", "1" + nb + "234" + nb + "567,89"},
        {0.5, "#.00", ",50"},
        {0.5, "0.00", "0,50"},
        {1.005, "0.00", "1,01"},
        {2.675, "0.00", "2,68"},
        {-0.005, "0.00", "-0,01"},
        {-0.004, "0.00", "0,00"},
        {999.995, "#,#.00", "1" + nb + "000,00"},
        {92.5, "0.0000", "92,5000"},
        {1500, "#,#", "1" + nb + "500"},
        {0, "#,#", ""},
        {12.3, "0.##", "12,3"},
        {-1234.5, "#,##0.00", "-1" + nb + "234,50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::formatNumber(c.value, QString::fromLatin1(c.pattern)), c.expected)
            << c.value << " " << c.pattern;
}

TEST(DisplayFormat, ValuesWithoutPattern)
{
    EXPECT_EQ(ui::displayText(QVariant()), "");
    EXPECT_EQ(ui::displayText(100.5), "100,5");
    EXPECT_EQ(ui::displayText(2000.0), "2000");
    EXPECT_EQ(ui::displayText(qint64(15)), "15");
    EXPECT_EQ(ui::displayText(QDate(2026, 1, 5)), "05.01.2026");
    EXPECT_EQ(ui::displayText(QDate(2026, 1, 5), "dd.mm.yy"), "05.01.26");
}

TEST(DisplayFormat, TypedInput)
{
    const ui::CursorField number{"SUMZ", 'F', 20, 4};
    const ui::CursorField day{"D1", 'D', 8, 0};
    const ui::CursorField name{"NMPOL", 'C', 40, 0};
    EXPECT_EQ(ui::parseInput("1 234,5", number), 1234.5);
    EXPECT_EQ(ui::parseInput("1234.5", number), 1234.5);
    EXPECT_FALSE(ui::parseInput("  ", number).isValid());
    EXPECT_EQ(ui::parseInput("31.03.2026", day), QDate(2026, 3, 31));
    EXPECT_EQ(ui::parseInput(" ООО ", name), " ООО ");
    EXPECT_THROW(ui::parseInput("1,2,3", number), std::runtime_error);
    EXPECT_THROW(ui::parseInput("31.02.2026", day), std::runtime_error);
}

} // namespace

// Field values shown in widgets and grids, and typed text turned into field values.
#include "ui/display_format.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(DisplayFormat, ValuesWithoutPattern)
{
    EXPECT_EQ(ui::displayText(QVariant()), "");
    EXPECT_EQ(ui::displayText(100.5), "100,5");
    EXPECT_EQ(ui::displayText(2000.0), "2000");
    EXPECT_EQ(ui::displayText(qint64(15)), "15");
    EXPECT_EQ(ui::displayText(QDate(2026, 1, 5)), "05.01.2026");
    EXPECT_EQ(ui::displayText(QDate(2026, 1, 5), "dd.mm.yy"), "05.01.26");
    EXPECT_EQ(ui::displayText(1234567.891, "#,#.00"), "1\u00a0234\u00a0567,89");
    EXPECT_EQ(ui::displayText(qint64(1500), "#,#"), "1\u00a0500");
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

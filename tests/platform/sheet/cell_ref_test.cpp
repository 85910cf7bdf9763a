// A1 names of columns, cells and ranges, both ways, with the bounds of a sheet.
#include "platform/sheet/cell_ref.h"
#include "platform/sheet/error.h"

#include "platform/sheet/print_qstring.h"

#include <gtest/gtest.h>

using namespace sheet;

// Checks the conversions between column numbers and letters, and between addresses and their row
// and column numbers. Names are read in either letter case and written in capitals. Names off the
// sheet or with stray characters give an empty name, zero or an invalid reference, while a bad
// range throws an Error.
TEST(CellRef, ColumnNamesBothWays)
{
    // The pairs sit where a letter rolls over or the name grows: 702 (26 * 26 + 26) is ZZ and 703
    // is AAA.
    const struct { int n; const char* name; } cases[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(columnName(c.n), QString::fromLatin1(c.name)) << c.n;
        EXPECT_EQ(columnNumber(QString::fromLatin1(c.name).toLower()), c.n) << c.name;
    }
    EXPECT_EQ(columnName(0), QString());
    EXPECT_EQ(columnName(16385), QString());
    EXPECT_EQ(columnNumber(u"XFE"), 0);
    EXPECT_EQ(columnNumber(u"A1"), 0);
}

TEST(CellRef, ParsesCellsAndRanges)
{
    EXPECT_EQ(CellRef::parse(u"b12"), (CellRef{12, 2}));
    EXPECT_EQ(CellRef::parse(u"$E$9"), (CellRef{9, 5}));
    EXPECT_EQ((CellRef{9, 5}).name(true), QStringLiteral("$E$9"));
    // B1048577 is one row past the last, and the letter in "Б1" is Cyrillic.
    for (const char* bad : {"", "12", "B", "B0", "B01", "B1048577", "Б1", "B1x"})
        EXPECT_FALSE(CellRef::parse(QString::fromUtf8(bad)).isValid()) << bad;

    EXPECT_EQ(Range::parse(u"a6:h8"), Range(6, 1, 8, 8));
    // Corners given in reverse are put in order, so both spellings make the same range.
    EXPECT_EQ(Range::parse(u"H8:A6"), Range(6, 1, 8, 8));
    EXPECT_EQ(Range::parse(u"C3").name(), QStringLiteral("C3"));
    EXPECT_EQ(Range(6, 1, 8, 8).name(), QStringLiteral("A6:H8"));
    try {
        Range::parse(u"a6:");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неверный адрес ячеек \"a6:\""));
    }
}

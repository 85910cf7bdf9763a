// The in-memory workbook: values and read-back, styles, borders, merges, outline, moving rows, sheet names.
#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"

#include "platform/sheet/print_qstring.h"

#include "support/message_of.h"

#include <gtest/gtest.h>

using namespace sheet;

// Checks the in-memory workbook: cells are written through a sheet and read back as values,
// formulas, styles, merges and row or column properties. Rows and columns count from 1, and a cell
// is given by its numbers, row first, or by its A1 name. A new workbook already has a sheet 1,
// where the tests begin. Inserting or deleting rows reaches beyond the sheet itself, since
// formulas on other sheets that name it are rewritten too. A bad cell address or sheet name throws
// an Error.
TEST(Workbook, ValuesFormulasAndDatesReadBack)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.set(2, 2, QStringLiteral("Реестр\nвторая строка"));
    s.set(3, 2, 1234.5);
    s.set(u"C3"_qs, 0);
    s.setDate(4, 2, QDate(2024, 3, 15));
    // The last argument is the formula's result, supplied by the caller and read back through
    // value(). The text may come without the leading = and in small letters.
    s.setFormula(5, 2, QStringLiteral("b3-c3"), 1234.5);
    s.setFormulaR1C1(6, 2, QStringLiteral("=SUM(R[-3]C:R[-1]C)"), 46695.5);

    EXPECT_EQ(s.value(2, 2).text(), QStringLiteral("Реестр\nвторая строка"));
    EXPECT_EQ(s.value(u"b3"_qs).number(), 1234.5);
    EXPECT_TRUE(s.value(3, 3).isNumber());               // zero is a value
    EXPECT_TRUE(s.value(3, 4).isEmpty());                // never written
    // A date is kept as a day number, 45366 for 15 March 2024; setDate also gives the cell the
    // date format checked below.
    EXPECT_EQ(s.value(4, 2).number(), 45366);
    EXPECT_EQ(s.date(4, 2), QDate(2024, 3, 15));
    EXPECT_TRUE(s.style(4, 2).isDateFormat());
    EXPECT_EQ(s.formula(5, 2), QStringLiteral("=B3-C3"));
    EXPECT_EQ(s.value(5, 2).number(), 1234.5);
    EXPECT_EQ(s.formula(6, 2), QStringLiteral("=SUM(B3:B5)"));

    s.set(5, 2, QStringLiteral("текст"));                // a value replaces the formula
    EXPECT_TRUE(s.formula(5, 2).isEmpty());
    s.clear(2, 2);
    EXPECT_TRUE(s.value(2, 2).isEmpty());
    EXPECT_EQ(Value(1234.5).toString(), QStringLiteral("1234.5"));
    // The text keeps enough digits to give back the same double, so this sum is not shortened to
    // 0.3.
    EXPECT_EQ(Value(0.1 + 0.2).toString(), QStringLiteral("0.30000000000000004"));
}

TEST(Workbook, StylesEditAndReadBack)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // The number format is given in local form, with a space between thousands and a decimal
    // comma; the style holds the file's form, "#,##0.00".
    s.format(u"B2:D2"_qs, [](Style& st) { st.bold = true; st.numberFormat = QStringLiteral("# ##0,00"); });
    // 32768 is 0x008000, green alone. The edit touches C2 only, so B2 still has no font colour.
    s.format(Range(2, 3), [](Style& st) { st.fontColor = Color::fromBgr(32768); });
    EXPECT_TRUE(s.style(2, 2).bold);
    EXPECT_EQ(s.style(2, 2).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(s.style(2, 3).fontColor, Color::rgb(0, 128, 0));
    EXPECT_FALSE(s.style(2, 2).fontColor.isSet());
    EXPECT_EQ(s.find(2, 2)->style, s.find(2, 4)->style);   // equal styles share one record

    s.formatColumns(5, 6, [](Style& st) { st.numberFormat = QStringLiteral("# ##0,000"); });
    s.set(40, 6, 1.5);                                     // a new cell takes its column's format
    EXPECT_EQ(s.style(40, 6).numberFormat, QStringLiteral("#,##0.000"));
    // Row 41 has no cells, and row 40 has one in column 6 only, so this read and the next fall
    // back to the column's format.
    EXPECT_EQ(s.style(41, 5).numberFormat, QStringLiteral("#,##0.000"));
    EXPECT_EQ(s.style(40, 5).numberFormat, QStringLiteral("#,##0.000"));    // a gap left in row 40
}

TEST(Workbook, ColoursByRgbBgrAndPalette)
{
    // In a BGR number red is the lowest byte: 255 is pure red, and 16711680 (0xFF0000) is pure
    // blue.
    EXPECT_EQ(Color::fromBgr(255), Color::rgb(255, 0, 0));
    EXPECT_EQ(Color::fromBgr(16711680), Color::rgb(0, 0, 255));
    EXPECT_EQ(Color::fromBgr(16776960), Color::rgb(0, 255, 255));
    // 128 * 65536 + 128 * 256 + 0 = 8421376.
    EXPECT_EQ(Color::rgb(0, 128, 128).bgr(), 8421376);
    EXPECT_EQ(Color::palette(35), Color::rgb(0xCC, 0xFF, 0xCC));
    EXPECT_EQ(Color::palette(44), Color::rgb(0xFF, 0xCC, 0x00));
    // One past the 56 colours of the palette: the result is an unset colour, not an error.
    EXPECT_FALSE(Color::palette(57).isSet());
    // A comma is read by its place: in "0,0" it is the decimal mark and becomes a point, while in
    // "#,##0" it parts thousands and stays.
    const struct { const char* local; const char* file; } formats[] = {
        {"# ##0,00", "#,##0.00"}, {"# ##0,000", "#,##0.000"}, {"#,##0.00", "#,##0.00"}, {"@", "@"},
        {"0,0", "0.0"}, {"dd.mm.yyyy", "dd.mm.yyyy"}, {"#,##0", "#,##0"},
    };
    for (const auto& f : formats)
        EXPECT_EQ(fileNumberFormat(QString::fromUtf8(f.local)), QString::fromUtf8(f.file)) << f.local;
}

TEST(Workbook, BordersOfARange)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // The two calls add up: Outline sets the outer edges of A2:C4 and InsideVertical the lines
    // between its columns. The corner A2 so gets a thin left and top from the first and a medium
    // right from the second.
    s.setBorders(Range(2, 1, 4, 3), Sheet::Outline, BorderWeight::Thin);
    s.setBorders(Range(2, 1, 4, 3), Sheet::InsideVertical, BorderWeight::Medium);
    const Style& corner = s.style(2, 1);
    EXPECT_EQ(corner.left, BorderWeight::Thin);
    EXPECT_EQ(corner.top, BorderWeight::Thin);
    EXPECT_EQ(corner.bottom, BorderWeight::None);
    EXPECT_EQ(corner.right, BorderWeight::Medium);
    const Style& middle = s.style(3, 2);
    // A line between two columns is set on both cells that share it, as the right of one and the
    // left of the other.
    EXPECT_EQ(middle.left, BorderWeight::Medium);
    EXPECT_EQ(middle.right, BorderWeight::Medium);
    EXPECT_EQ(middle.top, BorderWeight::None);
    EXPECT_EQ(s.style(4, 3).bottom, BorderWeight::Thin);
    EXPECT_EQ(s.style(4, 3).right, BorderWeight::Thin);
}

TEST(Workbook, MergesOutlineAndLines)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.merge(Range::parse(u"A6:A8"));
    s.merge(Range::parse(u"C6:D6"));
    s.merge(Range::parse(u"A7:B9"));                 // overlaps the first: replaces it
    // A6:A8 shares two cells with A7:B9 and is dropped whole, leaving A6 unmerged; C6:D6 shares
    // none and stays.
    EXPECT_EQ(s.merges(), (std::vector<Range>{Range(6, 3, 6, 4), Range(7, 1, 9, 2)}));

    // Each call raises its rows by one level: row 8 is in one group, row 9 in both, row 13 in
    // neither.
    s.groupRows(8, 12);
    s.groupRows(9, 10);                              // nested
    EXPECT_EQ(s.rowProps(8).outlineLevel, 1);
    EXPECT_EQ(s.rowProps(9).outlineLevel, 2);
    EXPECT_EQ(s.rowProps(13).outlineLevel, 0);
    s.groupColumns(8, 10);
    EXPECT_EQ(s.columnProps(9).outlineLevel, 1);
    s.setColumnWidth(2, 17);
    s.setColumnHidden(2, true);
    EXPECT_EQ(s.columnProps(2).size, 17);
    EXPECT_TRUE(s.columnProps(2).hidden);
    s.setColumnWidth(5, 0);                          // width 0 hides, as in the spreadsheet
    EXPECT_TRUE(s.columnProps(5).hidden);
}

TEST(Workbook, InsertedAndDeletedRowsMoveEverything)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    Sheet& other = wb.addSheet(QStringLiteral("Итоги"));
    // Each cell holds its own row number, so a value read later tells which row it came from.
    for (int r = 1; r <= 10; ++r)
        s.set(r, 1, r);
    s.setFormula(11, 1, QStringLiteral("=SUM(A1:A10)"), 55);
    s.setFormula(12, 2, QStringLiteral("=A5*2"), 10);
    // Only the first reference names Лист1 and follows its rows; the bare A6 means this sheet's
    // own cell and stays.
    other.setFormula(1, 1, QStringLiteral("=Лист1!A6+A6"), 6);
    s.merge(Range::parse(u"B6:C7"));
    s.setComment(6, 2, QStringLiteral("пояснение"));
    s.setRowHeight(6, 30);

    // Rows from 5 on move down by two: the value 5 lands in row 7 and the sum in row 13. Its range
    // spans the insertion, so it grows to A1:A12.
    s.insertRows(5, 2);
    EXPECT_TRUE(s.value(5, 1).isEmpty());
    EXPECT_EQ(s.value(7, 1).number(), 5);
    EXPECT_EQ(s.formula(13, 1), QStringLiteral("=SUM(A1:A12)"));
    EXPECT_EQ(s.formula(14, 2), QStringLiteral("=A7*2"));
    EXPECT_EQ(other.formula(1, 1), QStringLiteral("=Лист1!A8+A6"));
    EXPECT_EQ(s.merges(), (std::vector<Range>{Range::parse(u"B8:C9")}));
    EXPECT_EQ(s.comment(8, 2), QStringLiteral("пояснение"));
    EXPECT_EQ(s.rowProps(8).size, 30);

    // The cell that B14 refers to, A7, goes with these rows, which leaves #REF! in the formula.
    // The sum's range only loses two inner rows and shrinks back to A1:A10.
    s.deleteRows(7, 2);                              // the rows holding 5 and 6
    EXPECT_EQ(s.value(7, 1).number(), 7);
    EXPECT_EQ(s.formula(11, 1), QStringLiteral("=SUM(A1:A10)"));
    EXPECT_EQ(s.formula(12, 2), QStringLiteral("=#REF!*2"));
    EXPECT_EQ(other.formula(1, 1), QStringLiteral("=#REF!+A6"));
    // Of B8:C9 only row 9 is left, and it moves up to row 7.
    EXPECT_EQ(s.merges(), (std::vector<Range>{Range::parse(u"B7:C7")}));   // lost its first row
    // The comment and the height of 30 belonged to the deleted row 8; the row that takes over its
    // number inherits neither.
    EXPECT_TRUE(s.comment(8, 2).isEmpty());
    EXPECT_EQ(s.rowProps(8).size, 0);
}

TEST(Workbook, MergePartlyDeletedShrinks)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.merge(Range::parse(u"A5:B10"));
    // Rows 7 and 8 lie inside the six merged rows, so four remain, 5 to 8.
    s.deleteRows(7, 2);
    EXPECT_EQ(s.merges(), (std::vector<Range>{Range::parse(u"A5:B8")}));
}

TEST(Workbook, SheetsByNumberAndName)
{
    Workbook wb;
    EXPECT_EQ(wb.sheet(1).name(), QStringLiteral("Лист1"));
    EXPECT_EQ(wb.addSheet().name(), QStringLiteral("Лист2"));
    wb.sheet(2).rename(QStringLiteral("ДДС"));
    // Addresses are compared: lookup by name ignores letter case and gives the very same sheet,
    // not a copy.
    EXPECT_EQ(&wb.sheet(QStringLiteral("ддс")), &wb.sheet(2));
    // The calls run in this order on one workbook. A refused rename must leave the old name in
    // place, since the message for cell (0, 1) still says "Лист1". The name of 32 letters is one
    // over the limit of 31.
    const struct { std::function<void()> f; const char* message; } refusals[] = {
        {[&] { wb.sheet(3); }, "В книге нет листа 3"},
        {[&] { wb.sheet(QStringLiteral("Нет")); }, "В книге нет листа \"Нет\""},
        {[&] { wb.sheet(1).rename(QStringLiteral("ддс")); }, "Лист \"ддс\" уже есть в книге"},
        {[&] { wb.sheet(1).rename(QStringLiteral("a/b")); }, "Недопустимое имя листа \"a/b\""},
        {[&] { wb.sheet(1).rename(QString(32, u'x')); }, "Недопустимое имя листа \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\""},
        {[&] { wb.sheet(1).set(0, 1, 1); }, "Неверный адрес ячейки (0, 1) на листе \"Лист1\""},
        {[&] { Workbook::openTemplate(QStringLiteral("/nowhere/rstz.xls")); }, "Не найден шаблон /nowhere/rstz.xlsx"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(testsupport::messageOf<Error>(r.f), QString::fromUtf8(r.message));
    // An .xls ending is replaced whatever its case, and a path that already ends in .xlsx comes
    // back unchanged.
    EXPECT_EQ(xlsxPath(QStringLiteral("/q/rstztmp.XLS")), QStringLiteral("/q/rstztmp.xlsx"));
    EXPECT_EQ(xlsxPath(QStringLiteral("/q/plan.xlsx")), QStringLiteral("/q/plan.xlsx"));
}

// Users' workbooks for import: .xlsx and legacy .xls give the same texts, numbers, dates and empty cells.
#include "platform/sheet/cell_ref.h"
#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/zip_package.h"
#include "support/message_of.h"
#include "support/temp_home.h"

#include "platform/sheet/print_qstring.h"

#include <QFile>
#include <cmath>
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

// The records of a legacy workbook beyond the plain ones: strings continued in another record as UTF-16, rich and
// extended strings, RK and MULRK numbers, formula results, true/false, dates counted from 1900 or 1904, a chart
// sheet (no cells, not read), the workbook's stream in the file's own sectors or in its mini stream.
TEST(ReadXls, RecordsOfExcel97)
{
    for (const char* name : {"biff8.xls", "biff8_1904.xls"}) {
        SCOPED_TRACE(name);
        Workbook wb = Workbook::open(testsupport::fixturePath(QStringLiteral("sheet/") + QString::fromLatin1(name)));
        ASSERT_EQ(wb.sheetCount(), 2);
        EXPECT_EQ(wb.sheet(2).name(), QStringLiteral("Второй"));
        EXPECT_EQ(wb.sheet(2).value(u"B2"_qs).number(), 42);
        const Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), QStringLiteral("Данные"));
        const struct { const char* cell; Value value; } cases[] = {
            {"A1", u"Текст"}, {"B1", u"Сумма"}, {"C1", u"Latin then Кириллица"}, {"D1", u"Rich"}, {"E1", u"Ext"},
            {"B2", 1234.5}, {"B3", -7}, {"B4", 123.45}, {"B5", 1}, {"C5", 2}, {"A6", u"две\nстроки"},
            {"B7", 2.5}, {"B8", u"итог"}, {"B9", Value::boolean(true)}, {"B10", Value::boolean(false)},
            {"B11", Value()}, {"B12", 45366}, {"B13", 45366}, {"B14", 0.5}, {"B15", 45366.25}, {"B16", 99.5},
        };
        for (const auto& c : cases)
            EXPECT_EQ(s.value(QString::fromLatin1(c.cell)), c.value) << c.cell;
        EXPECT_EQ(s.date(12, 2), QDate(2024, 3, 15));
        for (const char* cell : {"B12", "B13", "B14", "B15"})
            EXPECT_TRUE(s.style(CellRef::parse(QString::fromLatin1(cell)).row, 2).isDateFormat()) << cell;
        EXPECT_FALSE(s.style(16, 2).isDateFormat());   // a money format with "р." and [Red] is no date
    }
}

// A number read from a file may be any double: only one within the calendar is a date.
TEST(ReadXls, HugeNumbersAreNoDates)
{
    Workbook wb;
    Sheet& s = wb.addSheet();
    for (const double n : {-1.29187e308, 1e300, std::nan("")}) {
        s.set(1, 1, n);
        EXPECT_FALSE(s.date(1, 1).isValid()) << n;
    }
    s.set(1, 1, 45366.0);
    EXPECT_EQ(s.date(1, 1), QDate(2024, 3, 15));
}

TEST(ReadXls, PasswordAndDamageAreRefused)
{
    testsupport::TempHome home;
    const QString encrypted = testsupport::fixturePath(QStringLiteral("sheet/encrypted.xls"));
    EXPECT_EQ(testsupport::messageOf<Error>([&] { Workbook::open(encrypted); }),
              QStringLiteral("Файл %1 защищен паролем: сохраните книгу без пароля и повторите").arg(encrypted));
    QFile good(testsupport::fixturePath(QStringLiteral("sheet/biff8.xls")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // Cut anywhere, or with a sector number pointing outside the file, the workbook is refused, never read past.
    const QString cut = home.file(QStringLiteral("cut.xls"));
    for (qsizetype size : {600, 1100, 2000, 5000, 8000}) {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(size));
        f.close();
        EXPECT_EQ(testsupport::messageOf<Error>([&] { Workbook::open(cut); }),
                  QStringLiteral("Файл %1 поврежден или не является книгой EXCEL").arg(cut))
            << size;
    }
    QByteArray wild = bytes;
    wild[48] = char(0x7F);   // the directory's first sector
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(wild);
    f.close();
    EXPECT_EQ(testsupport::messageOf<Error>([&] { Workbook::open(cut); }),
              QStringLiteral("Файл %1 поврежден или не является книгой EXCEL").arg(cut));
}

// Forms other programs write that ours never does: shared formulas, inline strings, booleans, errors, cells
// without a reference, a workbook without styles or strings.
TEST(ReadXlsx, FormsOfOtherPrograms)
{
    testsupport::TempHome home;
    const QString file = home.file(QStringLiteral("other.xlsx"));
    const auto part = [](const char* name, const char* xml) { return Part{QString::fromLatin1(name), QByteArray(xml)}; };
    writeZip(file, {
        part("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"),
        part("_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"a\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"/x/book.xml\"/></Relationships>"),
        part("x/book.xml",
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"Выписка\" sheetId=\"1\" r:id=\"s\"/></sheets></workbook>"),
        part("x/_rels/book.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"s/one.xml\"/></Relationships>"),
        part("x/s/one.xml",
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
             "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>2</v></c></row>"
             "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
             "<row><c t=\"inlineStr\"><is><t>ООО _x000D_Ромашка</t></is></c><c><f t=\"shared\" si=\"0\"/><v>0</v></c>"
             "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#DIV/0!</v></c><c t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>"
             "</sheetData></worksheet>"),
    });
    Workbook wb = Workbook::open(file);
    const Sheet& s = wb.sheet(QStringLiteral("выписка"));
    EXPECT_EQ(s.formula(2, 2), QStringLiteral("=A2*2"));
    EXPECT_EQ(s.formula(3, 2), QStringLiteral("=A3*2"));
    EXPECT_EQ(s.value(2, 2).number(), 4);
    EXPECT_EQ(s.value(3, 1).text(), QStringLiteral("ООО \rРомашка"));
    EXPECT_EQ(s.value(3, 3), Value::boolean(true));
    EXPECT_EQ(s.value(3, 4), Value::error(QStringLiteral("#DIV/0!")));
    EXPECT_EQ(s.value(3, 5).text(), QStringLiteral("ab"));
    EXPECT_EQ(s.formula(3, 5), QStringLiteral("=\"a\"&\"b\""));

    // Saved again, the sheet gets our own strings and styles parts.
    wb.sheet(1).set(4, 1, QStringLiteral("новое"));
    wb.sheet(1).format(Range(4, 1), [](Style& st) { st.bold = true; });
    wb.save(file);
    Workbook back = Workbook::open(file);
    EXPECT_EQ(back.sheet(1).value(4, 1).text(), QStringLiteral("новое"));
    EXPECT_TRUE(back.sheet(1).style(4, 1).bold);
    EXPECT_EQ(back.sheet(1).formula(3, 2), QStringLiteral("=A3*2"));
}

// .xlsx files: everything the model holds survives our reader and openpyxl; a template keeps what we do not
// touch byte for byte; damaged input and unwritable output are clear errors.
#include "openpyxl.h"

#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/workbook_data.h"
#include "platform/sheet/zip_package.h"
#include "support/temp_home.h"

#include <QJsonObject>
#include "platform/sheet/print_qstring.h"

#include "support/message_of.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace {

// A report-like sheet using every feature of the model.
Workbook fullWorkbook()
{
    // The two EveryFeature tests save this book and compare it cell by cell, so a value changed
    // here needs the same change in both. Rows and columns count from 1 and the row comes first:
    // (10, 6) is F10.
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.rename(QStringLiteral("Реестр"));
    // The line break, angle brackets, ampersand, quotes and Cyrillic letters all need care in XML;
    // a missed escape would spoil the text or the whole part.
    s.set(2, 2, QStringLiteral("Реестр платежных поручений\nот 15.03.2024 <№ 5> & \"ко\""));
    s.format(Range(2, 2), [](Style& st) {
        st.bold = true;
        st.fontSize = 14;
        st.wrap = true;
        // 16776960 is 0xFFFF00. Read as blue, green, red it has blue 255, green 255 and red 0,
        // which is the cyan the tests expect as rgb(0, 255, 255) and "00FFFF".
        st.fill = Color::fromBgr(16776960);
    });
    s.merge(Range::parse(u"B2:H2"));
    // A7:A9 get 1, 2, 3 and F7:F9 get 7001.75, 8002 and 9002.25. Those add up to 24006, the result
    // given to the SUM formula below.
    for (int r = 7; r <= 9; ++r) {
        s.set(r, 1, r - 6);
        s.set(r, 6, 1000.25 * r);
    }
    // The format goes in with a space for thousands and a comma for decimals; both readers must
    // get it back as "#,##0.00".
    s.format(u"F7:G10"_qs, [](Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
    // The offsets count from F10: three rows up to one row up in the same column is F7:F9. The
    // last argument is the result kept with the formula, and the tests read it as the cell's
    // value.
    s.setFormulaR1C1(10, 6, QStringLiteral("=SUM(R[-3]C:R[-1]C)"), 24006);
    // The lower-case reference must reach openpyxl as F10. 48012 is 24006 * 2.
    s.setFormula(10, 7, QStringLiteral("=f10*2"), 48012);
    // A formula's stored result can be text too; it must come back as the value of H10.
    s.setFormula(10, 8, QStringLiteral("=IF(F10>0,\"есть\",\"нет\")"), QStringLiteral("есть"));
    s.set(10, 5, QStringLiteral("ИТОГО "));
    s.format(Range(10, 5), [](Style& st) { st.italic = true; st.fontColor = Color::fromBgr(255); st.horizontal = HAlign::Right; });
    s.format(Range(9, 1), [](Style& st) { st.fill = Color::palette(35); });
    // The outline goes on first, then the thin lines between the rows leave it in place: A7 ends
    // up with medium left and top edges and a thin bottom one.
    s.setBorders(Range(7, 1, 10, 8), Sheet::Outline, BorderWeight::Medium);
    s.setBorders(Range(7, 1, 10, 8), Sheet::InsideHorizontal, BorderWeight::Thin);
    s.setDate(3, 2, QDate(2024, 3, 15));
    s.setColumnWidth(2, 17);
    s.setColumnWidth(4, 40);
    s.setColumnHidden(3, true);
    s.setRowHidden(12, true);
    s.setRowHeight(2, 31.5);
    s.groupRows(7, 9);
    // This lies inside the group 7 to 9, so the levels add up: row 7 is at level 1, rows 8 and 9
    // are at level 2.
    s.groupRows(8, 9);
    s.groupColumns(6, 7);
    s.setComment(7, 1, QStringLiteral("КОД 0042"));
    // A zero has to come back as a number and not as an empty cell, even in the hidden row 12.
    s.set(12, 1, 0);
    Sheet& t = wb.addSheet(QStringLiteral("Второй"));
    t.set(1, 1, QStringLiteral("Реестр платежных поручений\nот 15.03.2024 <№ 5> & \"ко\""));   // shared string
    // The reference crosses to the first sheet through its quoted Cyrillic name; 24007 is F10's
    // 24006 plus 1.
    t.setFormula(1, 2, QStringLiteral("='Реестр'!F10+1"), 24007);
    t.setComment(1, 1, QStringLiteral("на втором листе"));
    return wb;
}

// Sheets count from 0 here but from 1 in Workbook::sheet. A sheet or cell absent from the dump
// gives an empty object, whose fields read as "", false or 0, so a check that expects such a value
// needs a different default, as the one for A12 has.
QJsonObject cellOf(const QJsonArray& dump, int sheet, const char* a1)
{
    return dump[sheet].toObject()["cells"].toObject()[QString::fromLatin1(a1)].toObject();
}

// Reads the whole package on each call. A name it lacks gives a marker instead of an error, so a
// part lost in saving shows up as a mismatch with the source's bytes.
QByteArray partOf(const QString& file, const QString& name)
{
    for (const Part& p : readZip(file, QStringLiteral("bad")))
        if (p.name == name)
            return p.bytes;
    return "(missing)";
}

} // namespace

TEST(Xlsx, EveryFeatureReadBackByUs)
{
    testsupport::TempHome home;
    const QString file = home.file(QStringLiteral("full.xlsx"));
    Workbook written = fullWorkbook();
    written.save(home.file(QStringLiteral("full.xls")));      // the name a report gives keeps its base name
    // save() was given full.xls, so path() has to report the .xlsx name really written; the book
    // is reopened under that name next.
    EXPECT_EQ(written.path(), file);

    // A second Workbook is used so that the checks see what the file carried, not what was still
    // in memory.
    Workbook wb = Workbook::open(file);
    // The checks below go to both sheets, so a wrong count ends the test here.
    ASSERT_EQ(wb.sheetCount(), 2);
    const Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Реестр"));
    EXPECT_EQ(s.value(2, 2).text(), QStringLiteral("Реестр платежных поручений\nот 15.03.2024 <№ 5> & \"ко\""));
    EXPECT_TRUE(s.style(2, 2).bold);
    EXPECT_EQ(s.style(2, 2).fontSize, 14);
    EXPECT_TRUE(s.style(2, 2).wrap);
    EXPECT_EQ(s.style(2, 2).fill, Color::rgb(0, 255, 255));
    // The formula was set with relative R1C1 offsets and is read back with A1 references.
    EXPECT_EQ(s.formula(10, 6), QStringLiteral("=SUM(F7:F9)"));
    EXPECT_EQ(s.value(10, 6).number(), 24006);
    EXPECT_EQ(s.value(10, 8).text(), QStringLiteral("есть"));
    EXPECT_EQ(s.style(10, 6).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(s.style(10, 5).fontColor.bgr(), 255);
    EXPECT_EQ(s.style(10, 5).horizontal, HAlign::Right);
    EXPECT_EQ(s.style(9, 1).fill, Color::palette(35));
    EXPECT_EQ(s.style(7, 1).left, BorderWeight::Medium);
    // The inside line between rows 7 and 8 is seen from row 7 as its bottom edge.
    EXPECT_EQ(s.style(7, 1).bottom, BorderWeight::Thin);
    EXPECT_EQ(s.date(3, 2), QDate(2024, 3, 15));
    EXPECT_EQ(s.merges(), (std::vector<Range>{Range::parse(u"B2:H2")}));
    EXPECT_EQ(s.columnProps(2).size, 17);
    EXPECT_TRUE(s.columnProps(3).hidden);
    EXPECT_TRUE(s.rowProps(12).hidden);
    EXPECT_EQ(s.rowProps(2).size, 31.5);
    EXPECT_EQ(s.rowProps(8).outlineLevel, 2);
    EXPECT_EQ(s.columnProps(7).outlineLevel, 1);
    EXPECT_EQ(s.comment(7, 1), QStringLiteral("КОД 0042"));
    EXPECT_TRUE(s.value(12, 1).isNumber());
    // B12 was not set, while its neighbour A12 holds 0: the two must stay distinct.
    EXPECT_TRUE(s.value(12, 2).isEmpty());
    EXPECT_EQ(wb.sheet(2).formula(1, 2), QStringLiteral("='Реестр'!F10+1"));
}

TEST(Xlsx, EveryFeatureReadByOpenpyxl)
{
    testsupport::TempHome home;
    const QString file = home.file(QStringLiteral("full.xlsx"));
    fullWorkbook().save(file);
    QString error;
    const QJsonArray d = openpyxlDump(file, &error);
    // The dump's error text is printed with a wrong size, and the test stops before the sheets are
    // used.
    ASSERT_EQ(d.size(), 2) << error.toStdString();
    const QJsonObject s = d[0].toObject();
    EXPECT_EQ(s["name"].toString(), QStringLiteral("Реестр"));
    EXPECT_EQ(cellOf(d, 0, "B2")["v"].toString(), QStringLiteral("Реестр платежных поручений\nот 15.03.2024 <№ 5> & \"ко\""));
    EXPECT_TRUE(cellOf(d, 0, "B2")["bold"].toBool());
    EXPECT_EQ(cellOf(d, 0, "B2")["size"].toDouble(), 14);
    EXPECT_EQ(cellOf(d, 0, "B2")["fill"].toString(), QStringLiteral("00FFFF"));
    EXPECT_EQ(cellOf(d, 0, "F10")["f"].toString(), QStringLiteral("=SUM(F7:F9)"));
    EXPECT_EQ(cellOf(d, 0, "F10")["v"].toDouble(), 24006);
    EXPECT_EQ(cellOf(d, 0, "F10")["fmt"].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cellOf(d, 0, "G10")["f"].toString(), QStringLiteral("=F10*2"));
    EXPECT_EQ(cellOf(d, 0, "H10")["v"].toString(), QStringLiteral("есть"));
    // 255 in blue, green, red order is red alone, so in RGB order it reads FF0000.
    EXPECT_EQ(cellOf(d, 0, "E10")["color"].toString(), QStringLiteral("FF0000"));
    EXPECT_EQ(cellOf(d, 0, "E10")["h"].toString(), QStringLiteral("right"));
    // The cell was filled with palette entry 35; openpyxl's dump shows it as a plain RGB colour.
    EXPECT_EQ(cellOf(d, 0, "A9")["fill"].toString(), QStringLiteral("CCFFCC"));
    // The empty entry is the right edge: only the outline and the horizontal inside lines were
    // drawn, none between columns.
    EXPECT_EQ(cellOf(d, 0, "A7")["border"].toArray(),
              (QJsonArray{QStringLiteral("medium"), QJsonValue(), QStringLiteral("medium"), QStringLiteral("thin")}));
    // The time part shows that openpyxl took the cell for a date and not for a bare number; a date
    // without a time reads as midnight.
    EXPECT_EQ(cellOf(d, 0, "B3")["v"].toString(), QStringLiteral("2024-03-15T00:00:00"));
    EXPECT_EQ(cellOf(d, 0, "A7")["comment"].toString(), QStringLiteral("КОД 0042"));
    // With the default of -1 a missing A12 fails here; the usual default of 0 would pass for the
    // expected value.
    EXPECT_EQ(cellOf(d, 0, "A12")["v"].toDouble(-1), 0);
    EXPECT_EQ(s["merges"].toArray(), QJsonArray{QStringLiteral("B2:H2")});
    EXPECT_EQ(s["widths"].toObject()["B"].toDouble(), 17);
    EXPECT_EQ(s["widths"].toObject()["D"].toDouble(), 40);
    EXPECT_EQ(s["hiddenColumns"].toArray(), QJsonArray{QStringLiteral("C")});
    EXPECT_EQ(s["hiddenRows"].toArray(), QJsonArray{12});
    EXPECT_EQ(s["heights"].toObject()["2"].toDouble(), 31.5);
    // The whole object is compared, so a level on a row outside the groups fails too.
    EXPECT_EQ(s["rowLevels"].toObject(),
              (QJsonObject{{"7", 1}, {"8", 2}, {"9", 2}}));
    EXPECT_EQ(s["columnLevels"].toObject()["F"].toInt(), 1);
    EXPECT_EQ(cellOf(d, 1, "B1")["f"].toString(), QStringLiteral("='Реестр'!F10+1"));
    EXPECT_EQ(cellOf(d, 1, "A1")["comment"].toString(), QStringLiteral("на втором листе"));
}

TEST(Xlsx, TemplateKeepsWhatWeDoNotTouch)
{
    testsupport::TempHome home;
    const QString source = testsupport::fixturePath(QStringLiteral("sheet/template.xlsx"));
    const QString file = home.file(QStringLiteral("rstztmp.xlsx"));
    Workbook wb = Workbook::openTemplate(source.chopped(1));     // the report names it "template.xls"
    Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.value(2, 2).text(), QStringLiteral("Заголовок шаблона"));
    s.set(7, 1, 1);
    s.set(7, 2, QStringLiteral("новая строка"));
    s.format(Range(7, 2), [](Style& st) { st.bold = true; });
    s.format(Range(2, 2), [](Style& st) { st.italic = true; });    // a template cell restyled
    wb.save(file);

    // workbook.xml can stay the same because this test neither adds nor renames a sheet. The first
    // sheet's own part is not in the list, since the edits above change it.
    for (const char* part : {"xl/worksheets/sheet2.xml", "xl/theme/theme1.xml", "docProps/core.xml",
                             "docProps/app.xml", "xl/workbook.xml", "_rels/.rels"})
        EXPECT_EQ(partOf(file, QString::fromLatin1(part)), partOf(source, QString::fromLatin1(part))) << part;

    QString error;
    const QJsonArray d = openpyxlDump(file, &error);
    ASSERT_EQ(d.size(), 2) << error.toStdString();
    // The test set only italic on B2. Bold, size, font colour and fill come from the template, so
    // format() has to add to the style the cell has and not start from a default one.
    const QJsonObject b2 = cellOf(d, 0, "B2");
    EXPECT_EQ(b2["v"].toString(), QStringLiteral("Заголовок шаблона"));
    EXPECT_TRUE(b2["bold"].toBool());
    EXPECT_TRUE(b2["italic"].toBool());
    EXPECT_EQ(b2["size"].toDouble(), 14);
    EXPECT_EQ(b2["color"].toString(), QStringLiteral("0000FF"));
    EXPECT_EQ(b2["fill"].toString(), QStringLiteral("FFFF99"));
    EXPECT_EQ(cellOf(d, 0, "B6")["h"].toString(), QStringLiteral("center"));
    EXPECT_EQ(cellOf(d, 0, "A6")["comment"].toString(), QStringLiteral("подсказка шаблона"));
    EXPECT_EQ(cellOf(d, 0, "B7")["v"].toString(), QStringLiteral("новая строка"));
    EXPECT_TRUE(cellOf(d, 0, "B7")["bold"].toBool());
    const QJsonObject first = d[0].toObject();
    EXPECT_EQ(first["merges"].toArray(), QJsonArray{QStringLiteral("B2:H2")});
    EXPECT_EQ(first["widths"].toObject()["B"].toDouble(), 30);
    EXPECT_EQ(first["widths"].toObject()["D"].toDouble(), 12.5);
    EXPECT_EQ(cellOf(d, 1, "A3")["f"].toString(), QStringLiteral("=A2*2"));
}

TEST(Xlsx, TemplateSheetsRenamedAndAdded)
{
    testsupport::TempHome home;
    const QString source = testsupport::fixturePath(QStringLiteral("sheet/template.xlsx"));
    const QString file = home.file(QStringLiteral("bsv.xlsx"));
    Workbook wb = Workbook::open(source);
    // This must come before the rename: the formula names the sheet Реестр, and rename() then has
    // to rewrite the reference. It is expected back as ='ДДС'!B2, in quotes.
    wb.sheet(2).setFormula(5, 1, QStringLiteral("=Реестр!B2"), QStringLiteral("Заголовок шаблона"));
    wb.sheet(1).rename(QStringLiteral("ДДС"));
    wb.addSheet(QStringLiteral("Новый")).set(1, 1, 5);
    wb.save(file);

    QString error;
    const QJsonArray d = openpyxlDump(file, &error);
    ASSERT_EQ(d.size(), 3) << error.toStdString();
    EXPECT_EQ(d[0].toObject()["name"].toString(), QStringLiteral("ДДС"));
    EXPECT_EQ(d[1].toObject()["name"].toString(), QStringLiteral("Справка"));
    EXPECT_EQ(d[2].toObject()["name"].toString(), QStringLiteral("Новый"));
    // An .xlsx file keeps the repeated title rows in a defined name that contains the sheet's
    // name, so they survive only if the rename reaches that name as well.
    EXPECT_EQ(d[0].toObject()["printTitles"].toString(), QStringLiteral("1:6"));
    EXPECT_EQ(cellOf(d, 1, "A5")["f"].toString(), QStringLiteral("='ДДС'!B2"));
    EXPECT_EQ(cellOf(d, 1, "A2")["v"].toDouble(), 3.25);
    EXPECT_EQ(cellOf(d, 2, "A1")["v"].toDouble(), 5);
    EXPECT_EQ(partOf(file, QStringLiteral("xl/theme/theme1.xml")), partOf(source, QStringLiteral("xl/theme/theme1.xml")));
}

TEST(Xlsx, UnchangedTemplateSavedPartForPart)
{
    testsupport::TempHome home;
    const QString source = testsupport::fixturePath(QStringLiteral("sheet/template.xlsx"));
    const QString file = home.file(QStringLiteral("copy.xlsx"));
    // Nothing is edited between opening and saving, so any difference found below was made by the
    // save itself.
    Workbook::open(source).save(file);
    const std::vector<Part> a = readZip(source, {}), b = readZip(file, {});
    // The loop uses one index for both lists, so their sizes must agree first. Comparing by
    // position also checks the order of the parts.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].bytes, b[i].bytes) << a[i].name.toStdString();
    }
}

TEST(Xlsx, DamagedInputIsAClearError)
{
    testsupport::TempHome home;
    // The local QFile closes when the lambda returns, so the bytes are on disk before a case opens
    // the path.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(home.file(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QFile good(testsupport::fixturePath(QStringLiteral("sheet/values.xlsx")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QString text = write("text.xlsx", "Номер;Сумма\r\n1;2\r\n");
    // A ZIP keeps its directory at the end, so the first half still begins like a package but can
    // no longer be listed.
    const QString truncated = write("cut.xlsx", bytes.left(bytes.size() / 2));
    const QString zipOfNothing = home.file(QStringLiteral("other.xlsx"));
    // A sound ZIP without a workbook inside gets the same message as the cut one.
    writeZip(zipOfNothing, {Part{QStringLiteral("readme.txt"), "hello"}});
    // The header bytes are followed only by zeros. Unlike the plain text file, this one must be
    // reported as damaged and not just as no workbook.
    const QString notXls = write("fake.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));

    // Three outcomes are told apart: content that is no workbook at all, a container that yields
    // no book, and a file that cannot be opened. Each message names the full path.
    const struct { QString path; QString message; } cases[] = {
        {text, QStringLiteral("Файл %1 не является книгой EXCEL").arg(text)},
        {truncated, QStringLiteral("Файл %1 поврежден или не является книгой EXCEL").arg(truncated)},
        {zipOfNothing, QStringLiteral("Файл %1 поврежден или не является книгой EXCEL").arg(zipOfNothing)},
        {notXls, QStringLiteral("Файл %1 поврежден или не является книгой EXCEL").arg(notXls)},
        {home.file(QStringLiteral("none.xlsx")), QStringLiteral("Не удается открыть файл %1").arg(home.file(QStringLiteral("none.xlsx")))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::messageOf<Error>([&] { Workbook::open(c.path); }), c.message);
    // This book opens well, so the error can only come from looking up a sheet by a name it lacks.
    Workbook wb = Workbook::open(testsupport::fixturePath(QStringLiteral("sheet/values.xlsx")));
    EXPECT_EQ(testsupport::messageOf<Error>([&] { wb.sheet(QStringLiteral("Третий")); }), QStringLiteral("В книге нет листа \"Третий\""));
}

TEST(Xlsx, SaveRefusedWhenFileIsOpenOrReadOnly)
{
    testsupport::TempHome home;
    const QString locked = home.file(QStringLiteral("rgalt.xlsx"));
    const QString readOnly = home.file(QStringLiteral("limit.xlsx"));
    // Both targets start with known content, which the end of the test uses to see whether a
    // refused save touched them.
    for (const QString& f : {locked, readOnly}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // LibreOffice puts a file with such a name beside a document it has open. Opening for writing
    // creates it and the temporary QFile closes at once, so its presence alone must stop the save.
    QFile(home.file(QStringLiteral(".~lock.rgalt.xlsx#"))).open(QIODevice::WriteOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    Workbook wb;
    EXPECT_EQ(testsupport::messageOf<Error>([&] { wb.save(locked); }),
              QStringLiteral("Файл %1 открыт в другой программе. Закройте его и повторите").arg(locked));
    EXPECT_EQ(testsupport::messageOf<Error>([&] { wb.save(readOnly); }), QStringLiteral("Файл %1 доступен только для чтения").arg(readOnly));
    // The folder does not exist. Only the start of the message is compared; what follows the path
    // is left open.
    const QString noFolder = home.file(QStringLiteral("нет/отчет.xlsx"));
    EXPECT_TRUE(testsupport::messageOf<Error>([&] { wb.save(noFolder); }).startsWith(QStringLiteral("Не удается записать файл %1").arg(noFolder)));
    // The refusal has to come before the target is truncated or replaced, so both files must still
    // read "old".
    for (const QString& f : {locked, readOnly}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old");
    }
}

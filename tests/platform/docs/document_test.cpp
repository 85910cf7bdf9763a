// .docx placeholders (split over runs, escaped, multi-line, removed), table cells, untouched parts, bad input.
#include "platform/docs/document.h"
#include "platform/sheet/zip_package.h"
#include "support/temp_home.h"

#include "platform/sheet/print_qstring.h"

#include "support/message_of.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

using docs::Document;

namespace {

QString fixture()
{
    return testsupport::fixturePath(QStringLiteral("docs/zin.docx"));
}

// Reads the whole zip anew on each call and looks the part up by its exact name. An absent part
// comes back as "(missing)", so a failed comparison shows that text instead of an empty value.
QByteArray partOf(const QString& file, const char* name)
{
    for (const sheet::Part& p : sheet::readZip(file, QStringLiteral("bad")))
        if (p.name == QLatin1String(name))
            return p.bytes;
    return "(missing)";
}

// Paragraph texts of a part as a reader sees them: w:t text, w:br as "\n".
QStringList paragraphs(const QString& file, const char* part)
{
    const QByteArray xml = partOf(file, part);
    pugi::xml_document doc;
    // By default pugixml drops text nodes made of whitespace alone. parse_ws_pcdata keeps them, so
    // a run holding just a space between two words still counts in the paragraph's text.
    EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata));
    QStringList out;
    // Paragraphs inside tables are left out and are checked through cell() instead. A paragraph
    // without text still adds an empty string, so the list shows when a paragraph is lost or
    // added.
    for (const pugi::xpath_node& p : doc.select_nodes("//w:p[not(ancestor::w:tbl)]")) {
        QString text;
        pugi::xpath_node_set nodes = p.node().select_nodes(".//w:t | .//w:br");
        // A node set from select_nodes has no promised order. Without the sort into document order
        // a line break could land before or after the wrong piece of text.
        nodes.sort();
        for (const pugi::xpath_node& n : nodes)
            text += std::strcmp(n.node().name(), "w:br") == 0 ? QStringLiteral("\n") : QString::fromUtf8(n.node().text().get());
        out << text;
    }
    return out;
}

} // namespace

TEST(Document, PlaceholdersReplaced)
{
    testsupport::TempHome home;
    const QString out = home.file(QStringLiteral("zayavka.docx"));
    // chopped(1) turns "zin.docx" into "zin.doc", so opening succeeds only if the .docx is found
    // from the old extension.
    Document doc = Document::openTemplate(fixture().chopped(1));    // the program names it "zin.doc"
    // The cases run in order on one document, and count is the number of places replaced: 2 for
    // <DEP>, which stands twice in one paragraph, and 0 for a placeholder the template lacks. The
    // \x01 escape ends before "д" because the bytes of that letter are not hex digits.
    const struct { const char* placeholder; const char* value; int count; } cases[] = {
        {"<NUMZ>", "15/2", 1},                          // split over three runs
        {"<SDR>", "15.03.2024", 1},
        {"<SERROR>", "", 1},                             // removed
        {"<NAZN>", "Оплата по счету <№ 7> & \"акт\"\nвторая строка", 1},
        {"<DEP>", "От\x01дел", 2},                     // a control character is dropped
        {"<SUMZ1>", "1 234,50", 1},                      // in a table cell, split over runs
        {"<OTP>", "АО Организация", 1},                  // in the header
        {"<NONE>", "x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.replace(QString::fromUtf8(c.placeholder), QString::fromUtf8(c.value)), c.count) << c.placeholder;
    doc.save(out.chopped(1));                                        // "zayavka.doc" is written as .docx

    // The second entry is empty: a paragraph left with no text stays in the document. The <, & and
    // quotes of the purpose come back as typed, which shows they were escaped on writing, and its
    // \n comes back as a w:br.
    EXPECT_EQ(paragraphs(out, "word/document.xml"),
              (QStringList{QStringLiteral("Заявка № 15/2 от 15.03.2024"), QString(),
                           QStringLiteral("Назначение: Оплата по счету <№ 7> & \"акт\"\nвторая строка (конец)"),
                           QStringLiteral("Отдел / Отдел"), QStringLiteral("Подпись________")}));
    EXPECT_EQ(paragraphs(out, "word/header1.xml"), QStringList{QStringLiteral("АО Организация")});
    // Table, row and column count from 1. The saved file is read back by Document itself here,
    // while the checks above parse the XML independently of it.
    EXPECT_EQ(Document::open(out).cell(1, 2, 3), QStringLiteral("вложенная\n1 234,50"));
    // The bold run that held part of the placeholder keeps its format and is emptied, not removed.
    EXPECT_TRUE(partOf(out, "word/document.xml").contains("<w:b /></w:rPr><w:t xml:space=\"preserve\"></w:t>")
                || partOf(out, "word/document.xml").contains("<w:b/></w:rPr><w:t xml:space=\"preserve\"></w:t>"));
    // Parts that hold no placeholders must match the template byte for byte, so a save may not
    // reformat or regenerate them.
    for (const char* part : {"word/styles.xml", "[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels"})
        EXPECT_EQ(partOf(out, part), partOf(fixture(), part)) << part;
}

TEST(Document, OnePassLeavesPlaceholdersInsideValues)
{
    testsupport::TempHome home;
    const QString out = home.file(QStringLiteral("zayavka.docx"));
    Document doc = Document::openTemplate(fixture().chopped(1));
    // The purpose typed with the text of a later placeholder is printed as typed.
    EXPECT_EQ(doc.replaceAll({{QStringLiteral("<NAZN>"), QStringLiteral("по <DEP> и <NUMZ>")},
                              {QStringLiteral("<NUMZ>"), QStringLiteral("15/2")},
                              {QStringLiteral("<DEP>"), QStringLiteral("Отдел")}}),
              4);
    doc.save(out);
    const QStringList text = paragraphs(out, "word/document.xml");
    EXPECT_TRUE(text.contains(QStringLiteral("Назначение: по <DEP> и <NUMZ> (конец)"))) << text.join(u'|').toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Отдел / Отдел")));
    // Only the start is compared, because <SDR> gets no value in this test and the rest of the
    // heading keeps its placeholder.
    EXPECT_TRUE(text.first().startsWith(QStringLiteral("Заявка № 15/2")));
}

TEST(Document, PlainDocumentIsWrittenAndReadBack)
{
    testsupport::TempHome home;
    const QString out = home.file(QStringLiteral("plain.docx"));
    // The <, > and & must survive the trip through XML, and <SDR> stays because nothing replaces
    // it.
    Document doc = Document::plain({QStringLiteral("Заявка <NUMZ> & <SDR>"), QStringLiteral("две\nстроки")});
    doc.replace(QStringLiteral("<NUMZ>"), QStringLiteral("№ 5"));
    doc.save(out);
    // text() joins paragraphs with "\n" and also gives a line break inside a paragraph as "\n", so
    // two paragraphs read back as three lines.
    EXPECT_EQ(Document::open(out).text(), QStringLiteral("Заявка № 5 & <SDR>\nдве\nстроки"));
}

TEST(Document, TablesRead)
{
    const Document doc = Document::open(fixture());
    EXPECT_EQ(doc.tableCount(), 1);
    const auto rows = doc.table(1);
    // An ASSERT, since rows[0] below would be out of range in an empty table.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<QString>{QStringLiteral("Статья"), QStringLiteral("Наименование"), QStringLiteral("Сумма")}));
    EXPECT_EQ(doc.cell(1, 2, 1), QStringLiteral("<NS1>"));
    EXPECT_EQ(doc.cell(1, 2, 2), QStringLiteral("строка 1\nстрока 2"));
    EXPECT_EQ(doc.cell(1, 2, 3), QStringLiteral("вложенная\n<SUMZ1>"));
    // A row past the end gives an empty string: the table has two rows and row 3 is asked for. A
    // table past the end throws instead, as the last check shows.
    EXPECT_EQ(doc.cell(1, 3, 1), QString());
    EXPECT_EQ(testsupport::messageOf<docs::Error>([&] { doc.table(2); }), QStringLiteral("В документе нет таблицы 2"));
}

TEST(Document, BadInputIsAClearError)
{
    testsupport::TempHome home;
    // An .xlsx is itself a zip package, so this case has to fail on what the package holds, while
    // text.docx below is not a zip at all. Both give the same message.
    const QString notDocx = testsupport::fixturePath(QStringLiteral("sheet/values.xlsx"));
    const QString text = home.file(QStringLiteral("text.docx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("просто текст");
    // Closing flushes the buffered text to disk, so the case below opens a file with content and
    // not an empty one.
    f.close();
    // Each action is kept as a function and runs only inside messageOf, which catches its error.
    // The first case asks for zin.doc, yet the message names zin.docx, the file that was looked
    // for.
    const struct { std::function<void()> f; QString message; } cases[] = {
        {[&] { Document::openTemplate(home.file(QStringLiteral("zin.doc"))); },
         QStringLiteral("Не найден шаблон %1").arg(home.file(QStringLiteral("zin.docx")))},
        {[&] { Document::open(notDocx); }, QStringLiteral("Файл %1 поврежден или не является документом WORD").arg(notDocx)},
        {[&] { Document::open(text); }, QStringLiteral("Файл %1 поврежден или не является документом WORD").arg(text)},
        {[&] { Document::open(fixture()).save(home.file(QStringLiteral("нет/out.docx"))); },
         QStringLiteral("Не удается записать файл %1").arg(home.file(QStringLiteral("нет/out.docx")))},
    };
    // Only the beginning is compared, which lets a message go on with a cause. The call after <<
    // is evaluated only on failure, so an action normally runs once.
    for (const auto& c : cases)
        EXPECT_TRUE(testsupport::messageOf<docs::Error>(c.f).startsWith(c.message)) << testsupport::messageOf<docs::Error>(c.f).toStdString();
    // The refused save must not have created the missing folder on its way.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("нет"))));
}

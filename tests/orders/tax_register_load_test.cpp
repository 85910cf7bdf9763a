// Loading tax and payroll registers: the text register's fields and numbers, the three kinds of workbook and the line
// breaks in their cells, the work table kept whole when a file is refused, and the dBase register checked and opened
// where it lies.
#include "orders/tax_registers.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "support/damaged_text.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/tax_register_layout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct TaxRegisters : ::testing::Test {
    TaxRegisters()
    {
        QDir().mkpath(db);
        tables::createTable(db, "etnal", tables::taxRegister);
    }

    QString writeText(const QString& name, const QString& content) const
    {
        const QString path = home.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text::encode(content));
        return path;
    }

    // A workbook whose first sheet holds the cells given as (row, column, value).
    QString writeBook(const QString& name, const std::vector<std::tuple<int, int, sheet::Value>>& cells) const
    {
        sheet::Workbook book;
        for (const auto& [r, c, v] : cells)
            book.sheet(1).set(r, c, v);
        const QString path = home.file(name);
        book.save(path);
        return path;
    }

    static QVariant field(const orders::RegisterRow& row, const char* name)
    {
        for (const auto& [f, v] : row)
            if (f == QLatin1String(name))
                return v;
        return {};
    }

    // The work table's rows: the values of `fields`, joined by "|".
    QStringList workTable(std::initializer_list<const char*> fields) const
    {
        QStringList rows;
        dbf::Table t = dbf::Table::open(db + "/nalog", "text");
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (const char* f : fields)
                values << t.field(f).asString();
            rows << values.join(u'|');
        }
        return rows;
    }

    testsupport::TempHome home;
    QString db = home.file("db");
};

// KODIMNS IMNS KPP OKATO PODR SUM FED SUB MEST FEDKBK SUBKBK MESTKBK OSNPL NALPER NALMONTH NALYEAR VIDPL COMM [DATNAL]
const QString kLine18 =
    QStringLiteral("7701\tИФНС №1\t770101001\t45379000\tЦех 1\t1500.50\t1000.5\t300\t200\t18210102010011000110\t"
                   "18210102010012000110\t18210102010013000110\tТП\tМС\t3\t2024\t0\tНДФЛ за март");

TEST_F(TaxRegisters, TextLinesGiveRowsInTheLineOrder)
{
    const QString path = writeText("r.txt", kLine18 + "\r\n\r\n" + kLine18 + "\t15.04.2024\r\n");
    const orders::LoadedRegister loaded = orders::readTextRegister(path);
    ASSERT_EQ(loaded.rows.size(), 3);
    EXPECT_EQ(field(loaded.rows[0], "IMNS"), QVariant("ИФНС №1"));
    EXPECT_EQ(field(loaded.rows[0], "KODIMNS").toInt(), 7701);
    EXPECT_DOUBLE_EQ(field(loaded.rows[0], "SUM").toDouble(), 1500.5);
    EXPECT_DOUBLE_EQ(field(loaded.rows[0], "FED").toDouble(), 1000.5);
    EXPECT_EQ(field(loaded.rows[0], "COMM"), QVariant("НДФЛ за март"));
    EXPECT_EQ(field(loaded.rows[0], "DATNAL"), QVariant("0"));
    EXPECT_TRUE(loaded.rows[1].isEmpty());
    EXPECT_EQ(field(loaded.rows[2], "DATNAL"), QVariant("15.04.2024"));
    EXPECT_DOUBLE_EQ(loaded.total, 3001.0);

    orders::writeWorkTable(db, loaded);
    EXPECT_EQ(workTable({"KODIMNS", "NALMONTH", "DATNAL"}), QStringList({"7701|3|0", "||", "7701|3|15.04.2024"}));
}

TEST_F(TaxRegisters, ARefusedFileKeepsTheLoadBefore)
{
    orders::writeWorkTable(db, orders::readTextRegister(writeText("good.txt", kLine18)));
    QString badAmount = kLine18;
    badAmount.replace("1500.50", "15О0"); // a Cyrillic О
    struct Case {
        QString content;
        QString message;
    } cases[] = {
        {kLine18 + "\r\n" + kLine18 + "\r\n" + badAmount, "Файл bad.txt, строка 3: в поле SUM не число: «15О0»"},
        {kLine18 + "\r\n" + kLine18.section(u'\t', 0, 16), "Файл bad.txt, строка 2: полей 17 из 18"},
    };
    for (const Case& c : cases) {
        const QString path = writeText("bad.txt", c.content);
        try {
            orders::writeWorkTable(db, orders::readTextRegister(path));
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const platform::MessageError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(workTable({"PODR"}), QStringList{"Цех 1"});
    }
}

// A text register as a program or an editor may damage it, against its whole twin. The fixture's lines (one of 18
// fields, an empty one, one of 19 with the document date and an empty amount) saved with CR LF, LF and lone CR line
// ends; at every place of every line a break (LF, CR, CR LF, two of them, a blank or a tab beside it) and every line
// indented or ending in blanks or a tab. Each read gives the twin's rows (an empty line a break leaves is the empty
// row an empty line gives, with no amount, so no order) or is refused naming a line; a register read otherwise
// would carry a cut value, or one holding a line break, into an order.
TEST_F(TaxRegisters, ADamagedTextReadsAsItsTwinOrIsRefusedNamingALine)
{
    const QList<QByteArray> lines = {
        text::encode(kLine18),
        QByteArray(),
        text::encode(QStringLiteral("7702\tУФК по г. Москве\t770201001\t45380000\tЦех 2\t250,25\t250.25\t\t0\t"
                                    "18210102010011000110\t\t\tТП\tКВ\t01\t2024\t0\tНДФЛ\tза 1 кв.")),
    };
    struct Read {
        bool read = false;
        QString form; // the rows but the empty ones, each value as the work table keeps it; or the refusal
        int line = 0; // the line a refusal names
    };
    const auto read = [&](const QByteArray& bytes) {
        Read r;
        try {
            const orders::LoadedRegister loaded = orders::parseTextRegister(bytes, home.file("r.txt"));
            QStringList rows;
            for (const orders::RegisterRow& row : loaded.rows) {
                QStringList values;
                for (const auto& [name, value] : row) {
                    QString v = value.toString();
                    while (v.endsWith(u' '))
                        v.chop(1);
                    values << name + u'=' + v;
                }
                if (!row.isEmpty())
                    rows << values.join(u'|');
            }
            r.read = true;
            r.form = rows.join(u'\n') + QStringLiteral("\ntotal ") + QString::number(loaded.total);
        } catch (const platform::MessageError& e) {
            r.form = e.message();
            static const QRegularExpression named(QStringLiteral("^Файл r\\.txt, строка (\\d+): "));
            const QRegularExpressionMatch m = named.match(e.message());
            r.line = m.hasMatch() ? m.captured(1).toInt() : 0;
        }
        return r;
    };
    const std::pair<const char*, QByteArray> lineEnds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto& [endName, end] : lineEnds) {
        SCOPED_TRACE(endName);
        const QByteArray whole = lines.join(end) + end;
        const Read twin = read(whole);
        ASSERT_TRUE(twin.read) << twin.form.toStdString();
        EXPECT_EQ(twin.form.count(u'\n'), 2) << twin.form.toStdString(); // two rows besides the empty one
        int tried = 0, twins = 0, refused = 0;
        QStringList wrong;
        // A refusal names the line damaged or one the inserted line ends begin; or the line before, where an inserted
        // LF makes one line end with the CRs before it.
        const auto judge = [&](const QByteArray& damaged, int n, const QByteArray& inserted, const QString& where) {
            const Read got = read(damaged);
            ++tried;
            const int more = int(inserted.count('\n') + inserted.count('\r') - inserted.count("\r\n"));
            if (got.read && got.form == twin.form)
                ++twins;
            else if (!got.read && got.line >= n - (inserted.startsWith('\n') ? 1 : 0) && got.line <= n + more)
                ++refused;
            else if (wrong.size() < 10)
                wrong << where + QStringLiteral(": ") + got.form;
        };
        testsupport::damageEveryLine(lines, end, judge);
        std::printf("[ damaged  ] text register, %s line ends: %d tried, %d read as the twin, %d refused naming a "
                    "line, %d wrong\n",
                    endName, tried, twins, refused, tried - twins - refused);
        EXPECT_EQ(tried, twins + refused) << wrong.join(u'\n').toStdString();
    }
}

TEST_F(TaxRegisters, LongLinesAreCut)
{
    const QString path = writeText("long.txt", kLine18 + QString(2000, u'я'));
    const orders::LoadedRegister loaded = orders::readTextRegister(path);
    EXPECT_EQ(kLine18.size() + field(loaded.rows[0], "COMM").toString().size() - QStringLiteral("НДФЛ за март").size(),
              1800);
}

TEST_F(TaxRegisters, SalaryWorkbook)
{
    const QString path = writeBook("zp.xlsx", {{6, 3, "Иванов И.И."},
                                               {6, 4, 1000.25},
                                               {6, 5, "1001"},
                                               {6, 6, "40817810000000000001"},
                                               {6, 7, "44525225"},
                                               {6, 8, "Сбербанк"},
                                               {7, 3, "Петров П.П."},
                                               {7, 4, "500,5"},
                                               {7, 6, "30232810000000000002"},
                                               {7, 7, "4452522"}});
    const orders::LoadedRegister loaded = orders::readSalaryWorkbook(path, 6);
    ASSERT_EQ(loaded.rows.size(), 2);
    EXPECT_EQ(field(loaded.rows[0], "SUBKBK"), QVariant("044525225"));
    EXPECT_EQ(field(loaded.rows[1], "SUBKBK"), QVariant("04452522"));
    EXPECT_EQ(field(loaded.rows[0], "FEDKBK"), QVariant("40817810000000000001"));
    EXPECT_EQ(field(loaded.rows[0], "COMM"), QVariant("1001"));
    EXPECT_DOUBLE_EQ(loaded.total, 1500.75);
    EXPECT_EQ(orders::loadedText(2, loaded.total), "Загружено 2док. на сумму 1500,75");
}

TEST_F(TaxRegisters, SubsidiaryTaxWorkbook)
{
    std::vector<std::tuple<int, int, sheet::Value>> cells{
        {5, 2, "1"},         {5, 3, "770101001"}, {5, 4, "182 1010 2010"},
        {5, 14, "1 000,00"}, {5, 8, "УФК"},       {6, 2, "2"}, // column 3 empty: passed over
        {7, 2, "3"},         {7, 3, "770101002"}, {7, 14, 250.0},
        {8, 3, "770101003"}, {8, 14, 1.0}, // column 2 empty: the end
        {9, 2, "5"},         {9, 3, "770101004"}, {9, 14, 7.0},
    };
    const orders::LoadedRegister loaded =
        orders::readSubsidiaryTaxWorkbook(writeBook("luma.xlsx", cells), "КВ", "2024");
    ASSERT_EQ(loaded.rows.size(), 2);
    EXPECT_EQ(field(loaded.rows[0], "FEDKBK"), QVariant("18210102010"));
    EXPECT_DOUBLE_EQ(field(loaded.rows[0], "FED").toDouble(), 1000);
    EXPECT_EQ(field(loaded.rows[1], "NALPER"), QVariant("КВ"));
    EXPECT_EQ(field(loaded.rows[1], "NALYEAR"), QVariant("2024"));
    EXPECT_DOUBLE_EQ(loaded.total, 1250);

    std::vector<std::tuple<int, int, sheet::Value>> full;
    for (int r = 5; r <= 101; ++r) {
        full.emplace_back(r, 2, "x");
        full.emplace_back(r, 3, "770101001");
        full.emplace_back(r, 14, 1.0);
    }
    EXPECT_EQ(orders::readSubsidiaryTaxWorkbook(writeBook("full.xlsx", full), "КВ", "2024").rows.size(), 96);
}

TEST_F(TaxRegisters, ParentTaxWorkbook)
{
    const QString path = writeBook("orm.xlsx", {{7, 4, "18210102010011000110"},
                                                {8, 4, "МС.03.2024"},
                                                {9, 4, "15.04.2024"},
                                                {10, 4, "НДФЛ"},
                                                {14, 2, "0"},
                                                {14, 3, 7701},
                                                {14, 4, "4537900"},
                                                {14, 5, "77010100"},
                                                {14, 6, "ИФНС №1"},
                                                {14, 7, "Цех 1"},
                                                {14, 8, 100.5},
                                                {15, 3, 7702},
                                                {15, 4, "45379000"},
                                                {15, 5, "770101001"},
                                                {15, 8, 200.0}});
    const orders::LoadedRegister loaded = orders::readParentTaxWorkbook(path);
    ASSERT_EQ(loaded.rows.size(), 2);
    const orders::RegisterRow& first = loaded.rows[0];
    EXPECT_EQ(field(first, "NALPER"), QVariant("МС"));
    EXPECT_EQ(field(first, "NALMONTH"), QVariant("03"));
    EXPECT_EQ(field(first, "NALYEAR"), QVariant("2024"));
    EXPECT_EQ(field(first, "DATNAL"), QVariant("15.04.2024"));
    EXPECT_EQ(field(first, "COMM"), QVariant("НДФЛ"));
    EXPECT_EQ(field(first, "OKATO"), QVariant("04537900"));
    EXPECT_EQ(field(first, "KPP"), QVariant("077010100"));
    EXPECT_EQ(field(loaded.rows[1], "OKATO"), QVariant("45379000"));
    EXPECT_EQ(field(loaded.rows[1], "KPP"), QVariant("770101001"));
    EXPECT_DOUBLE_EQ(loaded.total, 300.5);
}

// A line break in a cell of a register workbook: inside a name or a purpose it reads as a blank; inside an account, a
// code, a date or an amount the file is refused naming the cell, since the row would carry it into an order and the
// order into the bank's file.
TEST_F(TaxRegisters, LineBreaksInWorkbookCells)
{
    enum Book { Salary, SubsidiaryTax, ParentTax };
    using Cells = std::vector<std::pair<const char*, sheet::Value>>;
    const Cells books[] = {
        {{"C6", "Иванов И.И."},
         {"D6", 1000.25},
         {"E6", "1001"},
         {"F6", "40817810000000000001"},
         {"G6", "044525225"},
         {"H6", "Сбербанк"}},
        {{"B5", "1"},
         {"C5", "770101001"},
         {"D5", "182 1010 2010"},
         {"E5", "024501901"},
         {"H5", "УФК по г. Москве"},
         {"I5", "7707083893"},
         {"J5", "770701001"},
         {"K5", "40101810045250010041"},
         {"L5", "45379000"},
         {"N5", "1 000,00"},
         {"O5", "ТП"},
         {"P5", "0"},
         {"Q5", "НДФЛ за март"}},
        {{"D7", "18210102010011000110"},
         {"D8", "МС.03.2024"},
         {"D9", "15.04.2024"},
         {"D10", "НДФЛ за март"},
         {"B14", "0"},
         {"C14", 7701},
         {"D14", "45379000"},
         {"E14", "770101001"},
         {"F14", "ИФНС №1"},
         {"G14", "Цех 1"},
         {"H14", 100.5}},
    };
    const auto load = [](Book book, const QString& path) {
        switch (book) {
        case Salary:
            return orders::readSalaryWorkbook(path, 6);
        case SubsidiaryTax:
            return orders::readSubsidiaryTaxWorkbook(path, "КВ", "2024");
        case ParentTax:
            break;
        }
        return orders::readParentTaxWorkbook(path);
    };
    struct Case {
        Book book;
        const char* cell;
        const char* field;
        const char* value; // "|" for the line break
        bool refused;      // else read with a blank for the break
    } cases[] = {
        {Salary, "C6", "PODR", "Иванов|И.И.", false},
        {Salary, "H6", "IMNS", "Сбербанк|Москва", false},
        {Salary, "D6", "SUM", "1000|,25", true},
        {Salary, "E6", "COMM", "1001|2", true},
        {Salary, "F6", "FEDKBK", "40817810000000000001|1", true},
        {Salary, "F6", "FEDKBK", "40817810000000000001|", true},
        {Salary, "G6", "SUBKBK", "044525225|1", true},
        {SubsidiaryTax, "H5", "IMNS", "УФК|по г. Москве", false},
        {SubsidiaryTax, "Q5", "COMM", "НДФЛ|за март", false},
        {SubsidiaryTax, "C5", "KPP", "770101001|1", true},
        {SubsidiaryTax, "D5", "FEDKBK", "182 1010|2010", true},
        {SubsidiaryTax, "E5", "SUBKBK", "0245|01901", true},
        {SubsidiaryTax, "I5", "MESTKBK", "77070|83893", true},
        {SubsidiaryTax, "J5", "DATNAL", "7707|01001", true},
        {SubsidiaryTax, "K5", "PODR", "40101810045250010041|1", true},
        {SubsidiaryTax, "L5", "OKATO", "4537|9000", true},
        {SubsidiaryTax, "N5", "SUM", "1 000|,00", true},
        {SubsidiaryTax, "O5", "OSNPL", "Т|П", true},
        {SubsidiaryTax, "P5", "VIDPL", "0|1", true},
        {ParentTax, "D10", "COMM", "НДФЛ|за март", false},
        {ParentTax, "F14", "IMNS", "ИФНС|№1", false},
        {ParentTax, "G14", "PODR", "Цех|1", false},
        {ParentTax, "D7", "FEDKBK", "18210102010011000110|1", true},
        {ParentTax, "D8", "NALPER", "МС.03|.2024", true},
        {ParentTax, "D9", "DATNAL", "15.04|.2024", true},
        {ParentTax, "B14", "VIDPL", "0|1", true},
        {ParentTax, "C14", "KODIMNS", "77|01", true},
        {ParentTax, "D14", "OKATO", "4537|9000", true},
        {ParentTax, "E14", "KPP", "770101001|1", true},
        {ParentTax, "H14", "FED", "100|,5", true},
    };
    for (const Case& c : cases) {
        for (const char* lineBreak : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::string(c.cell) + ' ' + c.field + (lineBreak[0] == '\r' ? " CR LF" : " LF"));
            sheet::Workbook book;
            for (const auto& [cell, value] : books[c.book])
                book.sheet(1).set(QString::fromLatin1(cell), value);
            book.sheet(1).set(QString::fromLatin1(c.cell), QString::fromUtf8(c.value).replace(u'|', lineBreak));
            const QString path = home.file("book.xlsx");
            book.save(path);
            try {
                const orders::LoadedRegister loaded = load(c.book, path);
                if (c.refused) {
                    ADD_FAILURE() << "read";
                    continue;
                }
                ASSERT_EQ(loaded.rows.size(), 1);
                EXPECT_EQ(field(loaded.rows[0], c.field), QVariant(QString::fromUtf8(c.value).replace(u'|', u' ')));
            } catch (const platform::MessageError& e) {
                EXPECT_TRUE(c.refused) << e.message();
                EXPECT_EQ(e.message(), QStringLiteral("Файл book.xlsx, ячейка %1: в поле %2 перенос строки")
                                           .arg(QString::fromLatin1(c.cell), QString::fromLatin1(c.field)));
            }
        }
    }
}

// Every text cell of each register workbook broken at every place (LF, CR, CR LF, two of them, a blank or a tab
// beside it) and padded with blanks or a tab: the register reads as the whole workbook does, a name or a purpose with
// a blank for the break (compared without its blanks and tabs), or is refused naming the broken cell.
TEST_F(TaxRegisters, EveryPlaceOfEveryWorkbookCellBrokenReadsAsTheWholeBookOrIsRefusedNamingTheCell)
{
    struct Book {
        const char* name;
        std::vector<std::pair<const char*, sheet::Value>> cells;
        std::function<orders::LoadedRegister(const sheet::Workbook&, const QString&)> read;
        std::vector<const char*> names; // free text: a break in it joins its pieces
    };
    const Book books[] = {
        {"salary",
         {{"C6", "Иванов И.И."},
          {"D6", "1 000,25"},
          {"E6", "1001"},
          {"F6", "40817810000000000001"},
          {"G6", "44525225"},
          {"H6", "Сбербанк"},
          {"C7", "Петров П.П."},
          {"D7", 500.5},
          {"F7", "30232810000000000002"},
          {"G7", "044525225"}},
         [](const sheet::Workbook& b, const QString& p) { return orders::readSalaryWorkbook(b, p, 6); },
         {"PODR", "IMNS"}},
        {"subsidiary tax",
         {{"B5", "1"},
          {"C5", "770101001"},
          {"D5", "182 1010 2010"},
          {"E5", "024501901"},
          {"H5", "УФК по г. Москве"},
          {"I5", "7707083893"},
          {"J5", "770701001"},
          {"K5", "40101810045250010041"},
          {"L5", "45379000"},
          {"N5", "1 000,00"},
          {"O5", "ТП"},
          {"P5", "0"},
          {"Q5", "НДФЛ за март"},
          {"B6", "2"},
          {"B7", "3"},
          {"C7", "770101002"},
          {"N7", 250.0}},
         [](const sheet::Workbook& b, const QString& p) {
             return orders::readSubsidiaryTaxWorkbook(b, p, "КВ", "2024");
         },
         {"IMNS", "COMM"}},
        {"parent tax",
         {{"D7", "18210102010011000110"},
          {"D8", "МС.03.2024"},
          {"D9", "15.04.2024"},
          {"D10", "НДФЛ за март"},
          {"B14", "0"},
          {"C14", "7701"},
          {"D14", "4537900"},
          {"E14", "70101001"},
          {"F14", "ИФНС №1"},
          {"G14", "Цех 1"},
          {"H14", "100,5"},
          {"C15", 7702.0},
          {"F15", "ИФНС №2"},
          {"H15", 20.0}},
         [](const sheet::Workbook& b, const QString& p) { return orders::readParentTaxWorkbook(b, p); },
         {"COMM", "IMNS", "PODR"}},
    };
    const QString path = home.file("book.xlsx");
    for (const Book& b : books) {
        SCOPED_TRACE(b.name);
        // The rows as read, free text without its blanks; or the refusal.
        const auto read = [&](const char* brokenCell, const QString& value) {
            sheet::Workbook book;
            for (const auto& [cell, v] : b.cells)
                book.sheet(1).set(QString::fromLatin1(cell), brokenCell && !qstrcmp(cell, brokenCell) ? value : v);
            try {
                const orders::LoadedRegister loaded = b.read(book, path);
                QStringList rows{QString::number(loaded.total)};
                for (const orders::RegisterRow& row : loaded.rows) {
                    QStringList values;
                    for (const auto& [field, v] : row) {
                        const bool name = std::any_of(b.names.begin(), b.names.end(),
                                                      [&](const char* n) { return field == QLatin1String(n); });
                        values << field + u'=' +
                                      (name ? QString(v.toString()).remove(u' ').remove(u'\t') : v.toString());
                    }
                    rows << values.join(u'|');
                }
                return rows.join(u'\n');
            } catch (const platform::MessageError& e) {
                return e.message();
            }
        };
        const QString twin = read(nullptr, {});
        ASSERT_FALSE(twin.startsWith(QStringLiteral("Файл"))) << twin.toStdString();
        int tried = 0, twins = 0, refused = 0;
        QStringList wrong;
        for (const auto& [cell, v] : b.cells) {
            if (v.isNumber())
                continue;
            const QString value = v.toString();
            const QString refusal = QStringLiteral("Файл book.xlsx, ячейка %1: в поле ").arg(QString::fromLatin1(cell));
            const auto judge = [&](const QString& damaged) {
                const QString got = read(cell, damaged);
                ++tried;
                if (got == twin)
                    ++twins;
                else if (got.startsWith(refusal) && got.endsWith(QStringLiteral(" перенос строки")))
                    ++refused;
                else if (wrong.size() < 10)
                    wrong << QStringLiteral("%1 «%2»: %3").arg(QString::fromLatin1(cell), damaged, got);
            };
            testsupport::damageValue(value, judge);
        }
        std::printf("[ damaged  ] %s workbook: %d tried, %d read as the whole book, %d refused naming the cell, %d "
                    "wrong\n",
                    b.name, tried, twins, refused, tried - twins - refused);
        EXPECT_EQ(tried, twins + refused) << wrong.join(u'\n').toStdString();
    }
}

TEST_F(TaxRegisters, DbaseRegisterIsCheckedWhereItLies)
{
    const QString elsewhere = home.file("elsewhere");
    QDir().mkpath(elsewhere);
    tables::createTable(elsewhere, "mart2024", tables::taxRegister);
    {
        dbf::Table t = dbf::Table::open(elsewhere, "mart2024");
        t.append();
        t.field("SUM").set(1234.5);
        t.field("FED").set(1000.0);
        t.field("SUB").set(234.5);
        t.post();
    }
    const QString path = elsewhere + "/mart2024.dbf";
    orders::checkRegisterFile(path);
    // Thousands are parted by a no-break space ("_" here).
    EXPECT_EQ(orders::registerTotalsText(orders::registerTotals(path)),
              QString("Загружен реестр платежей , содержащий налоги на общую сумму :\r\nОбщая сумма налогов = 1_234,50 "
                      "в том числе \r\nФедеральный = 1_000,00\r\nСубъектов = 234,50\r\nМестный = ,00\r\n\r\n"
                      "КОЛИЧЕСТВО СТРОК = 1")
                  .replace(u'_', QChar(0x00A0)));

    tables::createTable(elsewhere, "other", tables::orderTemplates);
    try {
        orders::checkRegisterFile(elsewhere + "/other.dbf");
        ADD_FAILURE() << "a table without the register's fields was taken";
    } catch (const platform::MessageError& e) {
        EXPECT_EQ(e.message(), "Файл other.dbf не является реестром: нет поля KODIMNS");
    }
}

} // namespace

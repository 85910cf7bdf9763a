// The cash statement of the paper register read back by openpyxl: opening
// balance, movements in and out of the cash desk and the depository, the rows
// of missing depository dates in their colours, totals, borders, the issuer
// choice.
#include "openpyxl.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "securities/paper_cash_statement.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace securities;

namespace {

QDate statementDay(const char* text)
{
    return text::parseDate(QString::fromLatin1(text));
}

using StatementValues = std::initializer_list<std::pair<const char*, QVariant>>;

// Each test gets its own temporary home with empty register tables and a template, so papers added
// by one test cannot shift the sums of another.
class CashStatement : public ::testing::Test {
protected:
    CashStatement() : db(home.file(QStringLiteral("db"))), work(home.file(QStringLiteral("qel/db")))
    {
        QDir().mkpath(db);
        for (const char* name : {"vek1", "veka1", "etvek"})
            tables::createTable(db, QString::fromLatin1(name), tables::paperRecord);
        // An empty workbook is enough as the template, since the tests look only at cells the
        // statement fills in. The file still has to exist: the last test removes it and expects an
        // error.
        sheet::Workbook().save(QDir(db).filePath(QStringLiteral("vekvip.xlsx")));
    }

    // Appends one record. TP is set to 0 first, matching the type that run() asks for, and a value
    // in the list may still override it. Fields not named stay blank, which is how the cases below
    // leave dates missing.
    void add(const char* table, StatementValues values)
    {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        t.append();
        t.field("TP").set(0);
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
    }

    // The papers of the Part's cases: received on d1; in the day before and out
    // on d1; out into the depository and back; in the depository since before d1
    // without its return date; issued in the period from the depository without
    // its return date.
    void addCases()
    {
        // The nominals of the five papers double from 100 to 1600, so any sum tells which papers
        // went into it: 600 can only be 200 + 400.
        add("vek1",
            {{"EMIT", "А"}, {"SERV", "С"}, {"NUMV", "1"}, {"NOMIN", 100.0}, {"DPO", statementDay("01.03.2025")}, {"R1", "п1"}});
        add("veka1", {{"EMIT", "А"},
                      {"SERV", "С"},
                      {"NUMV", "2"},
                      {"NOMIN", 200.0},
                      {"DPO", statementDay("28.02.2025")},
                      {"DRO", statementDay("01.03.2025")}});
        // Both depository dates are present and fall in March, so this paper gives two movements,
        // out on 05.03 and back on 20.03, and counts in the opening balance as well.
        add("vek1", {{"EMIT", "А"},
                     {"SERV", "С"},
                     {"NUMV", "3"},
                     {"NOMIN", 400.0},
                     {"DPO", statementDay("01.01.2025")},
                     {"R2", "Деп"},
                     {"DSD", statementDay("05.03.2025")},
                     {"DED", statementDay("20.03.2025")}});
        // DSD is filled but DED is not, and the paper leaves only on 15.04, after the period. It
        // therefore appears once, as a blue row about the opening balance, and never as a
        // movement.
        add("vek1", {{"EMIT", "А"},
                     {"SERV", "С"},
                     {"NUMV", "4"},
                     {"NOMIN", 800.0},
                     {"DPO", statementDay("01.01.2025")},
                     {"R2", "Деп"},
                     {"DSD", statementDay("10.02.2025")},
                     {"DRO", statementDay("15.04.2025")}});
        // The return date is missing here too, but DRO falls inside March. The same paper yields
        // three rows: a blue one for the opening balance, a red one for the movement, and the
        // ordinary issue on 25.03.
        add("vek1", {{"EMIT", "Б"},
                     {"SERV", "Д"},
                     {"NUMV", "5"},
                     {"NOMIN", 1600.0},
                     {"DPO", statementDay("01.01.2025")},
                     {"R2", "Деп"},
                     {"DSD", statementDay("01.02.2025")},
                     {"DRO", statementDay("25.03.2025")}});
    }

    // Builds the statement and returns the cells of its first sheet, keyed by address such as
    // "B10". Without an issuer the chooser answers nullopt, and the statement then covers all
    // issuers.
    QJsonObject run(const char* from, const char* to, std::optional<QString> issuer = std::nullopt)
    {
        CashStatementRun r;
        r.type = 0;
        r.dbPath = db;
        r.workFolder = work;
        r.d1 = statementDay(from);
        r.d2 = statementDay(to);
        r.chooseIssuer = [issuer](const QStringList&) { return issuer; };
        const QString path = buildCashStatement(r);
        EXPECT_EQ(path, QDir(work).filePath(QStringLiteral("vipvek1.xlsx")));
        QString error;
        const QJsonArray sheets = openpyxlDump(path, &error);
        EXPECT_FALSE(sheets.isEmpty()) << error.toStdString();
        // When the dump is empty an empty object is returned, so the caller's comparisons fail one
        // by one instead of indexing into an empty array.
        return sheets.isEmpty() ? QJsonObject() : sheets[0].toObject()[QStringLiteral("cells")].toObject();
    }

    // Goes through QVariant so that numeric and text cells compare alike: a stored 600 reads as
    // "600". A cell that does not exist reads as an empty string, so a check against QString()
    // also passes for an absent cell.
    static QString value(const QJsonObject& cells, const char* cell)
    {
        return cells[QString::fromLatin1(cell)].toObject()[QStringLiteral("v")].toVariant().toString();
    }
    static QString colour(const QJsonObject& cells, const char* cell)
    {
        return cells[QString::fromLatin1(cell)].toObject()[QStringLiteral("color")].toString();
    }

    // home must stay declared before db and work: members are initialised in declaration order,
    // and the constructor asks home for both paths.
    testsupport::TempHome home;
    QString db, work;
};

TEST_F(CashStatement, MovementsOpeningAndMissingDepositoryDates)
{
    addCases();
    const QJsonObject cells = run("01.03.2025", "31.03.2025");
    EXPECT_EQ(value(cells, "B3"), QStringLiteral("01.03.2025 - 31.03.2025"));
    // 200 + 400. The paper of 100 arrives on the first day itself and is a movement, not opening
    // balance; 800 and 1600 are left out for want of a depository return date.
    EXPECT_EQ(value(cells, "C6"), QStringLiteral("600")) << "the paper in since 28.02 and the one in the depository";
    EXPECT_EQ(value(cells, "B4"), QString());
    // The expected texts of one printed row. Column E, which holds the paper's description, is
    // checked apart from the table.
    struct Row {
        const char* b;
        const char* c;
        const char* d;
        const char* f;
        const char* colour;
    };
    // Blank dates first, then by date, code as text, nominal.
    const Row rows[] = {
        {"", "800", "",
         "участвует в определении вх.остатка , но НЕ УКАЗАНЫ ДАТЫ "
         "ПОСТУПЛЕНИЯ-ВОЗВРАТА В-ИЗ "
         "ДЕПОЗИТАРИЯ\n01.01.2025-10.02.2025--15.04.2025",
         "0000FF"},
        {"", "1600", "",
         "участвует в определении вх.остатка , но НЕ УКАЗАНЫ ДАТЫ "
         "ПОСТУПЛЕНИЯ-ВОЗВРАТА В-ИЗ "
         "ДЕПОЗИТАРИЯ\n01.01.2025-01.02.2025--25.03.2025",
         "0000FF"},
        {"", "1600", "",
         "участвует в движении по кассе , но НЕ УКАЗАНЫ ДАТЫ "
         "ПОСТУПЛЕНИЯ-ВОЗВРАТА В-ИЗ "
         "ДЕПОЗИТАРИЯ\n01.01.2025-01.02.2025--25.03.2025",
         "FF0000"},
        {"01.03.2025", "100", "", "пост. в кассу п1", ""},
        {"01.03.2025", "", "200", "расход из кассы ", ""},
        {"05.03.2025", "", "400", "помещен в депозитарий ", ""},
        {"20.03.2025", "400", "", "возвр.из депозитария ", ""},
        {"25.03.2025", "", "1600", "расход из кассы ", ""},
    };
    // Movements start at row 10. Eight of them fill rows 10 to 17, row 18 stays empty, the totals
    // stand in 19 and the closing balance in 21; the other tests follow the same spacing.
    int r = 10;
    for (const Row& row : rows) {
        const QByteArray n = QByteArray::number(r);
        EXPECT_EQ(value(cells, "B" + n), QString::fromUtf8(row.b)) << r;
        EXPECT_EQ(value(cells, "C" + n), QString::fromUtf8(row.c)) << r;
        EXPECT_EQ(value(cells, "D" + n), QString::fromUtf8(row.d)) << r;
        EXPECT_EQ(value(cells, "F" + n), QString::fromUtf8(row.f)) << r;
        // The colour is read in the first and the last column of the row, and ordinary rows must
        // carry none.
        for (const char* column : {"B", "F"})
            EXPECT_EQ(colour(cells, QByteArray(column) + n), QString::fromLatin1(row.colour)) << r;
        EXPECT_TRUE(cells["E" + n].toObject()["wrap"].toBool()) << r;
        ++r;
    }
    EXPECT_EQ(value(cells, "E10"), QStringLiteral("А\nС 4"));
    EXPECT_EQ(cells["F17"].toObject()["border"].toArray(), QJsonArray({"thin", "thin", "thin", "thin"}));
    EXPECT_EQ(cells["B8"].toObject()["border"].toArray()[2].toString(), QStringLiteral("thin"));
    // at() gives an undefined value when the cell has no border array at all, while a dumped side
    // without a line is null; either means there is no border.
    const QJsonValue under = cells["B18"].toObject()["border"].toArray().at(3);
    EXPECT_TRUE(under.isNull() || under.isUndefined()) << "no border under the last row";
    EXPECT_EQ(value(cells, "B19"), QStringLiteral("Итого"));
    // 100 received + 400 back from the depository. The outgoing total below is 200 + 400 + 1600,
    // since the ordinary row of the last paper does count.
    EXPECT_EQ(value(cells, "C19"), QStringLiteral("500")) << "the red and blue rows are in neither total";
    EXPECT_EQ(value(cells, "D19"), QStringLiteral("2200"));
    EXPECT_EQ(value(cells, "B21"), QStringLiteral("Исх.остаток"));
    // 600 + 500 - 2200. It goes negative because the paper of 1600 is issued in the period without
    // having been part of the opening balance.
    EXPECT_EQ(value(cells, "C21"), QStringLiteral("-1100"));
}

TEST_F(CashStatement, OneIssuer)
{
    addCases();
    // Only the paper of 1600 belongs to this issuer, so its three rows fill 10 to 12 and the
    // totals move up to row 14.
    const QJsonObject cells = run("01.03.2025", "31.03.2025", QStringLiteral("Б"));
    EXPECT_EQ(value(cells, "B4"), QStringLiteral("Эмитент Б"));
    // The one paper has no depository return date, so it is reported in blue and adds nothing
    // here.
    EXPECT_EQ(value(cells, "C6"), QStringLiteral("0"));
    EXPECT_EQ(value(cells, "C10"), QStringLiteral("1600"));
    EXPECT_EQ(colour(cells, "C10"), QStringLiteral("0000FF"));
    EXPECT_EQ(colour(cells, "C11"), QStringLiteral("FF0000"));
    EXPECT_EQ(value(cells, "D12"), QStringLiteral("1600"));
    EXPECT_EQ(value(cells, "B13"), QString());
    EXPECT_EQ(value(cells, "B14"), QStringLiteral("Итого"));
}

TEST_F(CashStatement, NoMovements)
{
    // Received in March and never issued, so in June it is opening balance and not a movement.
    add("vek1", {{"EMIT", "А"}, {"NOMIN", 100.0}, {"DPO", statementDay("01.03.2025")}});
    add("vek1", {{"EMIT", "А"}, {"NOMIN", 50.0}}); // never came in by a cash order
    const QJsonObject cells = run("01.06.2025", "30.06.2025");
    EXPECT_EQ(value(cells, "C6"), QStringLiteral("100"));
    EXPECT_EQ(value(cells, "B10"), QString());
    // With no movements row 10 is the empty line and the totals follow directly; the closing
    // balance is then 100 + 0 - 0.
    EXPECT_EQ(value(cells, "B11"), QStringLiteral("Итого"));
    EXPECT_EQ(value(cells, "C11"), QStringLiteral("0"));
    EXPECT_EQ(value(cells, "D11"), QStringLiteral("0"));
    EXPECT_EQ(value(cells, "B13"), QStringLiteral("Исх.остаток"));
    EXPECT_EQ(value(cells, "C13"), QStringLiteral("100"));
}

TEST_F(CashStatement, MissingTemplateWritesNothing)
{
    QFile::remove(QDir(db).filePath(QStringLiteral("vekvip.xlsx")));
    CashStatementRun r;
    r.dbPath = db;
    r.workFolder = work;
    r.d1 = statementDay("01.03.2025");
    r.d2 = statementDay("31.03.2025");
    // Caught by hand, not with EXPECT_THROW, so that the wording can be checked. FAIL() returns
    // from the test and does not throw, so the handler cannot swallow it.
    try {
        buildCashStatement(r);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Не найден шаблон"))) << e.what();
    }
    // The error has to come before anything is saved: a file left here could pass for a finished
    // statement.
    EXPECT_FALSE(QFile::exists(QDir(work).filePath(QStringLiteral("vipvek1.xlsx"))));
}

} // namespace

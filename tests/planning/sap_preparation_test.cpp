// Accounting-data preparation: the payee rules, the requisites and contracts workbooks as openpyxl reads them,
// the assembly of the registers (twice, without stages, with a register missing or foreign), repeated codes,
// orphaned stages and the author statistics.
#include "planning/sap_preparation.h"
#include "planning/tw_sap.h"
#include "platform/dbf/table.h"
#include "platform/sheet/openpyxl.h"
#include "platform/sheet/workbook.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using planning::Payee;

// A ten-digit INN marks an organisation, which needs a KPP; a twelve-digit one is a person, for
// whom neither a missing KPP nor a 40817 account counts as a flaw. For an organisation, accounts
// starting with 40817 or 42301 do. incomplete covers an INN that is blank or zeros and an account
// that is zeros or not 20 digits long. Flags can combine: an INN of ten zeros is incomplete and
// also lacks a KPP, while a single "0" is just incomplete.
TEST(SapPayees, RulesAndCounts)
{
    const QString acc = QStringLiteral("40702810000000000001");
    struct Case {
        Payee p;
        bool incomplete, individual, noKpp;
    } cases[] = {
        {{"7701234567", "770101001", acc, "", "ООО"}, false, false, false},
        {{"770123456789", "", "40817810000000000001", "", "ИП"}, false, false, false}, // 12 digits: a person
        {{"7701234567", "770101001", "42301810000000000001", "", ""}, false, true, false},
        {{"7701234567", "770101001", "40817810000000000001", "", ""}, false, true, false},
        {{"7701234567", "", acc, "", ""}, false, false, true},
        {{"0000000000", "", acc, "", ""}, true, false, true},
        {{"0", "", acc, "", ""}, true, false, false},
        {{"", "", acc, "", ""}, true, false, false},
        {{"7701234567", "1", "00000000000000000000", "", ""}, true, false, false},
        {{"7701234567", "1", "4070281000000000000", "", ""}, true, false, false}, // 19 digits
    };
    for (const Case& c : cases) {
        const planning::PayeeFlaws f = planning::payeeFlaws(c.p);
        EXPECT_EQ(f.incomplete, c.incomplete) << c.p.inn.toStdString() << " " << c.p.account.toStdString();
        EXPECT_EQ(f.individualAccount, c.individual) << c.p.account.toStdString();
        EXPECT_EQ(f.withoutKpp, c.noKpp) << c.p.inn.toStdString();
    }
    QList<Payee> rows;
    for (const Case& c : cases)
        rows << c.p;
    // Of the ten payees five are incomplete and four are flawed, one being both, so dropping both
    // kinds leaves 2, incomplete alone 5, flawed alone 6. Apart from written, the counts describe
    // the input and do not depend on what is dropped.
    struct Drop {
        bool incomplete, flawed;
        int written;
    } drops[] = {{true, true, 2}, {false, false, 10}, {true, false, 5}, {false, true, 6}};
    for (const Drop& d : drops) {
        planning::PayeeCounts counts;
        EXPECT_EQ(planning::selectPayees(rows, d.incomplete, d.flawed, counts).size(), d.written);
        EXPECT_EQ(counts.read, 10);
        EXPECT_EQ(counts.incomplete, 5);
        EXPECT_EQ(counts.written, d.written);
        EXPECT_EQ(counts.individualAccounts, 2);
    }
    // Five different numbers, so that swapped lines or fields in the text would show.
    planning::PayeeCounts c{5, 1, 2, 3, 4};
    EXPECT_EQ(planning::payeeCountsText(c), u"ВСЕГО 5\nплох физ 1\nюр без кпп 2\nбез инн и рс 3\nВ файл 4\n");
}

struct Registers : ::testing::Test {
    testsupport::TempHome home;
    QString folder = home.file(QStringLiteral("d_sap"));

    // The registers exist from the start, so a test that wants one missing removes it. Code 10 has
    // a head and a stage in register 0, code 30 just a head in register 3, code 90 just a stage in
    // register 9.
    Registers()
    {
        QDir().mkpath(folder);
        for (int n = 0; n < planning::kRegisterCount; ++n) {
            tables::createTable(folder, planning::headRegisterName(n), tables::contractRecord);
            tables::createTable(folder, planning::stageRegisterName(n), tables::contractRecord);
        }
        row(planning::headRegisterName(0), 10, 0);
        row(planning::stageRegisterName(0), 10, 1);
        row(planning::headRegisterName(3), 30, 0, "П-7");
        row(planning::stageRegisterName(9), 90, 2); // a stage whose head is in no register
    }

    void row(const QString& table, double cod, int et, const char* pels = "") const
    {
        dbf::Table t = dbf::Table::open(folder, table);
        t.append();
        t.field("COD").set(cod);
        t.field("ET").set(et);
        t.field("NDOG").set(QStringLiteral("Д-%1").arg(cod));
        t.field("PELS").set(QString::fromUtf8(pels));
        t.post();
    }

    QStringList assembled(const char* field) const
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(folder, planning::kAssembledContracts);
        for (t.first(); !t.eof(); t.next())
            out << t.field(QString::fromLatin1(field)).asString();
        return out;
    }
};

// Registers are taken one by one, head table then stage table, which gives the order 0, 0, 3, 9.
// PELS is overwritten with the register's number, and the value it had, П-7, survives in
// pelsValues. The second run does not clear the first: two heads are added to the four rows. Code
// 10 then occurs 3 times and code 30 twice; 90 occurs once and is not reported.
TEST_F(Registers, AssemblyAppendsEveryTimeAndMarksTheRegister)
{
    ASSERT_EQ(planning::registersFault(folder, true), QString());
    planning::AssemblyResult r = planning::assembleContracts(folder, true);
    EXPECT_EQ(r.heads, 2);
    EXPECT_EQ(r.stages, 2);
    EXPECT_EQ(r.pelsValues, QStringList{QStringLiteral("П-7")});
    EXPECT_EQ(assembled("PELS"), (QStringList{"0", "0", "3", "9"}));
    EXPECT_TRUE(planning::repeatedCodes(folder).size() == 1); // 10: its head and its stage

    r = planning::assembleContracts(folder, false);
    EXPECT_EQ(r.stages, 0);
    EXPECT_EQ(assembled("COD").size(), 6);
    QStringList repeated;
    for (const planning::RepeatedCode& c : planning::repeatedCodes(folder))
        repeated << QString::number(c.count) + u' ' + c.code;
    EXPECT_EQ(repeated, (QStringList{QStringLiteral("3 10"), QStringLiteral("2 30")}));
}

TEST_F(Registers, MissingOrForeignRegistersStopTheAssemblyBeforeAnyRow)
{
    using dbf::types::text;
    struct Case {
        const char* what;
        std::function<void()> spoil;
        bool stages;
        const char* named;
    } cases[] = {
        {"missing stage register", [&] { dbf::Table::remove(folder, QStringLiteral("edgvr4")); }, true, "edgvr4"},
        {"foreign head register",
         [&] {
             // Puts a table with other fields under the register's name, so the fault must come
             // from the structure and not from a missing table.
             dbf::Table::create(folder, QStringLiteral("dgvr7"), {text("COD", 10), text("X", 2)});
         },
         false, "dgvr7"},
    };
    for (const Case& c : cases) {
        // The spoiling adds up: edgvr4 is still gone when dgvr7 is checked, which is why the
        // second case leaves stages out.
        c.spoil();
        const QString fault = planning::registersFault(folder, c.stages);
        EXPECT_TRUE(fault.contains(QString::fromLatin1(c.named))) << c.what << ": " << fault.toStdString();
    }
    // Without stages the missing stage register is not read, but the foreign head register still stops it.
    EXPECT_FALSE(dbf::Table::exists(folder, planning::kAssembledContracts));
}

// Both buttons need the table that assembly creates. They have to say so, leave DataSource2
// closed, and not create the table as a side effect.
TEST_F(Registers, ListingBeforeAnyAssemblyAsksForTheAssembly)
{
    testsupport::TestDialogs dialogs;
    ui::Workstation ws(home.path(), dialogs);
    ws.state.local_db_dir = home.path();
    Tw_sap* w = nullptr;
    ws.create(w);
    const struct {
        const char* button;
        QPushButton* press;
    } cases[] = {{"Open", w->Button8}, {"Дубли", w->Button5}};
    for (const auto& c : cases) {
        c.press->click();
        EXPECT_TRUE(dialogs.lastShown().startsWith(u"Нет таблицы собранных договоров dgvr_sap")) << c.button;
        EXPECT_FALSE(w->DataSource2->active()) << c.button;
    }
    EXPECT_FALSE(dbf::Table::exists(folder, planning::kAssembledContracts));
}

// A stage is orphaned when no head (0) has its code: 20 at index 2 and 40 at index 4. The search
// starts at from, yet heads before it still count: from 1, stage 10 is passed over thanks to its
// head at index 0. When nothing is left the result is the size of the list, 5.
TEST(SapContracts, OrphanedStages)
{
    const QList<std::pair<QString, int>> rows{{"10", 0}, {"10", 1}, {"20", 1}, {"30", 0}, {"40", 2}};
    struct Case {
        int from, found;
    } cases[] = {{0, 2}, {1, 2}, {3, 4}, {5, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(planning::firstOrphanStage(rows, c.from), c.found) << c.from;
}

// Column names sit in row 10 and the four assembled rows in 13 to 16, in table order: head 10,
// stage 1 of 10, head 30, stage 90.
TEST_F(Registers, ContractsWorkbookAsOpenpyxlReadsIt)
{
    planning::assembleContracts(folder, true);
    sheet::Workbook book;
    planning::fillContractSheet(book, folder);
    const QString path = home.file(QStringLiteral("fpk.xlsx"));
    book.save(path);
    QString error;
    const QJsonArray sheets = openpyxlDump(path, &error);
    ASSERT_FALSE(sheets.isEmpty()) << error.toStdString();
    const QJsonObject cells = sheets[0].toObject().value(QStringLiteral("cells")).toObject();
    // Going through toVariant() lets numbers and texts be compared alike; a cell absent from the
    // dump reads as an empty string.
    auto v = [&](const char* a1) {
        return cells.value(QString::fromLatin1(a1)).toObject().value("v").toVariant().toString();
    };
    EXPECT_EQ(v("A10"), u"RNUM");
    EXPECT_EQ(v("B10"), u"COD");
    EXPECT_EQ(v("B13"), u"10");
    EXPECT_EQ(v("C14"), u"1");
    EXPECT_EQ(v("B16"), u"90");
    EXPECT_EQ(v("S15"), u"3"); // PELS: the register's number
}

// The stem becomes part of a table name, so anything but digits is refused. A digit is added to it
// for each archive: doc15011 is counted, and the absent doc15012 gets a line among the results
// instead of stopping the count.
TEST(SapAuthors, StemAndCounts)
{
    struct Case {
        const char* stem;
        bool valid;
    } cases[] = {{"1501", true}, {"", false}, {"15a", false}, {"1;drop", false}, {"doc", false}};
    for (const Case& c : cases)
        EXPECT_EQ(planning::validArchiveStem(QString::fromLatin1(c.stem)), c.valid) << c.stem;
    testsupport::TempHome home;
    tables::createTable(home.path(), QStringLiteral("doc15011"), tables::paydocRecord);
    dbf::Table t = dbf::Table::open(home.path(), QStringLiteral("doc15011"));
    for (const char* who : {"Иванов", "Петров", "Иванов"}) {
        t.append();
        t.field("FIOKV").set(QString::fromUtf8(who));
        t.post();
    }
    const QStringList lines = planning::authorStatistics(home.path(), QStringLiteral("1501"));
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("2  Иванов"), QStringLiteral("1  Петров"),
                                            QStringLiteral("Нет архива doc15012")}));
}

// Four documents hold three different payees, since the first two are identical. Button2Click
// collects them and Button3Click writes the workbook, so they are called in that order. Of the
// three, one lacks a KPP and one has INN 0; with both dropped a single row is left.
TEST(SapPayees, RequisitesWorkbookFromThePaidDocuments)
{
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    const QString db = home.file(QStringLiteral("db"));
    const QString local = home.file(QStringLiteral("qel/db"));
    QDir().mkpath(db);
    QDir().mkpath(local);
    tables::createTable(local, QStringLiteral("doc_sap"), tables::paydocRecord);
    {
        // Scoped so that the table is closed before the window opens it.
        dbf::Table t = dbf::Table::open(local, QStringLiteral("doc_sap"));
        const char* rows[][3] = {{"7701234567", "770101001", "40702810000000000001"},
                                 {"7701234567", "770101001", "40702810000000000001"},
                                 {"7702000000", "", "40702810000000000002"},
                                 {"0", "", "40702810000000000003"}};
        for (const auto& r : rows) {
            t.append();
            t.field("INNPOL").set(QString::fromLatin1(r[0]));
            t.field("KPPL").set(QString::fromLatin1(r[1]));
            t.field("ACCPOL").set(QString::fromLatin1(r[2]));
            t.field("NMPOL").set(QStringLiteral("Получатель"));
            t.post();
        }
    }
    sheet::Workbook().save(db + QStringLiteral("/plrkv.xlsx"));
    ui::Workstation ws(home.path(), dialogs);
    ws.state.db_path = db;
    ws.state.local_db_dir = local;
    Tw_sap* w = nullptr;
    ws.create(w);
    w->dtp1->setDate(QDate(2026, 11, 1));
    w->dtp2->setDate(QDate(2026, 11, 30));
    w->Button2Click();
    EXPECT_EQ(w->Label2->text(), u"3");
    w->Button3Click();
    EXPECT_EQ(dialogs.lastShown(), u"ВСЕГО 3\nплох физ 0\nюр без кпп 1\nбез инн и рс 1\nВ файл 1\n");
    QString error;
    // The file name carries the start date as ddmmyy: 1 November 2026 gives 011126.
    const QJsonArray sheets = openpyxlDump(home.file(QStringLiteral("qel/plrkv011126.xlsx")), &error);
    ASSERT_FALSE(sheets.isEmpty()) << error.toStdString();
    const QJsonObject cells = sheets[0].toObject().value(QStringLiteral("cells")).toObject();
    auto v = [&](const char* a1) {
        return cells.value(QString::fromLatin1(a1)).toObject().value("v").toVariant().toString();
    };
    EXPECT_EQ(v("A1"), u"Плат рекв за 01.11.26 30.11.26 упорядочено по возрастанию ИНН");
    EXPECT_EQ(v("T10"), u"7701234567");
    EXPECT_EQ(v("Z10"), u"40702810000000000001");
    EXPECT_EQ(v("T11"), QString());
}

} // namespace

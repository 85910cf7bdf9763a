// The branch exchange: requests written for the regional branch, the archiver scripts (stand-ins that succeed,
// fail or leave nothing), a round trip between two installations, received tables that must be refused, a file
// received twice, the accounts file read by an outside reader, and the window's two sides.
#include "planning/branch_exchange.h"
#include "planning/tw_felk.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/dbf_read.h"
#include "tables/layouts.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The protocols a step saved into a log folder under `prefix`: they are named by the moment they are saved, and the
// clock set for a test runs on from 10:20:30 while the step works, so only the day is known.
QStringList protocolsOfTheDay(const QString& folder, const QString& prefix)
{
    // The six question marks stand for the time digits, so "err" matches a name such as
    // err_261214102031.txt.
    return QDir(folder).entryList({prefix + QStringLiteral("_261214??????.txt")}, QDir::Files);
}

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Puts a shell script where the program expects its archiver. The execute bit is set explicitly,
// since a newly written file does not have it and could not be started.
void writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// One installation: the database folder with docz, etdoc and koracc, its tmp and its exchange folder.
struct Installation {
    // root has to stay the first member: the paths below are built from it, and members are
    // initialised in the order of their declaration.
    QString root;
    QString db = root + QStringLiteral("/db");
    QString tmp = db + QStringLiteral("/tmp");
    QString inout = root + QStringLiteral("/in_out");

    explicit Installation(const QString& r) : root(r)
    {
        for (const QString& f : {db, tmp, inout})
            QDir().mkpath(f);
        for (const char* t : {"docz", "etdoc"})
            tables::createTable(db, QString::fromLatin1(t), tables::paydocRecord);
        tables::createTable(db, QStringLiteral("koracc"), tables::accountRecord);
    }

    // Appends one record to docz. Fields that are not named stay blank, which is how the tests
    // make a request that is not ready for export.
    void request(Values values) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        t.append();
        for (const auto& [f, v] : values)
            t.field(QString::fromLatin1(f)).set(v);
        t.post();
    }

    // Returns one field of all records in table order, so a test can compare the contents and the
    // order in one go.
    QStringList column(const QString& folder, const QString& table, const char* field) const
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(folder, table);
        for (t.first(); !t.eof(); t.next())
            out << t.field(QString::fromLatin1(field)).asString();
        return out;
    }

    // Stand-ins of the archiver: the "archive" is a copy of the table, unpacked as docz<code> into the folder given.
    void copyingScripts(const char* code) const
    {
        // ARH.sh gets the archive path without its extension as $1 and the table as $2, and has to
        // leave $1.arj behind.
        writeScript(db + QStringLiteral("/ARH.sh"), "cp -- \"$2\" \"$1.arj\"\n");
        // ARH_IN.sh gets the archive's folder with a closing slash, the file name without its
        // leading z, and the target folder. Joining $1, z and $2 restores the path: ".../in_out/"
        // and "12_1214.arj" give ".../in_out/z12_1214.arj".
        writeScript(db + QStringLiteral("/ARH_IN.sh"), QByteArray("cp -- \"$1z$2\" \"$3/docz") + code + ".dbf\"\n");
    }
};

// Two separate installations share one temporary home, one to send and one to receive. The clock
// is set to 14.12.2026, so archive and log names can be foretold. home has to be declared before
// the installations, whose folders lie in it.
struct BranchExchange : ::testing::Test {
    text::ScopedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30))};
    testsupport::TempHome home;
    Installation branch{home.file(QStringLiteral("branch"))};
    Installation centre{home.file(QStringLiteral("centre"))};

    // Of the four requests only the first two are ready for export, with both KVIT and Z filled.
    // The third lacks Z and the fourth lacks KVIT. The second also has no slash in its number and
    // no D1 or R3.
    void prepared() const
    {
        const QString a = QStringLiteral("А");
        branch.request({{"KVIT", a},
                        {"Z", "1"},
                        {"N", "15/7"},
                        {"FIOKV", "Иванов"},
                        {"R3", "Оплата"},
                        {"SUMZ", 100.5},
                        {"VALZ", "RUR"},
                        {"D1", QDate(2026, 12, 10)}});
        branch.request({{"KVIT", a}, {"Z", "1"}, {"N", "88"}, {"FIOKV", "Петров"}, {"SUMZ", 7.0}, {"VALZ", "USD"}});
        branch.request({{"KVIT", a}, {"Z", ""}, {"N", "16/1"}});
        branch.request({{"KVIT", ""}, {"Z", "1"}, {"N", "17/1"}});
    }
};

TEST(BranchNames, NumbersArchivesAndMonths)
{
    // The number is kept up to and including its first slash, and z with the branch code replaces
    // the rest: "15/7/a" becomes "15/z0312". Without a slash nothing of the old number remains, so
    // "88" becomes "z0312".
    EXPECT_EQ(planning::branchRequestNumber(QStringLiteral("15/7/a"), QStringLiteral("0312")), u"15/z0312");
    EXPECT_EQ(planning::branchRequestNumber(QStringLiteral("88"), QStringLiteral("0312")), u"z0312");
    // The name takes the last two digits of the code, then month and day: 0312 on 9 March gives
    // z12_0309. It has no extension, because the packing script adds that.
    EXPECT_EQ(planning::exchangeArchiveBase(QStringLiteral("/x/io"), QStringLiteral("0312"), QDate(2026, 3, 9)),
              u"/x/io/z12_0309");
    // The moment is written as year, month, day, hour, minute and second with two digits each: 26
    // 03 09 08 05 07.
    EXPECT_EQ(planning::exchangeLogName(QStringLiteral("err_z0312_"), QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7))),
              u"err_z0312_260309080507.txt");
    struct Case {
        QDate first, last;
        bool same;
    } cases[] = {
        {QDate(2026, 1, 5), QDate(2027, 1, 20), true}, // only the month is compared
        {QDate(2026, 1, 31), QDate(2026, 2, 1), false},
        {QDate(2026, 5, 1), QDate(2026, 5, 31), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planning::sameExportMonth(c.first, c.last), c.same) << c.first.toString().toStdString();
    // A dash or a backslash in the name is refused, wherever it stands. Shell syntax is not,
    // because the name reaches the script as a single argument, which
    // UnpackGetsTheNameAsOneArgument checks.
    struct Name {
        const char* name;
        bool refused;
    } names[] = {{"z12_1214.arj", false},
                 {"-z12.arj", true},
                 {"z-12.arj", true},
                 {"z1\\2.arj", true},
                 {"z12_$(touch pwned).arj", false}};
    // archiveNameRefusal returns the reason for the refusal, and an empty string means that the
    // name is accepted.
    for (const Name& n : names)
        EXPECT_EQ(!planning::archiveNameRefusal(QString::fromUtf8(n.name)).isEmpty(), n.refused) << n.name;
}

TEST_F(BranchExchange, ExportWritesPreparedRequestsAndLeavesDoczAlone)
{
    prepared();
    const planning::ExchangeRun run = planning::exportRequests(branch.db, branch.tmp, QStringLiteral("0312"));
    EXPECT_EQ(run.count, 2);
    EXPECT_EQ(run.lines.first(), u"Заявки :");
    // The protocol names the request by its own number, 15/7, and not by the 15/z0312 written into
    // the exported table.
    EXPECT_EQ(run.lines.at(1), u"Заявка № 15/7 от 10.12.2026 на сумму 100,5 RUR");
    EXPECT_EQ(run.lines.last(), u"Итого выгружено 2 заявок ");
    // Only the two ready requests are in the table, in the order of docz, with their numbers
    // rewritten for the branch.
    EXPECT_EQ(branch.column(branch.tmp, QStringLiteral("docz0312"), "N"),
              (QStringList{QStringLiteral("15/z0312"), QStringLiteral("z0312")}));
    // The code is also put before the name and before the text of R3, so the receiving side can
    // tell where a request came from.
    EXPECT_EQ(branch.column(branch.tmp, QStringLiteral("docz0312"), "FIOKV"),
              (QStringList{QStringLiteral("z0312_Иванов"), QStringLiteral("z0312_Петров")}));
    EXPECT_EQ(branch.column(branch.tmp, QStringLiteral("docz0312"), "R3").first(), u"ЦФО 0312- Оплата");
    // The rewriting touches the exported copy alone: docz keeps all four requests with their old
    // numbers.
    EXPECT_EQ(
        branch.column(branch.db, QStringLiteral("docz"), "N"),
        (QStringList{QStringLiteral("15/7"), QStringLiteral("88"), QStringLiteral("16/1"), QStringLiteral("17/1")}));

    // Nothing prepared: the table is empty and the count says so.
    const planning::ExchangeRun none = planning::exportRequests(centre.db, centre.tmp, QStringLiteral("0312"));
    EXPECT_EQ(none.lines.last(), u"Итого выгружено 0 заявок ");
    EXPECT_TRUE(dbf::Table::exists(centre.tmp, QStringLiteral("docz0312")));
}

// The archiver's exit code and its file are checked separately: a script that writes the archive
// and then fails is no success, and neither is one that ends with 0 and writes nothing.
TEST_F(BranchExchange, ArchiverSucceedsOnlyWithExitZeroAndItsFile)
{
    const QString table = branch.tmp + QStringLiteral("/docz0312.dbf");
    tables::createTable(branch.tmp, QStringLiteral("docz0312"), tables::paydocRecord);
    const QString base = branch.inout + QStringLiteral("/z12_1214");
    struct Case {
        const char* script; // nullptr: no script at all
        bool packed;
    } cases[] = {
        {"cp -- \"$2\" \"$1.arj\"\n", true},
        {"cp -- \"$2\" \"$1.arj\"\nexit 1\n", false},
        {"exit 0\n", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        // Removes the script of the case before, so the last case really has none to start.
        QFile::remove(branch.db + QStringLiteral("/ARH.sh"));
        if (c.script)
            writeScript(branch.db + QStringLiteral("/ARH.sh"), c.script);
        // The first two cases write an archive under this same name, and the test does not delete
        // it. The "exit 0" case must still fail, so a file left from an earlier run must not pass
        // for a new archive.
        EXPECT_EQ(planning::packArchive(branch.db, base, table), c.packed) << (c.script ? c.script : "none");
    }
}

// The steps follow the order of real use: export, pack, carry over, unpack, check the table, look
// for repeats, take. Each call relies on the file or table that an earlier one left.
TEST_F(BranchExchange, RoundTripBetweenTwoInstallations)
{
    prepared();
    branch.copyingScripts("0312");
    centre.copyingScripts("0312");
    planning::exportRequests(branch.db, branch.tmp, QStringLiteral("0312"));
    // text::today() follows the clock set in the fixture, so the base ends in z12_1214, the name
    // the centre receives.
    const QString base = planning::exchangeArchiveBase(branch.inout, QStringLiteral("0312"), text::today());
    ASSERT_TRUE(planning::packArchive(branch.db, base, branch.tmp + QStringLiteral("/docz0312.dbf")));
    const QString received = centre.inout + QStringLiteral("/z12_1214.arj");
    // Copying the file stands for sending it from the branch to the centre.
    QFile::copy(base + QStringLiteral(".arj"), received);

    ASSERT_TRUE(planning::unpackArchive(centre.db, received, centre.tmp, QStringLiteral("docz0312")));
    // An empty result means no fault. The table is checked while it is still in tmp, before docz
    // is touched.
    EXPECT_EQ(planning::receivedTableFault(centre.db, centre.tmp, QStringLiteral("docz0312")), QString());
    EXPECT_TRUE(planning::requestsAlreadyTaken(centre.db, centre.tmp, QStringLiteral("docz0312")).isEmpty());
    const planning::ExchangeRun run = planning::takeRequests(centre.db, centre.tmp, QStringLiteral("docz0312"));
    EXPECT_EQ(run.count, 2);
    // Taking the requests also removes the received table, so it has to be unpacked again before
    // the second attempt below.
    EXPECT_FALSE(dbf::Table::exists(centre.tmp, QStringLiteral("docz0312")));
    EXPECT_EQ(centre.column(centre.db, QStringLiteral("docz"), "N"),
              (QStringList{QStringLiteral("15/z0312"), QStringLiteral("z0312")}));
    // KVIT and Z arrive as the branch set them, so the requests count as ready at the centre too.
    EXPECT_EQ(centre.column(centre.db, QStringLiteral("docz"), "KVIT"),
              (QStringList{QStringLiteral("А"), QStringLiteral("А")}));
    EXPECT_EQ(centre.column(centre.db, QStringLiteral("docz"), "Z"), (QStringList{"1", "1"}));

    // The same file once more: both requests are named; declined, nothing is doubled.
    ASSERT_TRUE(planning::unpackArchive(centre.db, received, centre.tmp, QStringLiteral("docz0312")));
    // A repeat is recognised by its number: both 15/z0312 and z0312 are in docz since the first
    // run.
    const QStringList again = planning::requestsAlreadyTaken(centre.db, centre.tmp, QStringLiteral("docz0312"));
    EXPECT_EQ(again, (QStringList{QStringLiteral("15/z0312"), QStringLiteral("z0312")}));
    // The numbers passed last are left out. Here that is both of them, so docz stays at two
    // records.
    planning::takeRequests(centre.db, centre.tmp, QStringLiteral("docz0312"), again);
    EXPECT_EQ(centre.column(centre.db, QStringLiteral("docz"), "N").size(), 2);
}

// Three kinds of bad table: missing fields, a field of another type, and a right layout with an
// unreadable value. Each must be refused by a message that names the place, with docz still empty.
TEST_F(BranchExchange, ForeignOrDamagedTablesAreRefusedBeforeAnyMove)
{
    using dbf::types::text;
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* named; // what the refusal must name
    } cases[] = {
        {"foreign layout",
         [&] {
             // Only Z and N exist here, and the refusal has to name PRINT, a field this table does
             // not have.
             dbf::Table::create(centre.tmp, QStringLiteral("docz0312"), {text("Z", 1), text("N", 10)});
         },
         "PRINT"},
        {"type changed",
         [&] {
             dbf::FieldList f = tables::fieldList(tables::paydocRecord);
             // Index 9 has to be the place of SUMZ in the layout. Put anywhere else, this field
             // would change the names as well, and the case would no longer be about the type
             // alone.
             f[9] = text("SUMZ", 20);
             dbf::Table::create(centre.tmp, QStringLiteral("docz0312"), f);
         },
         "SUMZ"},
        {"damaged record",
         [&] {
             tables::createTable(centre.tmp, QStringLiteral("docz0312"), tables::paydocRecord);
             dbf::Table t = dbf::Table::open(centre.tmp, QStringLiteral("docz0312"));
             t.append();
             t.field("N").set(QStringLiteral("1/z0312"));
             // The amount is stored as the text 12.0000, which the damaging step below looks for
             // in the raw file.
             t.field("SUMZ").set(12.0);
             t.post();
         },
         "docz0312"},
    };
    for (const Case& c : cases) {
        // Each case builds its table under the same name, so the one before has to go first.
        dbf::Table::remove(centre.tmp, QStringLiteral("docz0312"));
        c.make();
        // The damage is done to the file's bytes after the table is closed, as it is meant to be
        // something an ordinary field write does not produce.
        if (QString::fromLatin1(c.what) == u"damaged record") {
            // Letters where the amount's digits stand.
            QFile f(centre.tmp + QStringLiteral("/docz0312.dbf"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const qsizetype at = bytes.indexOf("12.0000");
            ASSERT_GT(at, 0);
            // Seven bytes replace seven, so the record and file lengths stay right and only the
            // value of SUMZ is spoilt.
            bytes.replace(at, 7, "ab#cdef");
            // readAll left the position at the end of the file. Without going back, the changed
            // bytes would be appended after the good ones.
            f.seek(0);
            f.write(bytes);
        }
        const QString fault = planning::receivedTableFault(centre.db, centre.tmp, QStringLiteral("docz0312"));
        EXPECT_TRUE(fault.contains(QString::fromLatin1(c.named))) << c.what << ": " << fault.toStdString();
        EXPECT_TRUE(centre.column(centre.db, QStringLiteral("docz"), "N").isEmpty());
    }
}

TEST_F(BranchExchange, UnpackGetsTheNameAsOneArgument)
{
    // This script also writes each argument it got on a line of its own into args.txt, which shows
    // how the name was split and whether anything in it was expanded.
    writeScript(centre.db + QStringLiteral("/ARH_IN.sh"),
                "printf '%s\\n' \"$@\" > \"$3/args.txt\"\ncp -- \"$1z$2\" \"$3/docz0312.dbf\"\n");
    // If the name were pasted into a shell command line, $(touch pwned) would be run as a command.
    const QString name = centre.inout + QStringLiteral("/z12_$(touch pwned).arj");
    // createTable adds .dbf to the name, so the file is renamed afterwards to look like a received
    // archive.
    tables::createTable(centre.inout, QStringLiteral("z12_$(touch pwned).arj"), tables::paydocRecord);
    QFile::rename(centre.inout + QStringLiteral("/z12_$(touch pwned).arj.dbf"), name);
    ASSERT_TRUE(planning::unpackArchive(centre.db, name, centre.tmp, QStringLiteral("docz0312")));
    QFile args(centre.tmp + QStringLiteral("/args.txt"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // Exactly three arguments arrive: the folder with its slash, the name without the leading z
    // and otherwise unchanged, and the target folder. The space in the name did not split it.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{centre.inout + u'/', QStringLiteral("12_$(touch pwned).arj"), centre.tmp}));
    EXPECT_FALSE(QFile::exists(centre.db + QStringLiteral("/pwned")));
}

TEST_F(BranchExchange, AccountsFileAsAnOutsideReaderSeesIt)
{
    dbf::Table acc = dbf::Table::open(branch.db, QStringLiteral("koracc"));
    acc.append();
    acc.field("NAME").set(QStringLiteral("Сбербанк"));
    acc.field("ACC").set(QStringLiteral("40702810000000000001"));
    // N and R4 are set as numbers here, while the exported table has them as character fields of
    // width 5, so the reader gets "3" and "2" as text.
    acc.field("N").set(3);
    acc.field("R4").set(2);
    acc.field("SUM0").set(QStringLiteral("150.25"));
    acc.field("VIP").set(QStringLiteral("path"));
    acc.post();
    const planning::ExchangeRun run = planning::exportAccounts(branch.db, branch.tmp, QStringLiteral("0312"));
    // The account has no date, so its place in the line is empty and two spaces remain. The
    // balance is shown just as SUM0 holds it, with a point.
    EXPECT_EQ(run.lines.at(1), u"Счет № 40702810000000000001  дата  остаток 150.25");
    EXPECT_EQ(run.lines.last(), u"Итого выгружено 1 счетов ");
    // Each entry reads as name, type, width and decimals, so "NAME C 80 0" is an 80-character text
    // field.
    const QStringList fields = testsupport::readBackFields(branch.tmp).value(QStringLiteral("kor_0312"));
    // The count is asserted and not just expected, because the lines below reach up to index 24.
    ASSERT_EQ(fields.size(), 29);
    EXPECT_EQ(fields.at(1), u"NAME C 80 0");
    EXPECT_EQ(fields.at(13), u"N C 5 0");
    EXPECT_EQ(fields.at(17), u"R4 C 5 0");
    EXPECT_EQ(fields.at(24), u"NMPL C 80 0");
    const QList<QJsonObject> rows = testsupport::readBackRecords(branch.tmp + QStringLiteral("/kor_0312.dbf"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("NAME")).toString(), u"ЦФО 0312 Сбербанк");
    EXPECT_EQ(rows[0].value(QStringLiteral("N")).toString(), u"3");
    EXPECT_EQ(rows[0].value(QStringLiteral("R4")).toString(), u"2");
    // R1 was not set above, so the 1 comes from the export itself.
    EXPECT_EQ(rows[0].value(QStringLiteral("R1")).toString(), u"1");
}

TEST_F(BranchExchange, LogsAreCp1251WithCrLf)
{
    const QString path =
        planning::saveExchangeLog(branch.db, QStringLiteral("x.txt"), QStringLiteral("Заявки :\nИтого"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison is made on raw bytes: each line feed becomes CR LF, and the last line gets
    // one too, although the text passed in does not end with a line break.
    EXPECT_EQ(f.readAll(), text::encode(QStringLiteral("Заявки :\r\nИтого\r\n")));
}

// --- the window ---

struct FelkWindow : BranchExchange {
    // dialogs stands before ws because the workstation is given a reference to it; members are
    // destroyed in reverse order, so the dialogs outlive the workstation.
    testsupport::TestDialogs dialogs;
    std::unique_ptr<ui::Workstation> ws;
    Tw_felk* w = nullptr;

    explicit FelkWindow()
    {
        // The workstation runs on the centre's folders for both sides of the window, so the export
        // tests write there as well.
        ws = std::make_unique<ui::Workstation>(centre.root, dialogs);
        ws->state.db_path = centre.db;
        ws->state.tmp_dir = centre.tmp;
        ws->state.inout_dir = centre.inout;
        ws->create(w);
    }
};

// The code 0312 opens the export side and 03 the import side. The double click adds the import
// side to the export one.
TEST_F(FelkWindow, SidesByTheCodeAndBothAfterADoubleClick)
{
    ws->state.kpp_code = QStringLiteral("0312");
    w->show();
    EXPECT_FALSE(w->exportPanel->isHidden());
    EXPECT_TRUE(w->importPanel->isHidden());
    // The period ends yesterday and starts a week before that: with the clock at 14 December it
    // runs from the 6th to the 13th.
    EXPECT_EQ(w->dt2->date(), QDate(2026, 12, 13));
    EXPECT_EQ(w->dt1->date(), QDate(2026, 12, 6));
    w->Panel3DblClick();
    EXPECT_FALSE(w->importPanel->isHidden());
    // The sides are chosen when the window is shown, so it is hidden and shown again for the new
    // code to take effect.
    w->hide();
    ws->state.kpp_code = QStringLiteral("03");
    w->show();
    EXPECT_TRUE(w->exportPanel->isHidden());
    EXPECT_FALSE(w->importPanel->isHidden());
    w->hide();
}

TEST_F(FelkWindow, ExportWithAFailingArchiverLogsTheFailure)
{
    ws->state.kpp_code = QStringLiteral("0312");
    writeScript(centre.db + QStringLiteral("/ARH.sh"), "exit 1\n");
    w->show();
    // The expected error is queued before the click, as the message comes up while the click is
    // being handled.
    dialogs.expectError(QStringLiteral("Ошибка запуска АРХИВАТОРА"));
    w->Button2->click();
    dialogs.verifyDone();
    EXPECT_TRUE(w->m1->toPlainText().endsWith(u"Ошибка запуска АРХИВАТОРА-файл для отправки не сформирован"));
    // The failure is saved as well as shown: one protocol with the err prefix must be in the log
    // folder for that day.
    EXPECT_EQ(protocolsOfTheDay(centre.db + QStringLiteral("/log"), QStringLiteral("err")).size(), 1);
}

TEST_F(FelkWindow, ImportUnpacksThenTakesWithTheButtonsLockedBetween)
{
    prepared();
    branch.copyingScripts("0312");
    centre.copyingScripts("0312");
    planning::exportRequests(branch.db, branch.tmp, QStringLiteral("0312"));
    // The branch packs straight into the centre's exchange folder, which saves the step of
    // carrying the file over.
    ASSERT_TRUE(planning::packArchive(branch.db, centre.inout + QStringLiteral("/z12_1214"),
                                      branch.tmp + QStringLiteral("/docz0312.dbf")));
    ws->state.kpp_code = QStringLiteral("03");
    w->show();
    w->Button4->click(); // no branch chosen
    EXPECT_EQ(dialogs.lastShown(), u"Укажите код ЦФО");
    w->e1->setText(QStringLiteral("0312"));
    dialogs.expectOpenFile(centre.inout + QStringLiteral("/z12_1214.arj"));
    dialogs.expectAsk(QStringLiteral("Загружаем заявки ЦФО 0312 за 14.12?"), ui::Answer::Yes);
    w->Button4->click();
    dialogs.verifyDone();
    // Between unpacking and taking, only Button6 can be used. Starting another operation from
    // Button1, Button4 or Button5 has to wait until the unpacked table has been taken.
    EXPECT_TRUE(w->Button6->isEnabled());
    for (QPushButton* b : {w->Button1, w->Button4, w->Button5})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    w->Button6->click();
    EXPECT_FALSE(w->Button6->isEnabled());
    EXPECT_TRUE(w->Button1->isEnabled());
    // The closing line and the log name carry this installation's own code, 03, and not the
    // branch's 0312.
    EXPECT_TRUE(w->m1->toPlainText().contains(u"Итого загружено в модуль ПРИЕМ ЗАЯВОК 2 заявок ЦФО03"));
    EXPECT_EQ(centre.column(centre.db, QStringLiteral("docz"), "N").size(), 2);
    EXPECT_EQ(protocolsOfTheDay(centre.db + QStringLiteral("/log"), QStringLiteral("z03")).size(), 1);
    w->hide();
}

} // namespace

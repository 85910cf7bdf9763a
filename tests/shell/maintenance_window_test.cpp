// The maintenance window with scripted dialogs: which tables may be packed, pack and "Удалить все" on real
// files, the edit log (ten values, never the password), filters the parser refuses, tables another copy holds,
// and the scheduled packing: its report, a table held elsewhere, and a stop at any step leaving tables whole.
#include "main_window_fixture.h"

#include "../tables/dbf_read.h"
#include "platform/dbf/table_pack.h"
#include "platform/dbf/transaction.h"
#include "shell/db_maintenance.h"
#include "shell/maintenance_window.h"
#include "support/message_of.h"
#include "platform/sql/error.h"
#include "platform/sql/filter.h"
#include "tables/names.h"
#include "tables/record_move.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mainwindow_test;

namespace {

// A table "name" of `fields` text fields F1..Fn holding `rows` records "r<i>", every `deleteEvery`-th deleted.
void makeTable(const QString& folder, const QString& name, int rows, int deleteEvery = 0, int fields = 2)
{
    // Field lengths matter to the packing report test: two text fields of 12 and the deletion mark
    // make a record of 25 bytes.
    dbf::FieldList list;
    for (int f = 1; f <= fields; ++f)
        list << dbf::types::text(QStringLiteral("F%1").arg(f), 12);
    dbf::Table::create(folder, name, list);
    dbf::Table t = dbf::Table::open(folder, name, dbf::OpenMode::Exclusive);
    for (int i = 1; i <= rows; ++i) {
        t.append();
        // The first field alone gets a value; a test that needs the others fills them itself.
        t.field(0).set(QStringLiteral("r%1").arg(i));
        t.post();
        // The record just posted is marked deleted and still takes up its place in the file. With
        // 10 rows and a step of 2, r1, r3, r5, r7 and r9 stay live; a step of 0 deletes nothing.
        if (deleteEvery && i % deleteEvery == 0)
            t.remove();
    }
}

QStringList liveValues(const QString& folder, const QString& name)
{
    QStringList values;
    dbf::Table t = dbf::Table::open(folder, name);
    // The cursor passes over deleted records, so the values are the same before and after a pack,
    // which is what the tests compare.
    for (t.first(); !t.eof(); t.next())
        values << t.field(0).asString();
    return values;
}

// Another copy of the program holding a table open until it is destroyed.
class OtherCopy {
public:
    // Uses a child process and two pipes: one tells the parent that the table is open, the other
    // tells the child to let go. The constructor waits for the first signal, so the table is
    // already held when the test goes on.
    OtherCopy(const QString& folder, const QString& name)
    {
        int ready[2], quit[2];
        if (::pipe(ready) != 0 || ::pipe(quit) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        // The child first closes its own copy of the writing end of quit. Otherwise the pipe would
        // still have a writer after the parent closed its end, and the child's read would never
        // return.
        if (pid_ == 0) {
            ::close(quit[1]);
            dbf::Table held = dbf::Table::open(folder, name);
            char c = 'y';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(quit[0], &c, 1);
            ::_exit(0);
        }
        ::close(quit[0]);
        quit_ = quit[1];
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Closing the pipe ends the child's read, and waiting for the child makes sure the table is
    // free by the time the destructor returns.
    ~OtherCopy()
    {
        ::close(quit_);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int quit_ = -1;
};

// Each test starts with the window created and shown but no table open. The workspace in the bench
// holds the window; wnd just points to it.
struct MaintenanceTest : ::testing::Test {
    MaintenanceTest()
    {
        wnd = &bench.ws->create(bench.ws->wnd_bz1);
        wnd->show();
    }

    // Opens the file through "Открыть"; `error`, when given, is the error the window is expected to show.
    void open(const QString& file, const QString& error = {})
    {
        // The answers are queued before the click, because the click runs the whole dialog and
        // returns when the window has dealt with the file.
        bench.dialogs.expectOpenFile(file);
        if (!error.isEmpty())
            bench.dialogs.expectError(error);
        wnd->Button2->click();
    }

    // The namespace has to be spelled out: inside the struct the plain name would find this method
    // and not the shared function.
    QStringList logLines() { return mainwindow_test::logLines(bench.db); }

    Bench bench;
    Twnd_bz1* wnd = nullptr;
};

TEST_F(MaintenanceTest, PackAndIndexEnabledByTableName)
{
    // Packing and indexing are decided by the name alone, whatever its case, as DOCZ.DBF shows.
    // The budget tables b20071 and bp20071 allow both, doc-like tables packing alone, and kla and
    // nms neither.
    const struct {
        const char* file;
        bool pack;
        bool index;
    } cases[] = {
        {"kla.dbf", false, false}, {"b20071.dbf", true, true}, {"DOCZ.DBF", true, false},
        {"koracc.dbf", true, false}, {"bp20071.dbf", true, true}, {"nms.dbf", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        makeTable(bench.db, QString::fromLatin1(c.file), 1);
        open(bench.db + u'/' + QString::fromLatin1(c.file));
        EXPECT_EQ(wnd->Label1->text(), QString::fromLatin1(c.file));
        EXPECT_EQ(wnd->Label2->text(), QStringLiteral("1"));
        EXPECT_EQ(wnd->Button3->isEnabled(), c.pack);
        EXPECT_EQ(wnd->Button4->isEnabled(), c.index);
    }
}

TEST_F(MaintenanceTest, PackReportsTheRecordsLeft)
{
    // Every fifth of 1000 records is deleted, which leaves 800. The label shows 800 before the
    // pack too, since it counts live records.
    makeTable(bench.db, QStringLiteral("doc"), 1000, 5);
    open(bench.db + QStringLiteral("/doc.dbf"));
    EXPECT_EQ(wnd->Label2->text(), QStringLiteral("800"));
    wnd->Button3->click();
    EXPECT_EQ(bench.dialogs.lastShown(), QStringLiteral("База данных сжата. Количество записей 800"));
    EXPECT_EQ(wnd->Label2->text(), QStringLiteral("800"));
    ASSERT_TRUE(wnd->Tab.active());
    // The physical count is what proves the pack: it would still be 1000 if the deleted records
    // had merely been skipped.
    EXPECT_EQ(static_cast<ui::TableCursor*>(wnd->Tab.cursor())->table().physicalCount(), 800);
}

TEST_F(MaintenanceTest, IndexOfABudgetTablePacksIt)
{
    makeTable(bench.db, QStringLiteral("b20071"), 10, 2);
    open(bench.db + QStringLiteral("/b20071.dbf"));
    wnd->Button4->click();
    EXPECT_TRUE(bench.dialogs.shown().isEmpty());
    // Half of the 10 records were deleted and 5 remain in the file. The button works without a
    // message and leaves no .mdx file.
    EXPECT_EQ(static_cast<ui::TableCursor*>(wnd->Tab.cursor())->table().physicalCount(), 5);
    EXPECT_FALSE(QFile::exists(bench.db + QStringLiteral("/b20071.mdx")));
}

TEST_F(MaintenanceTest, DeleteAllMarksEveryRecordAndKeepsThem)
{
    makeTable(bench.db, QStringLiteral("kl"), 30);
    const QString file = bench.db + QStringLiteral("/kl.dbf");
    open(file);
    bench.dialogs.expectAsk(QStringLiteral("Удаляем все записи ?"), ui::Answer::No);
    wnd->Button6->click();
    // Answering No must leave all 30 records live; the same button is then pressed again with Yes.
    EXPECT_EQ(wnd->Tab.rowCount(), 30);

    bench.dialogs.expectAsk(QStringLiteral("Удаляем все записи ?"), ui::Answer::Yes);
    wnd->Button6->click();
    EXPECT_EQ(wnd->Label2->text(), QStringLiteral("0"));
    wnd->hide();
    EXPECT_TRUE(testsupport::readBackRecords(file).isEmpty());
    // Deleting marks the records and doesn't shrink the file: nothing is live, yet all 30 are
    // still there until the table is packed.
    EXPECT_EQ(dbf::Table::open(bench.db, QStringLiteral("kl")).physicalCount(), 30);
}

TEST_F(MaintenanceTest, PostedEditLogsTheFirstTenValues)
{
    makeTable(bench.db, QStringLiteral("t15"), 2, 0, 15);
    {
        dbf::Table t = dbf::Table::open(bench.db, QStringLiteral("t15"));
        t.first();
        t.edit();
        // Field positions count from 0 and names from F1, so position f holds F(f+1) and gets
        // "v(f+1)": position 1 is F2 with v2. F1 is left for the window to change.
        for (int f = 1; f < 15; ++f)
            t.field(f).set(QStringLiteral("v%1").arg(f + 1));
        t.post();
    }
    open(bench.db + QStringLiteral("/t15.dbf"));
    wnd->Tab.setValue(QStringLiteral("F1"), QStringLiteral("x1"));
    wnd->Tab.post();
    // The log has the new value of F1 followed by v2 to v10; v11 to v15 are cut off by the limit
    // of ten.
    EXPECT_EQ(logLines(), QStringList{"редакт.БД|t15.dbf/ x1 v2 v3 v4 v5 v6 v7 v8 v9 v10"});
}

TEST_F(MaintenanceTest, PasswordNeitherShownNorLogged)
{
    tables::createTable(bench.db, QStringLiteral("nms"), tables::userRecord);
    {
        dbf::Table users = dbf::Table::open(bench.db, QStringLiteral("nms"));
        users.append();
        users.field("KOD").set("ivanov");
        users.field("P").set("$argon2id$secret");
        users.post();
    }
    open(bench.db + QStringLiteral("/nms.dbf"));
    // The grid has no such column at all, while KOD, checked next, shows that the other columns
    // were built.
    EXPECT_EQ(wnd->DBGrid1->gridModel()->columnOf(QStringLiteral("P")), -1);
    EXPECT_GE(wnd->DBGrid1->gridModel()->columnOf(QStringLiteral("KOD")), 0);
    wnd->Tab.setValue(QStringLiteral("FIO"), QStringLiteral("Иванов"));
    wnd->Tab.post();
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("редакт.БД|nms.dbf/ ")) && log[0].contains(u"ivanov Иванов"))
        << log[0];
    // The edit changes another field, yet the log line carries the record's values, so the stored
    // secret has to be left out there as well.
    EXPECT_FALSE(log[0].contains(QStringLiteral("argon"))) << log[0];
}

TEST_F(MaintenanceTest, FilterAndItsRefusal)
{
    makeTable(bench.db, QStringLiteral("doc"), 12);
    // The expected text is taken from the parser itself on the same filter, so the test holds the
    // window to showing it unchanged and doesn't fix its wording.
    const QString refusal = testsupport::messageOf<sql::Error>([&] {
        dbf::Table t = dbf::Table::open(bench.db, QStringLiteral("doc"));
        sql::setFilter(t, QStringLiteral("F1='r1' and"));
    });
    open(bench.db + QStringLiteral("/doc.dbf"));
    wnd->Edit1->setText(QStringLiteral("F1='r1*'"));
    wnd->Button5->click();
    EXPECT_EQ(wnd->Label2->text(), QStringLiteral("4")); // r1, r10, r11, r12

    // The parser's text and place are shown and the table stays closed.
    wnd->Edit1->setText(QStringLiteral("F1='r1' and"));
    bench.dialogs.expectError(refusal);
    wnd->Button5->click();
    EXPECT_FALSE(wnd->Tab.active());
}

TEST_F(MaintenanceTest, FilesThatCannotBeOpened)
{
    // Not a dBase table, and a table another copy holds: the engine's messages, nothing open.
    const QString text = bench.db + QStringLiteral("/notes.dbf");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text, no header at all\n");
    }
    // The engine is asked to open the same file directly, and the window must show exactly that
    // error.
    open(text, testsupport::messageOf<dbf::Error>([&] { dbf::Table::open(bench.db, "notes.dbf"); }));
    EXPECT_FALSE(wnd->Tab.active());

    makeTable(bench.db, QStringLiteral("docz"), 3);
    // The holder lives until the end of the test, so the table is in use both when the expected
    // message is taken and when the window tries to open it.
    OtherCopy other(bench.db, QStringLiteral("docz"));
    open(bench.db + QStringLiteral("/docz.dbf"), testsupport::messageOf<dbf::Error>([&] {
             dbf::Table::open(bench.db, "docz.dbf", dbf::OpenMode::Exclusive);
         }));
    EXPECT_FALSE(wnd->Tab.active());
    EXPECT_TRUE(bench.dialogs.shown().last().contains(QString::fromUtf8(dbf::tableInUseText)));
}

TEST_F(MaintenanceTest, ScheduledPackingReport)
{
    makeTable(bench.db, QStringLiteral("doc"), 100, 4);
    makeTable(bench.db, QStringLiteral("KL"), 10);
    makeTable(bench.db, QStringLiteral("edgvr5a"), 10, 1);
    // Measured before packing, while the deleted records still count towards the size.
    const qint64 docSize = QFileInfo(bench.db + QStringLiteral("/doc.dbf")).size();
    // The size is the 97-byte header, 100 records and one end byte: 97 + 100 * 25 + 1 = 2598,
    // which gives back 25 bytes a record.
    const qint64 recordSize = (docSize - 1 - 97) / 100; // header of two fields: 32 + 2 * 32 + 1
    makeTable(bench.db, QStringLiteral("kla"), 10, 2);
    // This table is held elsewhere, so it gets a message of its own and no line in the report; the
    // packing of the others goes on.
    OtherCopy other(bench.db, QStringLiteral("kla"));

    wnd->Button7->click();
    const QStringList shown = bench.dialogs.shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Ошибка открытия БД kla"));
    QStringList expected = {QStringLiteral("Итоги упаковки "), QString()};
    for (const QString& name : shell::scheduledPackTables()) {
        if (name == u"kla")
            continue;
        // doc frees 25 records of 25 bytes, 625 in total, and edgvr5a, with every record deleted,
        // frees 250. The rest report 0, including listed tables that do not exist in this folder.
        const qint64 freed = name == u"doc" ? 25 * recordSize : name == u"edgvr5a" ? 10 * recordSize : 0;
        expected << name + u'-' + QString::number(freed);
    }
    EXPECT_EQ(shown[1].split(QStringLiteral("\r\n")), expected);
    EXPECT_EQ(shell::scheduledPackTables().size(), 30);
    EXPECT_EQ(liveValues(bench.db, QStringLiteral("doc")).size(), 75);
    EXPECT_EQ(logLines(), QStringList{"упаковка БД|"});
}

// An operation under way in another copy has its journal name records of doc and docz by number: neither table is
// packed, by the button or by the scheduled packing, until the operation ends.
TEST_F(MaintenanceTest, PackRefusedBesideAnOperationUnderWay)
{
    // doc starts with r1, r3 and r5 live, docz with r1 and r3. The operation moves r5 across,
    // which explains the counts of 2 and 3 at the end.
    makeTable(bench.db, QStringLiteral("doc"), 6, 2);
    makeTable(bench.db, QStringLiteral("docz"), 4, 2);
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another copy's operation under way: its journal names doc and docz and it holds their records, while its
        // cursors of the tables are closed (so that they open here for the pack).
        dbf::Transaction tx;
        {
            dbf::Table doc = dbf::Table::open(bench.db, QStringLiteral("doc"));
            dbf::Table docz = dbf::Table::open(bench.db, QStringLiteral("docz"));
            doc.last();
            // The move stays uncommitted until the parent sends its byte, so the journal exists
            // for as long as the refusals are being checked.
            tables::moveRecord(doc, docz, {});
        }
        char c = 'w';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);
        tx.commit();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has made the move; without this wait the pack could run before there
    // was a journal to refuse it.
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    const QString refusal = QStringLiteral("не сжата: в папке %1/journal есть журнал незавершенной операции с "
                                           "записями этой таблицы. Сжатие изменило бы номера записей, на которые он "
                                           "указывает")
                                .arg(bench.db);

    open(bench.db + QStringLiteral("/docz.dbf"));
    wnd->Button3->click();
    EXPECT_EQ(bench.dialogs.shown(), QStringList{QStringLiteral("Таблица docz.dbf ") + refusal});
    wnd->Button1->click();

    bench.dialogs.clearShown();
    wnd->Button7->click();
    // The report opens with its title and an empty line, so the tables start at index 2: zelto005,
    // which has no file here and frees 0, then doc and docz with the refusal in place of a number.
    const QStringList lines = bench.dialogs.lastShown().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(2, 3), (QStringList{"zelto005-0", "doc-" + refusal, "docz-" + refusal}));

    // Once the operation has ended the tables pack as usual.
    (void)!::write(toChild[1], &c, 1);
    int status = 0;
    // The child exits after its commit, so waiting for it guarantees that the operation is over
    // before packing is tried again. The exit status shows that the commit went through.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    bench.dialogs.clearShown();
    wnd->Button7->click();
    for (const QString& line : bench.dialogs.lastShown().split(QStringLiteral("\r\n")).mid(3, 2))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^docz?-[0-9]+$")).match(line).hasMatch()) << line;
    // The deleted records are gone and the moved one is counted in its new table: two live records
    // in doc and three in docz, with nothing else in the files.
    EXPECT_EQ(dbf::Table::open(bench.db, QStringLiteral("doc")).physicalCount(), 2);
    EXPECT_EQ(dbf::Table::open(bench.db, QStringLiteral("docz")).physicalCount(), 3);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

TEST(ScheduledPacking, StopAtAnyStepLeavesEveryTableWhole)
{
    testsupport::TempHome home;
    const QString db = home.path();
    const QStringList names = {QStringLiteral("doc"), QStringLiteral("docz"), QStringLiteral("kl")};
    // The tables are made once, before the loop, so each run works on the files the previous stop
    // left behind. Of 40 records 13 are deleted, and the 27 live ones must stay the same
    // throughout.
    const QStringList before = [&] {
        QStringList all;
        for (const QString& name : names) {
            makeTable(db, name, 40, 3);
            all << liveValues(db, name).join(u',');
        }
        return all;
    }();
    // Each pack reaches two steps (no memo): the run is ended at every one of the six in turn.
    for (int stop = 1; stop <= 2 * int(names.size()); ++stop) {
        SCOPED_TRACE(stop);
        // The run is ended in a child process, so the hook and the sudden exit do not touch the
        // test itself.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int reached = 0;
            dbf::detail::packStepHook = [&](dbf::detail::PackStep) {
                // Leaving with _exit from inside the hook runs no destructors, so nothing tidies
                // up the half-done pack, much as if the program had been killed there.
                if (++reached == stop)
                    ::_exit(0);
            };
            // Reaching the line after this call means the chosen step never came up. The child
            // then exits with 1 and the test fails, so a stop that didn't happen can't pass as a
            // success.
            shell::scheduledPack(db, [](const QString&) {});
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Every table is compared after every stop, both the one being packed and those before and
        // after it in the run.
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(liveValues(db, names[i]).join(u','), before[i]) << names[i].toStdString();
    }
}

} // namespace

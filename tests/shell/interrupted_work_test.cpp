// What copies that stopped leave in the shared folders, cleared at start-up: the journals of their operations in
// every folder a table may live in (the database folder, the plan folders, the folders under them, the local
// folder), the scratch tables of a table they were making, and the scratch names of what they were writing into a
// bank's or an export folder; what a copy at work holds is left alone.
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/local_folder.h"
#include "shell/interrupted_work.h"
#include "shell/operation_log.h"
#include "support/crash_points.h"
#include "support/message_of.h"
#include "support/played_links.h"
#include "support/temp_home.h"
#include "tables/bank_client_layouts.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/table_once.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

struct InterruptedWork : ::testing::Test {
    testsupport::TempHome home;
    ui::WorkingState st;

    InterruptedWork()
    {
        st.db_path = home.file(QStringLiteral("db"));
        st.inplan_dir = home.file(QStringLiteral("inplan"));
        st.plan_db_path = home.file(QStringLiteral("plan/db"));
        st.local_db_dir = home.file(QStringLiteral("qel/db"));
        for (const QString& f : {st.db_path, st.inplan_dir, st.plan_db_path, st.local_db_dir})
            QDir().mkpath(f);
    }

    // Runs `step` in a child that ends (no clean-up) when `stop` says so at a write or sync.
    static void stopped(const std::function<bool(dbf::detail::IoStep)>& stop, const std::function<void()>& step)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            dbf::detail::ioHook = [&](dbf::detail::IoStep s) {
                if (stop(s))
                    ::_exit(0);
            };
            step();
            ::_exit(1);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the step was not stopped";
    }

    static QStringList live(const QString& folder)
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(folder, QStringLiteral("t"));
        for (t.first(); !t.eof(); t.next())
            out << t.field("op").asString();
        return out;
    }

    static QStringList journalFiles(const QString& folder)
    {
        return QDir(folder + QStringLiteral("/journal")).entryList(QDir::Files);
    }

    static QStringList scratchNames(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("~*")}, QDir::Files);
    }
};

// A stop before the journal holds anything leaves it empty; a stop after the operation's first write leaves a table
// half-written. Start-up removes the first and rolls back the second, in each folder.
TEST_F(InterruptedWork, JournalsOfStoppedCopiesRolledBackInEveryFolder)
{
    const QString dictionaries = st.db_path + QStringLiteral("/spr2024");
    QDir().mkpath(dictionaries);
    struct Stop {
        const char* what;
        std::function<bool(dbf::detail::IoStep)> at;
    };
    for (const QString& folder : {st.db_path, st.inplan_dir, st.plan_db_path, dictionaries, st.local_db_dir}) {
        tables::createTable(folder, QStringLiteral("t"), tables::operationLog);
        {
            dbf::Table t = dbf::Table::open(folder, QStringLiteral("t"));
            t.append();
            t.field("op").set(QStringLiteral("до"));
            t.post();
        }
        int tableWrites = 0;
        const Stop stops[] = {
            {"empty journal", [](dbf::detail::IoStep) { return true; }},
            {"half written",
             [&](dbf::detail::IoStep s) { return s == dbf::detail::IoStep::TableWrite && ++tableWrites == 2; }},
        };
        for (const Stop& stop : stops) {
            SCOPED_TRACE(folder.toStdString() + ": " + stop.what);
            stopped(stop.at, [&] {
                dbf::Transaction tx;
                dbf::Table t = dbf::Table::open(folder, QStringLiteral("t"));
                t.first();
                t.edit();
                t.field("op").set(QStringLiteral("после"));
                t.post();
                t.append();
                t.field("op").set(QStringLiteral("новая"));
                t.post();
                tx.commit();
            });
            ASSERT_EQ(journalFiles(folder).size(), 1);
            EXPECT_EQ(shell::recoverInterruptedWork(st), QStringList());
            EXPECT_EQ(journalFiles(folder), QStringList());
            EXPECT_EQ(live(folder), QStringList{QStringLiteral("до")});
        }
    }
}

// A maker stopped between making a table under its scratch name and linking it leaves the scratch table; one stopped
// after the link, a second name of the live table. Start-up removes both; a maker at work keeps its own.
TEST_F(InterruptedWork, ScratchTablesOfStoppedMakersRemoved)
{
    const QString db = st.db_path;
    for (const QString& folder : {db, st.inplan_dir}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            tables::createTableOnce(folder, QStringLiteral("lg2403"), [&](const QString& scratch) {
                tables::createTable(folder, scratch, tables::operationLog);
                ::_exit(0);
            });
            ::_exit(1);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_FALSE(scratchNames(folder).isEmpty());
    }
    tables::createTableOnce(db, QStringLiteral("lg2404"),
                            [&](const QString& scratch) { tables::createTable(db, scratch, tables::operationLog); });
    {
        dbf::Table log = dbf::Table::open(db, QStringLiteral("lg2404"));
        log.append();
        log.field("op").set(QStringLiteral("живой"));
        log.post();
    }
    ASSERT_EQ(::link(QFile::encodeName(db + QStringLiteral("/lg2404.dbf")).constData(),
                     QFile::encodeName(db + QStringLiteral("/~99999_lg2404.dbf")).constData()),
              0);

    bool keptWhileMaking = false;
    tables::createTableOnce(db, QStringLiteral("lg2405"), [&](const QString& scratch) {
        tables::createTable(db, scratch, tables::operationLog);
        EXPECT_EQ(shell::recoverInterruptedWork(st), QStringList());
        keptWhileMaking = dbf::Table::exists(db, scratch);
    });
    EXPECT_TRUE(keptWhileMaking);
    EXPECT_EQ(scratchNames(db), QStringList());
    EXPECT_EQ(scratchNames(st.inplan_dir), QStringList());
    EXPECT_EQ(QDir(db).entryList(QDir::Files),
              (QStringList{QStringLiteral("lg2404.dbf"), QStringLiteral("lg2405.dbf")}));
    dbf::Table log = dbf::Table::open(db, QStringLiteral("lg2404"));
    EXPECT_EQ(log.recordCount(), 1);
}

// A copy making the month's log stopped at any write, sync or name given on the way, on every file system played:
// start-up leaves the whole table or no table, and nothing else beside it; the next record goes into the one table.
// Where the table cannot be put in place for a reason of its own (a full disk), nothing is left either.
TEST_F(InterruptedWork, AMakerOfATableStoppedAnywhereLeavesItWholeOrNone)
{
    const QString db = st.db_path;
    const shell::LogRecord record =
        shell::logRecord(QStringLiteral("op"), QStringLiteral("copy"), QStringLiteral("запись"),
                         QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    const auto records = [&] {
        return dbf::Table::exists(db, QStringLiteral("lg2403"))
                   ? dbf::Table::open(db, QStringLiteral("lg2403")).recordCount()
                   : qint64(-1);
    };
    for (const testsupport::Links links : testsupport::allLinks) {
        SCOPED_TRACE(testsupport::linksName(links));
        const testsupport::PlayedLinks played(links);
        const bool refused = links == testsupport::Links::DiskFull;
        const int points = testsupport::forEachCrashPoint(
            [&] {
                QDir(db).removeRecursively();
                QDir().mkpath(db);
            },
            [&] {
                try {
                    shell::writeLog(db, record);
                } catch (const dbf::Error&) {
                    if (!refused)
                        throw;
                }
            },
            [&](int k) {
                EXPECT_EQ(shell::recoverInterruptedWork(st), QStringList()) << k;
                const QStringList left = QDir(db).entryList(QDir::Files | QDir::Hidden | QDir::System);
                EXPECT_TRUE(left.isEmpty() || (!refused && left == QStringList{"lg2403.dbf"}))
                    << "point " << k << ": " << left.join(u' ').toStdString();
                if (refused)
                    return;
                const qint64 before = records();
                shell::writeLog(db, record);
                EXPECT_EQ(records(), std::max<qint64>(before, 0) + 1) << "point " << k;
                EXPECT_EQ(QDir(db).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"lg2403.dbf"});
            });
        EXPECT_GE(points, refused ? 1 : 2);
    }
    const testsupport::PlayedLinks played(testsupport::Links::DiskFull);
    EXPECT_EQ(testsupport::messageOf<dbf::Error>([&] { shell::writeLog(db, record); }),
              QStringLiteral("Не удалось создать таблицу lg2403: на диске нет места (таблица lg2403.dbf)"));
}

// Names a writer left in a folder beside what it writes: hidden scratch names, scratch tables and their owner files,
// and journals or links of transactions in its journals folder.
static QStringList leftBeside(const QString& folder)
{
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(u'.') || name.startsWith(u'~'))
            out << name;
    for (const QString& name : QDir(folder + QStringLiteral("/journal")).entryList(QDir::Files | QDir::Hidden))
        if (name != u"files.lck")
            out << QStringLiteral("journal/") + name;
    return out;
}

static QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy stopped while it writes into a bank's folder (an account's of koracc, or the local one of the currency
// orders) or an export folder leaves scratch names there: the new content of a file and what it took aside, with
// its transaction's journal or after it, or a table it was making from a template. Start-up removes them all, what
// was taken aside back in place unless the new content was; the scratch names of a copy at work stay.
TEST_F(InterruptedWork, ScratchNamesOfStoppedWritersRemovedFromBankAndExportFolders)
{
    const QString exchange = home.file(QStringLiteral("bank/1c")), text = home.file(QStringLiteral("bank/text")),
                  table = home.file(QStringLiteral("bank/table"));
    st.out_sbud_dir = home.file(QStringLiteral("out_sbud"));
    const QString exports = st.out_sbud_dir + QStringLiteral("/doc"), currency = files::localFolder() + "/1";
    for (const QString& f : {exchange, text, table, exports, currency})
        QDir().mkpath(f);
    tables::createTable(st.db_path, QStringLiteral("koracc"), tables::accountRecord);
    tables::createTable(st.db_path, QStringLiteral("work"), tables::bankWork);
    {
        dbf::Table accounts = dbf::Table::open(st.db_path, QStringLiteral("koracc"));
        for (const auto& [type, folder] : {std::pair{"3", exchange}, {"1", text}, {"6", table}}) {
            accounts.append();
            accounts.field("TP").set(QString::fromLatin1(type));
            accounts.field("PATH").set(folder);
            accounts.post();
        }
    }
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    };

    // A file written anew (what stood there taken aside) and a file taken away, each with what it leaves once done.
    struct Writer {
        const char* what;
        QString folder;
        QString file;
        QByteArray done;
        std::function<void()> write;
    };
    const auto writeAnew = [](const QString& path) {
        return [path] {
            dbf::Transaction tx;
            tx.writeFile(path, [](std::optional<std::string_view>, const auto& write) { write("после"); });
            tx.commit();
        };
    };
    const Writer writers[] = {
        {"the exchange file", exchange, exchange + QStringLiteral("/klbank.txt"), "после",
         writeAnew(exchange + QStringLiteral("/klbank.txt"))},
        {"an order's text file", text, text + QStringLiteral("/77.txt"), "после", writeAnew(text + "/77.txt")},
        {"a currency order's file taken away", currency, currency + QStringLiteral("/40.txt"), "",
         [&] {
             dbf::Transaction tx;
             tx.removeFile(currency + QStringLiteral("/40.txt"));
             tx.commit();
         }},
    };
    // Stopped in the middle (its journal rolled back at start-up) or once its journal went (the step done).
    struct Stop {
        const char* what;
        bool done;
        std::function<bool(dbf::detail::IoStep)> at;
    };
    bool journalGone = false; // in the child
    const Stop stops[] = {
        {"with its new content written or the file taken aside", false,
         [](dbf::detail::IoStep s) {
             return s == dbf::detail::IoStep::FileSync || s == dbf::detail::IoStep::JournalRemove;
         }},
        {"after its journal went", true,
         [&](dbf::detail::IoStep s) {
             journalGone = journalGone || s == dbf::detail::IoStep::JournalRemove;
             return journalGone && s == dbf::detail::IoStep::FileRename;
         }},
    };
    for (const Writer& w : writers) {
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::string(w.what) + ", stopped " + stop.what);
            put(w.file, "до");
            stopped(stop.at, w.write);
            ASSERT_FALSE(leftBeside(w.folder).isEmpty());
            EXPECT_EQ(shell::recoverInterruptedWork(st), QStringList());
            EXPECT_EQ(leftBeside(w.folder), QStringList());
            EXPECT_EQ(contentOf(w.file), stop.done ? w.done : QByteArray("до"));
        }
    }
    for (const QString& folder : {table, exports}) {
        stopped([](dbf::detail::IoStep) { return false; },
                [&] {
                    tables::createTableOnce(folder, QStringLiteral("work"), [&](const QString& scratch) {
                        dbf::Table::copy(st.db_path, QStringLiteral("work"), folder, scratch);
                        ::_exit(0);
                    });
                });
        ASSERT_FALSE(leftBeside(folder).isEmpty());
    }
    EXPECT_EQ(shell::recoverInterruptedWork(st), QStringList());
    EXPECT_EQ(leftBeside(table), QStringList());
    EXPECT_EQ(leftBeside(exports), QStringList());

    // A copy at work: its new exchange file and the table it is making keep their scratch names.
    bool fileKept = false, tableKept = false;
    {
        dbf::Transaction tx;
        tx.writeFile(exchange + QStringLiteral("/klbank.txt"),
                     [](std::optional<std::string_view>, const auto& write) { write("живой"); });
        tables::createTableOnce(table, QStringLiteral("work"), [&](const QString& scratch) {
            dbf::Table::copy(st.db_path, QStringLiteral("work"), table, scratch);
            EXPECT_EQ(shell::recoverInterruptedWork(st), QStringList());
            tableKept = dbf::Table::exists(table, scratch);
            fileKept = leftBeside(exchange).filter(QRegularExpression(QStringLiteral("^\\."))).size() == 2;
        });
        tx.commit();
    }
    EXPECT_TRUE(fileKept);
    EXPECT_TRUE(tableKept);
    EXPECT_EQ(contentOf(exchange + QStringLiteral("/klbank.txt")), QByteArray("живой"));
    EXPECT_EQ(leftBeside(exchange), QStringList());
    EXPECT_EQ(leftBeside(table), QStringList());
}

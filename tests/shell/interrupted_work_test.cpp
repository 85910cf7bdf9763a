// What copies that stopped leave in the shared folders, cleared at start-up: the journals of their operations in
// every folder a table may live in (the database folder, the plan folders, the folders under them, the local
// folder), and the scratch tables of a table they were making; what a copy at work holds is left alone.
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "shell/interrupted_work.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/table_once.h"

#include <QDir>
#include <QFile>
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

// The operation log: how a text is split, the month's table, and its first record written by two copies at once.
#include "shell/operation_log.h"

#include "platform/dbf/table.h"
#include "support/gui_support.h"
#include "support/played_disk.h"
#include "support/played_links.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {
const QDateTime kNoon(QDate(2026, 12, 1), QTime(12, 5, 9));
}

TEST(OperationLog, TextSplitIntoKomAndR2)
{
    struct Case {
        int length;
        int kom;
        int r2;
    };
    const Case cases[] = {{0, 0, 0}, {50, 50, 0}, {51, 50, 1}, {75, 50, 25}, {80, 50, 25}};
    for (const Case& c : cases) {
        QString text;
        for (int i = 0; i < c.length; ++i)
            text += QChar(u'а' + i % 32);
        const auto r = shell::logRecord("op", "fio", text, kNoon);
        EXPECT_EQ(r.kom, text.left(c.kom)) << c.length;
        EXPECT_EQ(r.r2, text.mid(50, c.r2)) << c.length;
    }
    const auto r = shell::logRecord("редакт.БД", "Константинопольский К.К.", "x", kNoon);
    EXPECT_EQ(r.fm, "Константинополь");
    EXPECT_EQ(r.tm, "12:05:09");
}

TEST(OperationLog, MonthTableMadeOnFirstRecordOfTheMonth)
{
    testsupport::TempHome home;
    shell::writeLog(home.path(), shell::logRecord("БДДС ", "Иванов И.И.", QString(80, u'ж'), kNoon));
    shell::writeLog(home.path(), shell::logRecord("инн", "Иванов И.И.", "второй", kNoon.addDays(-1)));
    dbf::Table dec = dbf::Table::open(home.path(), "lg2612");
    ASSERT_EQ(dec.recordCount(), 1);
    dec.first();
    EXPECT_EQ(dec.field("op").asString(), "БДДС");
    EXPECT_EQ(dec.field("kom").asString(), QString(50, u'ж'));
    EXPECT_EQ(dec.field("r2").asString(), QString(25, u'ж'));
    EXPECT_EQ(dec.field("dt").asDate(), QDate(2026, 12, 1));
    EXPECT_EQ(dec.field("tm").asString(), "12:05:09");
    EXPECT_EQ(dbf::Table::open(home.path(), "lg2611").recordCount(), 1);
}

// A full disk refuses the month's new table: told by the table's own name with the cause, nothing left in the folder.
TEST(OperationLog, AFullDiskRefusesTheMonthsTableByItsName)
{
    testsupport::TempHome home;
    {
        const testsupport::PlayedDisk full(home.path(), testsupport::DiskFault::Full);
        try {
            shell::writeLog(home.path(), shell::logRecord("op", "fio", "x", kNoon));
            ADD_FAILURE() << "written";
        } catch (const platform::MessageError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Не удалось создать таблицу %1/lg2612.dbf: на диске нет места").arg(home.path()));
        }
    }
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList());
}

// Four copies making the month's table at once, whether the folder's file system makes hard links or not: one makes
// it and every copy's record is in it.
TEST(OperationLog, TwoCopiesStartTheMonthTogether)
{
    testsupport::onEachPlacingFileSystem([&] {
        testsupport::TempHome home;
        constexpr int kCopies = 4;
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int c = 0; c < kCopies; ++c) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                char x;
                (void)!read(go[0], &x, 1); // all start when the parent closes the pipe
                try {
                    shell::writeLog(home.path(), shell::logRecord("op", "copy", QString::number(c), kNoon));
                } catch (const std::exception& e) {
                    fprintf(stderr, "copy %d: %s\n", c, e.what());
                    _exit(1);
                }
                _exit(0);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : children) {
            int status = -1;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(dbf::Table::open(home.path(), "lg2612").recordCount(), kCopies);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 1); // no table left under a temporary name
    });
}

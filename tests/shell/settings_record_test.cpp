// The settings record: what start-up reads, and counters raised by several copies at once.
#include "shell/settings_record.h"

#include "shell/work_folder.h"
#include "support/gui_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using shelltest::WorkFolder;

// The settings come from the first record, but lastSim follows the newest one: with a single
// record it is "/in/first", and after three records sim is still "/in/first" while lastSim is
// "/in/last".
TEST(SettingsRecord, FirstRecordAndSimOfTheLast)
{
    WorkFolder w;
    w.addSettings("/in/first");
    EXPECT_EQ(shell::readSettingsAtStart(w.db).lastSim, "/in/first");
    w.addSettings("/in/second");
    w.addSettings("/in/last");
    const auto s = shell::readSettingsAtStart(w.db);
    EXPECT_EQ(s.sim, "/in/first");
    EXPECT_EQ(s.lastSim, "/in/last");
}

TEST(SettingsRecord, CounterTexts)
{
    EXPECT_EQ(shell::parseCounter(" 120 "), 120);
    for (const char* bad : {"", "12a", "1,5", "abc"})
        EXPECT_FALSE(shell::parseCounter(QString::fromLatin1(bad))) << bad;
}

TEST(SettingsRecord, RaiseNumberAndTextCounters)
{
    WorkFolder w;
    w.addSettings("", "", 41, "999");
    w.addSettings("", "", 7, "5"); // later records are not settings
    dbf::Table data = shell::openSettings(w.db);
    EXPECT_EQ(shell::raiseCounter(data, "NUM"), 42);
    // R2 keeps its number as text, so 999 + 1 has to be stored as "1000", one character longer.
    EXPECT_EQ(shell::raiseCounter(data, "R2"), 1000);
    EXPECT_EQ(shell::raiseCounter(w.db, "NUMPP2", 5), 5);
    data.first();
    data.refresh();
    EXPECT_EQ(data.field("R2").asString(), "1000");
    EXPECT_EQ(data.field("NUM").asInt(), 42);
    data.last();
    EXPECT_EQ(data.field("NUM").asInt(), 7);
}

TEST(SettingsRecord, TwoCopiesNeverGetTheSameNumber)
{
    WorkFolder w;
    w.addSettings("", "", 0, "0");
    constexpr int kCopies = 4;
    constexpr int kEach = 25;
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    std::vector<pid_t> children;
    for (int c = 0; c < kCopies; ++c) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(results[0]);
            // Each child opens the table after the fork, because descriptors inherited from the
            // parent would share one file offset between the copies.
            dbf::Table data = shell::openSettings(w.db);
            data.setLockWait(20000);
            for (int i = 0; i < kEach; ++i) {
                // Eight bytes stay below PIPE_BUF, so writes of different children cannot
                // interleave inside a number.
                const qint64 v = shell::raiseCounter(data, "R2");
                (void)!write(results[1], &v, sizeof v);
            }
            // _exit runs no destructors, so the child does not destroy the parent's w, and it does
            // not go on into the remaining tests.
            _exit(0);
        }
        children.push_back(pid);
    }
    // While the parent holds its write end open, read never reports the end of the pipe and the
    // loop below would hang.
    close(results[1]);
    std::vector<qint64> got;
    qint64 v;
    while (read(results[0], &v, sizeof v) == sizeof v)
        got.push_back(v);
    close(results[0]);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), size_t(kCopies * kEach));
    // 4 x 25 raises starting from 0 must give exactly 1 to 100; a repeated or skipped number no
    // longer matches its index.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], qint64(i + 1));
}

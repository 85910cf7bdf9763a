// Presence files between two running copies: the second copy is a forked process holding its file.
#include "shell/presence.h"

#include "support/temp_home.h"
#include "support/gui_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using shell::Presence;

namespace {

// Another copy of the program: takes the presence file of tag/module in a child process and holds it until
// stopped (or killed, like a copy that crashed). A later copy inherits the earlier ones' pipe ends, so copies are
// stopped in reverse order of making.
class PresenceCopy {
public:
    PresenceCopy(const QString& logs, const QString& tag, int module)
    {
        int ready[2], quit[2];
        if (pipe(ready) != 0 || pipe(quit) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(quit[1]); // so that the parent closing its end is seen as the order to stop
            char ok = 'n';
            try {
                Presence p(logs, tag, true);
                p.logsin(module);
                ok = 'y';
                (void)!write(ready[1], &ok, 1);
                char c;
                (void)!read(quit[0], &c, 1);
            } catch (...) {
                (void)!write(ready[1], &ok, 1);
            }
            _exit(0);
        }
        close(ready[1]);
        close(quit[0]);
        quit_ = quit[1];
        char c = 'n';
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        holding_ = c == 'y';
    }
    ~PresenceCopy() { stop(); }
    bool holding() const { return holding_; }
    void stop()
    {
        if (pid_ <= 0)
            return;
        close(quit_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    void crash()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(quit_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int quit_ = -1;
    bool holding_ = false;
};

class PresenceTest : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(logs); }
    void touch(const QString& name) { QFile(logs + "/" + name).open(QIODevice::WriteOnly); }
    QStringList files() const { return QDir(logs).entryList(QDir::Files, QDir::Name); }

    testsupport::TempHome home;
    const QString logs = home.file("db/logs");
};

TEST_F(PresenceTest, ListsHeldFilesAndDeletesTheRest)
{
    PresenceCopy other(logs, QStringLiteral("Петров_ПП"), 1);
    PresenceCopy odd(logs, QStringLiteral("Сидоров"), 7);
    ASSERT_TRUE(other.holding());
    ASSERT_TRUE(odd.holding());
    touch(QStringLiteral("Старый.0")); // left by a copy that ended without cleaning up
    touch(QStringLiteral("junk.7"));
    Presence mine(logs, QStringLiteral("Иванов_ИИ"), true);
    mine.logsin(0);
    mine.logsin(4); // leaves Иванов_ИИ.0 on disk, no longer held

    EXPECT_EQ(shell::whoIsIn(logs),
              QStringLiteral("\r\nИванов_ИИ- в модуле бюджета\r\nПетров_ПП- в модуле заявок "));
    EXPECT_EQ(files(), (QStringList{"Иванов_ИИ.4", "Петров_ПП.1", "Сидоров.7"}));
}

TEST_F(PresenceTest, CopyThatCrashedIsCleanedUp)
{
    PresenceCopy other(logs, QStringLiteral("Петров_ПП"), 2);
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(shell::whoIsIn(logs), QStringLiteral("\r\nПетров_ПП- в модуле п.п "));
    other.crash();
    EXPECT_EQ(shell::whoIsIn(logs), QString());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(PresenceTest, SameUserTwiceIsRefused)
{
    PresenceCopy first(logs, QStringLiteral("Иванов_ИИ"), 0);
    ASSERT_TRUE(first.holding());
    Presence second(logs, QStringLiteral("Иванов_ИИ"), true);
    EXPECT_THROW(second.logsin(0), shell::PresenceError);
    // leaving a module this copy does not hold never deletes the other copy's file
    second.logsout(0);
    EXPECT_EQ(files(), QStringList{"Иванов_ИИ.0"});
    first.stop();
    EXPECT_NO_THROW(second.logsin(0));
}

TEST_F(PresenceTest, LeavingAModuleDeletesItsFile)
{
    Presence p(logs, QStringLiteral("Иванов_ИИ"), true);
    p.logsin(5);
    p.logsout(5);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(p.heldModule(), -1);
}

TEST_F(PresenceTest, OffTouchesNoFile)
{
    touch(QStringLiteral("Иванов_ИИ.1"));
    Presence p(logs, QStringLiteral("Иванов_ИИ"), false);
    p.logsin(0);
    p.logsout(1);
    EXPECT_EQ(files(), QStringList{"Иванов_ИИ.1"});
}

// Runs work in a child process under another system account (nobody) and returns what it answered.
QByteArray asAnotherAccount(const std::function<QByteArray()>& work)
{
    int answer[2];
    if (pipe(answer) != 0)
        return "pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(answer[0]);
        QByteArray out = "no account";
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            try {
                out = work();
            } catch (const std::exception& e) {
                out = e.what();
            }
        }
        (void)!write(answer[1], out.constData(), size_t(out.size()));
        _exit(0);
    }
    close(answer[1]);
    QByteArray got;
    char buffer[256];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    close(answer[0]);
    waitpid(pid, nullptr, 0);
    return got;
}

TEST_F(PresenceTest, CopyOfAnotherAccountSeesHeldFilesAndTakesOverFreeOnes)
{
    // Copies on other machines run under other accounts, which may not open another's presence file for writing.
    if (geteuid() != 0)
        GTEST_SKIP() << "switching accounts needs root";
    for (const QString& dir : {home.path(), home.file("db"), logs})
        chmod(QFile::encodeName(dir).constData(), 0777);
    Presence mine(logs, QStringLiteral("Иванов_ИИ"), true);
    mine.logsin(0);
    touch(QStringLiteral("Петров_ПП.0")); // left by a copy of Петров that ended without cleaning up
    for (const QString& name : files())
        chmod(QFile::encodeName(logs + "/" + name).constData(), 0644);

    EXPECT_EQ(asAnotherAccount([&] { return shell::whoIsIn(logs).toUtf8(); }),
              QStringLiteral("\r\nИванов_ИИ- в программе ").toUtf8());
    EXPECT_EQ(files(), QStringList{"Иванов_ИИ.0"});

    touch(QStringLiteral("Петров_ПП.0"));
    chmod(QFile::encodeName(logs + "/Петров_ПП.0").constData(), 0644);
    EXPECT_EQ(asAnotherAccount([&] {
                  Presence p(logs, QStringLiteral("Петров_ПП"), true);
                  p.logsin(0);
                  return QByteArray("held");
              }),
              "held");
}

} // namespace

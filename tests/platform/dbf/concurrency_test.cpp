// Several processes on one table: appends and locked edits lose nothing; a locked record refuses a second editor.
#include "dbf_test_util.h"

#include "platform/dbf/scan.h"

#include <set>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;

namespace {

constexpr int processes = 4;
constexpr int threads = 2;   // in this process, each with its own cursor, alongside the other processes
constexpr int perProcess = 150;
constexpr int writers = processes + threads;

// Runs fn in a child process; the child's exit code is 0 when fn returned without an exception.
pid_t spawn(const std::function<void()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            code = 1;
        }
        ::_exit(code);
    }
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Raises the counter of record 1 under its lock, retrying when another copy holds it.
void raiseCounter(Table& t)
{
    for (;;) {
        t.go(1);
        try {
            t.edit();
        } catch (const Error&) {
            continue;
        }
        t.field("N").set(t.field("N").asInt() + 1);
        t.post();
        return;
    }
}

TEST(ConcurrencyTest, ProcessesAppendAndEditWithoutLosingAnything)
{
    testsupport::TempHome home;
    const QString dir = home.path();
    Table::create(dir, "t", {types::text("WHO", 10), types::integer("N"), types::memo("M")});
    { Table t = Table::open(dir, "t"); dbftest::fill(t, {{"counter", 0}}); }

    const auto work = [&](int who) {
        Table t = Table::open(dir, "t");
        for (int i = 0; i < perProcess; ++i) {
            t.append();
            t.field("WHO").set(QString::number(who));
            t.field("N").set(i);
            t.field("M").set(QStringLiteral("memo %1 %2").arg(who).arg(i));
            t.post();
            if (i % 5 == 0)
                raiseCounter(t);
        }
    };
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p)
        children.push_back(spawn([&, p] { work(p); }));
    std::vector<std::thread> workers;
    std::atomic<int> threadFailures = 0;
    for (int k = 0; k < threads; ++k)
        workers.emplace_back([&, k] {
            try {
                work(processes + k);
            } catch (const std::exception&) {
                ++threadFailures;
            }
        });
    for (std::thread& w : workers)
        w.join();
    for (pid_t c : children)
        EXPECT_EQ(waitFor(c), 0);
    EXPECT_EQ(threadFailures, 0);

    Table t = Table::open(dir, "t");
    EXPECT_EQ(t.physicalCount(), 1 + writers * perProcess);
    EXPECT_EQ(QFileInfo(t.path()).size(), t.layout().headerSize() + t.physicalCount() * t.layout().recordSize() + 1);
    std::set<std::pair<int, int>> seen;
    for (t.go(2); !t.eof(); t.next()) {
        const int p = int(t.field("WHO").asInt()), i = int(t.field("N").asInt());
        EXPECT_TRUE(seen.insert({p, i}).second) << "twice: " << p << " " << i;
        EXPECT_EQ(t.field("M").asString(), QStringLiteral("memo %1 %2").arg(p).arg(i));
    }
    EXPECT_EQ(seen.size(), size_t(writers * perProcess));
    t.go(1);
    EXPECT_EQ(t.field("N").asInt(), writers * perProcess / 5);
}

TEST(ConcurrencyTest, LockedRecordRefusesAnotherEditor)
{
    testsupport::TempHome home;
    const QString dir = home.path();
    Table::create(dir, "t", {types::text("A", 5)});
    { Table t = Table::open(dir, "t"); dbftest::fill(t, {{"a"}, {"b"}}); }

    // Another process holds record 1 until we tell it to let go.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = spawn([&] {
        Table t = Table::open(dir, "t");
        t.edit();
        t.field("A").set("child");
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        t.post();
    });
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    Table t = Table::open(dir, "t");
    t.setLockWait(100);
    try {
        t.edit();
        FAIL() << "edit of a locked record succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.fault(), QString::fromUtf8(recordLockedText));
        EXPECT_EQ(e.record(), 1);
    }
    EXPECT_EQ(t.state(), State::Browse);
    t.next();
    EXPECT_NO_THROW(t.edit());   // other records stay free
    t.cancel();

    // Two cursors of one process exclude each other just the same.
    Table other = Table::open(dir, "t");
    other.go(2);
    other.edit();
    t.go(2);
    EXPECT_THROW(t.edit(), Error);
    other.cancel();

    (void)!::write(done[1], &c, 1);
    EXPECT_EQ(waitFor(child), 0);
    t.go(1);
    t.edit();   // free again, and the edit re-read what the child wrote
    EXPECT_EQ(t.field("A").asString(), QStringLiteral("child"));
    t.post();
}

} // namespace

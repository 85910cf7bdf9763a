// Transactions: all or nothing when they end with an error, when a savepoint inside them fails, and when the
// process stops at any write or sync, files outside the tables included; the next copy rolls back what a stopped one
// left (or keeps it, when its file was placed), and nothing else.
#include "dbf_test_util.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/transaction.h"
#include "platform/files/error.h"
#include "support/crash_points.h"
#include "support/message_of.h"
#include "support/played_disk.h"
#include "support/played_links.h"
#include "support/recorded_steps.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;

namespace {

struct Folder {
    testsupport::TempHome home;
    QString dir = home.path();
    QString other = home.path() + QStringLiteral("/other");

    Folder() { build(); }
    void build()
    {
        QDir(dir).removeRecursively();
        QDir().mkpath(other);
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
            Table::create(dir, name, {{"N", 'N', 10, 2}});
            Table t = Table::open(dir, name);
            dbftest::fill(t, {{1.0}, {2.0}});
        }
        Table::create(other, QStringLiteral("c"), {{"N", 'N', 10, 2}});
        Table c = Table::open(other, QStringLiteral("c"));
        dbftest::fill(c, {{1.0}});
    }
    // Live values of a table, in file order.
    QStringList values(const QString& folder, const char* table) const
    {
        Table t = Table::open(folder, QString::fromLatin1(table));
        return dbftest::column(t, "N");
    }
    QStringList state() const
    {
        return values(dir, "a") + QStringList{"|"} + values(dir, "b") + QStringList{"|"} + values(other, "c");
    }
    bool journalsLeft() const
    {
        for (const QString& f : {dir, other})
            if (!QDir(f + QStringLiteral("/journal")).entryList(QDir::Files).isEmpty())
                return true;
        return false;
    }
};

// True when a cursor of this process can lock the record now, outside any transaction of this thread.
bool lockable(const QString& folder, const char* table, qint64 rec)
{
    return std::async(std::launch::async,
                      [&] {
                          Table t = Table::open(folder, QString::fromLatin1(table));
                          t.setLockWait(0);
                          t.go(rec);
                          try {
                              t.edit();
                          } catch (const Error&) {
                              return false;
                          }
                          t.cancel();
                          return true;
                      })
        .get();
}

// Opens the journal beside the tables of `folder` as a copy looking for abandoned ones does; -1 when there is none.
int openJournal(const QString& folder, QString& path)
{
    const QString journals = folder + QStringLiteral("/journal");
    const QStringList names = QDir(journals).entryList({QStringLiteral("*.jnl")}, QDir::Files);
    if (names.isEmpty())
        return -1;
    path = journals + u'/' + names.first();
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
}

void raise(Table& t, qint64 rec, double by)
{
    t.go(rec);
    t.edit();
    t.field("N").set(t.field("N").asDouble() + by);
    t.post();
}

// The operation of the tests below: a:1 and b:2 raised, a:2 removed, a record appended to b and one to the
// table of the other folder, a:1 raised once more through a second cursor.
void operation(const Folder& f)
{
    Transaction tx;
    Table a = Table::open(f.dir, "a"), b = Table::open(f.dir, "b"), c = Table::open(f.other, "c");
    raise(a, 1, 10);
    raise(b, 2, 10);
    a.go(2);
    a.remove();
    dbftest::fill(b, {{7.0}});
    dbftest::fill(c, {{8.0}});
    Table again = Table::open(f.dir, "a");
    raise(again, 1, 100);
    tx.commit();
}

const QStringList before{"1", "2", "|", "1", "2", "|", "1"};
const QStringList after{"111", "|", "1", "12", "7", "|", "1", "8"};

} // namespace

TEST(Transaction, CommitWritesEveryRecordAndLetsEveryLockGo)
{
    Folder f;
    operation(f);
    EXPECT_EQ(f.state(), after);
    EXPECT_FALSE(f.journalsLeft());
    EXPECT_TRUE(lockable(f.dir, "a", 1) && lockable(f.dir, "b", 2) && lockable(f.dir, "b", 3));
    EXPECT_FALSE(Transaction::active());
}

TEST(Transaction, AnErrorLeavesEveryTableAsItWas)
{
    Folder f;
    {
        Transaction tx;
        Table a = Table::open(f.dir, "a"), b = Table::open(f.dir, "b"), c = Table::open(f.other, "c");
        raise(a, 1, 10);
        dbftest::fill(c, {{8.0}});
        b.go(1);
        b.remove();
        EXPECT_TRUE(namedByJournal(f.dir, "a"));
        EXPECT_TRUE(namedByJournal(f.other, "c"));
        EXPECT_FALSE(lockable(f.dir, "a", 1));
        b.go(2);
        b.edit();
        b.field("N").set(99); // left in Edit: the end of the transaction cancels it
    }
    EXPECT_EQ(f.state(), before);
    EXPECT_FALSE(f.journalsLeft());
    EXPECT_FALSE(namedByJournal(f.dir, "a"));
    EXPECT_TRUE(lockable(f.dir, "a", 1) && lockable(f.dir, "b", 1) && lockable(f.dir, "b", 2));
}

TEST(Transaction, ASavepointThatFailsUndoesOnlyWhatItWrote)
{
    Folder f;
    Transaction tx;
    Table a = Table::open(f.dir, "a");
    raise(a, 1, 10);
    try {
        Transaction inner;
        raise(a, 1, 5);
        dbftest::fill(a, {{3.0}});
        throw std::runtime_error("refused");
    } catch (const std::runtime_error&) {
    }
    {
        Transaction inner;
        raise(a, 2, 5);
        inner.commit();
    }
    tx.commit();
    EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"11", "7"}));
}

TEST(Transaction, ARecordHeldElsewhereStopsItBeforeAnyWrite)
{
    Folder f;
    Table holder = Table::open(f.dir, "b");
    holder.go(1);
    holder.edit();
    {
        Transaction tx;
        Table a = Table::open(f.dir, "a"), b = Table::open(f.dir, "b");
        b.setLockWait(0);
        raise(a, 1, 10);
        EXPECT_THROW(raise(b, 1, 10), Error);
    }
    holder.cancel();
    EXPECT_EQ(f.state(), before);
    EXPECT_TRUE(lockable(f.dir, "a", 1));
}

TEST(Transaction, CursorsOfTheThreadShareItsLocksOneEditAtATime)
{
    Folder f;
    Transaction tx;
    Table one = Table::open(f.dir, "a"), two = Table::open(f.dir, "a");
    one.go(1);
    one.edit();
    two.go(1);
    EXPECT_THROW(two.edit(), Error); // open in the first cursor
    one.post();
    two.edit(); // the transaction holds the lock: no wait
    two.field("N").set(5);
    two.post();
    EXPECT_FALSE(lockable(f.dir, "a", 1));
    tx.commit();
    EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"5", "2"}));
    EXPECT_TRUE(lockable(f.dir, "a", 1));
}

TEST(Transaction, AnEditBegunBeforeItJoinsIt)
{
    Folder f;
    Table a = Table::open(f.dir, "a");
    a.go(2);
    a.edit();
    a.field("N").set(20);
    {
        Transaction tx;
        raise(a, 1, 10); // posts the open edit of record 2 first, inside the transaction
    }
    EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"1", "2"}));
    EXPECT_TRUE(lockable(f.dir, "a", 2));
}

// The promise a batch relies on: records locked first and written after, and a run of appends, cost one journal
// sync and one sync per table, however many records there are.
TEST(Transaction, ABatchCostsOneJournalSync)
{
    Folder f;
    {
        Table b = Table::open(f.dir, "b");
        for (int i = 0; i < 200; ++i)
            dbftest::fill(b, {{double(i)}});
    }
    std::map<detail::IoStep, int> steps;
    detail::ioHook = [&](detail::IoStep s) { ++steps[s]; };
    {
        Transaction tx;
        Table a = Table::open(f.dir, "a"), b = Table::open(f.dir, "b");
        std::vector<qint64> recs;
        for (qint64 r = 1; r <= 202; ++r)
            recs.push_back(r);
        tx.lock(b, recs);
        QByteArray records;
        a.append();
        a.field("N").set(5);
        for (int i = 0; i < 300; ++i)
            records += QByteArray(a.current().bytes().data(), qsizetype(a.current().bytes().size()));
        a.cancel();
        appendRecords(a, records);
        for (qint64 r : recs) {
            b.go(r);
            b.remove();
        }
        tx.commit();
    }
    detail::ioHook = nullptr;
    EXPECT_EQ(steps[detail::IoStep::JournalSync], 1);
    EXPECT_EQ(steps[detail::IoStep::TableSync], 2);
    EXPECT_EQ(steps[detail::IoStep::FolderSync], 2); // the journal made, the journal removed
    EXPECT_EQ(f.values(f.dir, "a").size(), 302);
    EXPECT_TRUE(f.values(f.dir, "b").isEmpty());
}

// Stopped before any write or sync, whichever way the next copy comes to the folder (opening a table, locking a
// record in a table it has open, appending to it, reading it raw), it finds all of the operation or none of it.
TEST(Transaction, StoppedAnywhereTheNextCopyFindsAllOrNothing)
{
    Folder f;
    // Stops of the process, not of the machine: what was written stays in the page cache.
    detail::syncToDisk = false;
    enum class Entry { Open, Edit, Append, Scan, OtherFolder };
    const Entry entries[] = {Entry::Open, Entry::Edit, Entry::Append, Entry::Scan, Entry::OtherFolder};
    std::optional<Table> open;
    int afterCount = 0;
    const int points = testsupport::forEachCrashPoint(
        [&] {
            open.reset();
            f.build();
            open.emplace(Table::open(f.dir, "b")); // open before the stop, as a running copy has it
        },
        [&] { operation(f); },
        [&](int k) {
            const Entry entry = entries[k % std::size(entries)];
            switch (entry) {
            case Entry::Open:
                Table::open(f.dir, "a");
                break;
            case Entry::Edit:
                open->go(1);
                open->edit();
                open->cancel();
                break;
            case Entry::Append:
                open->append();
                open->field("N").set(50);
                open->post();
                break;
            case Entry::Scan:
                Scan(f.dir, "a");
                break;
            case Entry::OtherFolder:
                Table::open(f.other, "c");
                // The link beside c led to the journal, which went with it.
                EXPECT_TRUE(QDir(f.other + QStringLiteral("/journal")).entryList(QDir::Files).isEmpty())
                    << k << QDir(f.other + QStringLiteral("/journal")).entryList(QDir::Files).join(u' ').toStdString()
                    << QDir(f.dir + QStringLiteral("/journal")).entryList(QDir::Files).join(u' ').toStdString();
                break;
            }
            open.reset();
            QStringList s = f.state();
            if (entry == Entry::Append)
                s.removeOne(QStringLiteral("50"));
            EXPECT_TRUE(s == before || s == after) << "point " << k << ": " << s.join(u' ').toStdString();
            afterCount += s == after;
            EXPECT_FALSE(f.journalsLeft()) << "point " << k;
        });
    detail::syncToDisk = true;
    EXPECT_GT(points, 10);
    EXPECT_GE(afterCount, 2); // the stops after the journal went, and the run to the end
}

// A transaction under way in another copy is not rolled back: its records stay locked and the journal stays. A copy
// that opened the journal meanwhile and looks at it again once the owner has finished (the file removed, its locks let
// go) finds it ended, not abandoned: rolling it back then would undo a finished operation.
TEST(Transaction, ALiveTransactionOfAnotherCopyIsLeftAlone)
{
    Folder f;
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Transaction tx;
        Table a = Table::open(f.dir, "a");
        raise(a, 1, 10);
        char c = 'w';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);
        tx.commit();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    QString path;
    const int opened = openJournal(f.dir, path);
    ASSERT_GE(opened, 0);
    EXPECT_EQ(detail::takeJournal(opened, path), detail::JournalState::Live);
    EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"11", "2"})); // opened: nothing rolled back
    EXPECT_TRUE(f.journalsLeft());
    EXPECT_FALSE(lockable(f.dir, "a", 1));
    EXPECT_TRUE(namedByJournal(f.dir, "a"));
    EXPECT_THROW(Table::open(f.dir, "a", OpenMode::Exclusive), Error);
    (void)!::write(toChild[1], &c, 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(detail::takeJournal(opened, path), detail::JournalState::Ended);
    ::close(opened);
    EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"11", "2"}));
    EXPECT_FALSE(f.journalsLeft());
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

// A journal left by a copy that stopped is rolled back by recoverJournals too (the start-up pass), and pack
// then works on the table.
TEST(Transaction, StartUpRollsBackAndPackFollows)
{
    Folder f;
    ASSERT_EQ(testsupport::runStoppedAt(12, [&] { operation(f); }), testsupport::kStopped);
    EXPECT_TRUE(f.journalsLeft());
    QString path;
    const int abandoned = openJournal(f.dir, path);
    ASSERT_GE(abandoned, 0);
    EXPECT_EQ(detail::takeJournal(abandoned, path), detail::JournalState::Hot);
    ::close(abandoned);
    recoverJournals(f.dir);
    EXPECT_FALSE(f.journalsLeft());
    EXPECT_EQ(f.state(), before);
    Table a = Table::open(f.dir, "a", OpenMode::Exclusive);
    a.pack();
    EXPECT_EQ(dbftest::column(a, "N"), (QStringList{"1", "2"}));
}

TEST(Transaction, RewriteOfOneTableWritesAllOrNone)
{
    // Written: both records raised, the locks let go, the cursor back where it stood.
    {
        Folder f;
        Table a = Table::open(f.dir, "a");
        a.go(2);
        const std::vector<qint64> recs{2, 1};
        rewriteRecords(a, recs, [&](qint64) { a.field("N").set(a.field("N").asDouble() + 10); });
        EXPECT_EQ(a.recNo(), 2);
        EXPECT_EQ(a.field("N").asString(), "12");
        EXPECT_EQ(dbftest::column(a, "N"), (QStringList{"11", "12"}));
        EXPECT_TRUE(lockable(f.dir, "a", 1) && lockable(f.dir, "a", 2));
    }
    // A change failing after the first record, or a record held by another copy: nothing changed or locked.
    for (int failure : {0, 1}) {
        Folder f;
        Table holder = Table::open(f.dir, "a");
        Table a = Table::open(f.dir, "a");
        a.setLockWait(0);
        if (failure == 1) {
            holder.go(2);
            holder.edit();
        }
        const std::vector<qint64> recs{1, 2};
        EXPECT_THROW(rewriteRecords(a, recs,
                                    [&](qint64 rec) {
                                        if (rec == 2)
                                            throw Error(QStringLiteral("Не удалось записать в таблицу"));
                                        a.field("N").set(50);
                                    }),
                     Error)
            << failure;
        holder.cancel();
        EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"1", "2"})) << failure;
        EXPECT_TRUE(lockable(f.dir, "a", 1) && lockable(f.dir, "a", 2)) << failure;
        EXPECT_EQ(a.state(), State::Browse);
    }
}

TEST(Transaction, HeldAppendsWaitForTheHolder)
{
    Folder f;
    Table holder = Table::open(f.dir, "a");
    Table other = Table::open(f.dir, "a");
    other.setLockWait(0);
    holder.holdAppends();
    other.append();
    other.field("N").set(3.0);
    EXPECT_THROW(other.post(), Error);
    other.cancel();
    // The holder's own append goes through and keeps the hold; releasing lets the others append again.
    holder.append();
    holder.field("N").set(4.0);
    holder.post();
    other.append();
    other.field("N").set(5.0);
    EXPECT_THROW(other.post(), Error);
    other.cancel();
    holder.releaseAppends();
    other.append();
    other.field("N").set(5.0);
    other.post();
    EXPECT_EQ(dbftest::column(holder, "N"), (QStringList{"1", "2", "4", "5"}));
}

namespace {

QByteArray outsideBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void putOutside(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

// Hidden scratch names and journals left in a folder.
QStringList scratchLeftIn(const QString& folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    out += QDir(folder + QStringLiteral("/journal")).entryList({QStringLiteral("*.jnl"), QStringLiteral("*.lnk")});
    return out;
}

// Raises a:1 and adds "+2" to the file of the other folder.
void recordAndFile(const Folder& f, const QString& file)
{
    Transaction tx;
    Table a = Table::open(f.dir, "a");
    raise(a, 1, 10);
    tx.writeFile(file, [](std::optional<std::string_view> existing, const auto& write) {
        write(existing.value_or("(none)"));
        write("+2");
    });
    tx.commit();
}

// A rename of new content into place failing with a full disk; every other rename goes through.
int newContentNotRenamed(const char* from, const char* to)
{
    if (QByteArray(from).endsWith(".new")) {
        errno = ENOSPC;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

} // namespace

// A file outside the tables (a bank's file) written in a transaction with records, on every file system played:
// placed at commit, what stood there gone, and a second one placed after it; an error, or a savepoint undone, puts back
// what stood there; a placement failing for a reason of its own (a full disk, the link or the rename that stands for
// it) refuses the operation with that reason and leaves the record and the file as they were. Stopped at any write or
// sync, once the next copy has looked, the record and the file are both as before or both as after, with no scratch
// name left.
TEST(Transaction, AnOutsideFileGoesWithTheRecords)
{
    Folder f;
    const QString file = f.other + QStringLiteral("/pay.txt");
    struct Case {
        testsupport::Links links;
        bool newContentNotRenamed = false; // the rename that places it fails, once the journal said it was coming
    };
    const Case cases[] = {{testsupport::Links::Made},
                          {testsupport::Links::NotMade},
                          {testsupport::Links::NotMadeNorRefusedByRename},
                          {testsupport::Links::DiskFull},
                          {testsupport::Links::NotMade, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(testsupport::linksName(c.links)) + (c.newContentNotRenamed ? ", rename failing" : ""));
        const testsupport::PlayedLinks played(c.links);
        if (c.newContentNotRenamed)
            files::detail::renameNoReplaceCall = newContentNotRenamed;
        const bool refused = c.links == testsupport::Links::DiskFull || c.newContentNotRenamed;
        f.build();
        putOutside(file, "1");
        if (refused) {
            EXPECT_EQ(testsupport::messageOf<files::Error>([&] { recordAndFile(f, file); }),
                      QStringLiteral("Не удалось записать файл %1: на диске нет места").arg(file));
            EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"1", "2"}));
            EXPECT_EQ(outsideBytes(file), "1");
        } else {
            recordAndFile(f, file);
            recordAndFile(f, file);
            EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"21", "2"}));
            EXPECT_EQ(outsideBytes(file), "1+2+2");
        }
        EXPECT_EQ(scratchLeftIn(f.other), QStringList());
        EXPECT_EQ(scratchLeftIn(f.dir), QStringList());

        f.build();
        putOutside(file, "1");
        {
            Transaction tx;
            Table a = Table::open(f.dir, "a");
            raise(a, 1, 10);
            tx.writeFile(file, [](std::optional<std::string_view>, const auto& write) { write("2"); });
            EXPECT_FALSE(QFile::exists(file)); // taken aside: nobody else gets it meanwhile
            try {
                Transaction inner;
                EXPECT_FALSE(inner.removeFile(f.other + QStringLiteral("/none.txt")));
                putOutside(f.other + QStringLiteral("/gone.txt"), "g");
                EXPECT_TRUE(inner.removeFile(f.other + QStringLiteral("/gone.txt")));
                throw std::runtime_error("refused");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(outsideBytes(f.other + QStringLiteral("/gone.txt")), "g");
        }
        EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"1", "2"}));
        EXPECT_EQ(outsideBytes(file), "1");
        EXPECT_EQ(scratchLeftIn(f.other), QStringList());

        detail::syncToDisk = false;
        int afterCount = 0;
        const int points = testsupport::forEachCrashPoint(
            [&] {
                f.build();
                putOutside(file, "1");
            },
            [&] {
                try {
                    recordAndFile(f, file);
                } catch (const files::Error&) {
                    if (!refused)
                        throw;
                }
            },
            [&](int k) {
                recoverJournals(f.dir);
                recoverJournals(f.other);
                removeAbandonedFiles(f.other);
                const QStringList a = f.values(f.dir, "a");
                const QByteArray bytes = outsideBytes(file);
                EXPECT_TRUE((a == QStringList{"1", "2"} && bytes == "1") ||
                            (a == QStringList{"11", "2"} && bytes == "1+2"))
                    << "point " << k << ": " << a.join(u' ').toStdString() << " " << bytes.toStdString();
                afterCount += bytes == "1+2";
                EXPECT_EQ(scratchLeftIn(f.other), QStringList()) << "point " << k;
                EXPECT_EQ(scratchLeftIn(f.dir), QStringList()) << "point " << k;
            });
        detail::syncToDisk = true;
        EXPECT_GT(points, 10);
        // The stops after the file was placed, and the run to the end; none when it cannot be placed.
        if (refused)
            EXPECT_EQ(afterCount, 0);
        else
            EXPECT_GE(afterCount, 3);
    }
}

namespace {

// What the user is told, through what the program sets, of files kept beside a name another program took.
struct ToldOfKeptFiles {
    QStringList told;
    ToldOfKeptFiles()
    {
        whenFileKeptBeside([this](const std::shared_ptr<KeptFile>& kept) {
            told << kept->text();
            kept->told();
        });
    }
    ~ToldOfKeptFiles() { whenFileKeptBeside({}); }
};

QString keptText(const QString& file, const QString& kept)
{
    return QStringLiteral(
               "Прежний файл сохранен рядом под именем %1: документы из него банк еще не забрал. Когда новый "
               "файл %2 будет забран банком или убран, верните сохраненному файлу имя %2")
        .arg(kept, QFileInfo(file).fileName());
}

QString refusedAndKept(const QString& file, const QString& kept)
{
    return QStringLiteral("Файл %1 создан другой программой во время записи. Операция отменена.\n").arg(file) +
           keptText(file, kept) + QStringLiteral(" и повторите операцию.");
}

QString undoneAndKept(const QString& file, const QString& kept)
{
    return QStringLiteral("Операция с файлом %1 отменена, но прежний файл не удалось вернуть на место: другая "
                          "программа создала там новый файл.\n")
               .arg(file) +
           keptText(file, kept) + u'.';
}

} // namespace

// Another program makes its own file at the name of ours while ours is taken aside. However that is met (the placing
// at commit refused, the operation undone for another reason, the copy stopped anywhere and its journal rolled back
// by the next copy that opens a table), both files are kept: the other program's at the name, ours beside it under a
// visible name; the user is told once which files and what to do; the records are as before the operation, no scratch
// name or journal is left, and every table opens.
TEST(Transaction, AFileAnotherProgramMakesAtTheNameIsKeptBesideOurs)
{
    Folder f;
    const QString file = f.other + QStringLiteral("/pay.txt");
    const QString kept1 = file + QStringLiteral(".1"), kept2 = file + QStringLiteral(".2");
    testsupport::onEachPlacingFileSystem([&] {
        ToldOfKeptFiles notices;

        // Refused at the placing, the refusal naming both files; a second time, the next number is taken.
        f.build();
        putOutside(file, "1");
        {
            const testsupport::FileMadeAtPlacing other(file, "чужой");
            EXPECT_EQ(testsupport::messageOf<files::Error>([&] { recordAndFile(f, file); }),
                      refusedAndKept(file, kept1));
        }
        {
            const testsupport::FileMadeAtPlacing other(file, "чужой 2");
            EXPECT_EQ(testsupport::messageOf<files::Error>([&] { recordAndFile(f, file); }),
                      refusedAndKept(file, kept2));
        }
        EXPECT_EQ(f.state(), before);
        EXPECT_EQ(outsideBytes(file), "чужой 2");
        EXPECT_EQ(outsideBytes(kept1), "1");
        EXPECT_EQ(outsideBytes(kept2), "чужой");
        EXPECT_EQ(scratchLeftIn(f.other), QStringList());
        EXPECT_EQ(scratchLeftIn(f.dir), QStringList());
        EXPECT_EQ(notices.told, QStringList()); // said by the refusal, once
        QFile::remove(kept1);
        QFile::remove(kept2);

        // Undone for a reason of its own while the other program's file stands at the name.
        f.build();
        putOutside(file, "1");
        try {
            Transaction tx;
            Table a = Table::open(f.dir, "a");
            raise(a, 1, 10);
            tx.writeFile(file, [](std::optional<std::string_view>, const auto& write) { write("2"); });
            putOutside(file, "чужой");
            throw std::runtime_error("refused");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(f.state(), before);
        EXPECT_EQ(outsideBytes(file), "чужой");
        EXPECT_EQ(outsideBytes(kept1), "1");
        EXPECT_EQ(scratchLeftIn(f.other), QStringList());
        EXPECT_EQ(notices.told, QStringList{undoneAndKept(file, kept1)});

        // Stopped at any write or sync; wherever the name stands free then, the other program makes its file there
        // before the next copy opens a table.
        detail::syncToDisk = false;
        int kept = 0;
        const int points = testsupport::forEachCrashPoint(
            [&] {
                f.build();
                QFile::remove(kept1);
                putOutside(file, "1");
                notices.told.clear();
            },
            [&] { recordAndFile(f, file); },
            [&](int k) {
                const bool free = !QFile::exists(file);
                if (free)
                    putOutside(file, "чужой");
                const QStringList a = f.values(f.dir, "a"), state = f.state();
                recoverJournals(f.other);
                removeAbandonedFiles(f.other);
                if (free) {
                    ++kept;
                    EXPECT_EQ(state, before) << "point " << k;
                    EXPECT_EQ(outsideBytes(file), "чужой") << "point " << k;
                    EXPECT_EQ(outsideBytes(kept1), "1") << "point " << k;
                    EXPECT_EQ(notices.told, QStringList{undoneAndKept(file, kept1)}) << "point " << k;
                } else {
                    EXPECT_TRUE((a == QStringList{"1", "2"} && outsideBytes(file) == "1") ||
                                (a == QStringList{"11", "2"} && outsideBytes(file) == "1+2"))
                        << "point " << k;
                    EXPECT_FALSE(QFile::exists(kept1)) << "point " << k;
                    EXPECT_EQ(notices.told, QStringList()) << "point " << k;
                }
                EXPECT_EQ(scratchLeftIn(f.other), QStringList()) << "point " << k;
                EXPECT_EQ(scratchLeftIn(f.dir), QStringList()) << "point " << k;
            });
        detail::syncToDisk = true;
        EXPECT_GT(points, 10);
        EXPECT_GE(kept, 3); // the file was aside at several points
    });
}

// Ours kept beside another program's file stays recorded until the user has been told: a refusal dropped before it
// was shown, or a copy gone before it told, leaves it for the next copy that starts, which holds it while telling, so
// that a copy starting meanwhile does not tell it too. Told, it is gone; a refusal shown is told by it.
TEST(Transaction, AFileKeptBesideIsToldOnceByOneCopy)
{
    Folder f;
    const QString file = f.other + QStringLiteral("/pay.txt"), kept = file + QStringLiteral(".1");
    const auto refusal = [&] {
        f.build();
        QFile::remove(kept);
        putOutside(file, "1");
        const testsupport::FileMadeAtPlacing other(file, "чужой");
        try {
            recordAndFile(f, file);
        } catch (const KeptBesideRefusal& e) {
            return std::optional<KeptBesideRefusal>(e);
        }
        ADD_FAILURE() << "not refused";
        return std::optional<KeptBesideRefusal>();
    };

    refusal(); // dropped unshown
    std::vector<std::shared_ptr<KeptFile>> first = keptFilesToTell(f.dir);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->text(), undoneAndKept(file, kept));
    EXPECT_TRUE(keptFilesToTell(f.dir).empty()); // another copy starting while the first tells
    first.clear();                               // the first gone before the user saw it
    std::vector<std::shared_ptr<KeptFile>> again = keptFilesToTell(f.dir);
    ASSERT_EQ(again.size(), 1u);
    again[0]->told();
    EXPECT_TRUE(keptFilesToTell(f.dir).empty());

    refusal()->told();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(keptFilesToTell(f.dir).empty());
}

using testsupport::StepsNoted;
using testsupport::syncedBeforeTheJournalGoes;

namespace {

// Raises a:1 and writes the file anew, then is undone by an error; `otherProgram` makes its own file at the name
// meanwhile.
void recordAndFileUndone(const Folder& f, const QString& file, bool otherProgram)
{
    Transaction tx;
    Table a = Table::open(f.dir, "a");
    raise(a, 1, 10);
    tx.writeFile(file, [](std::optional<std::string_view>, const auto& write) { write("2"); });
    if (otherProgram)
        putOutside(file, "чужой");
    throw std::runtime_error("refused");
}

} // namespace

// A file an undoing moves back to its name, or keeps beside another program's file there, is on disk before the
// journal that would repeat the move goes: its folder (the bank's, outside the tables' folder) is synced between the
// two. Otherwise a power cut could leave it under its scratch name with no journal, removed at the next start as
// abandoned. So in the transaction's own undo (its commit refused, or an error) and in the rollback by the next copy,
// on every file system a bank's folder may be on.
TEST(Transaction, AFileMovedBackIsOnDiskBeforeItsJournalGoes)
{
    Folder f;
    const QTemporaryDir bankFolder;
    const QString bank = bankFolder.path(), file = bank + QStringLiteral("/pay.txt"),
                  kept = file + QStringLiteral(".1");
    struct Case {
        const char* name;
        bool startUp;      // rolled back by the next copy after a stop with ours taken aside
        bool otherProgram; // another program's file at the name meanwhile: ours kept beside it
        bool atPlacing;    // made as ours is placed: the commit refused
    };
    const Case cases[] = {
        {"the commit refused, ours kept beside", false, true, true},
        {"undone by an error, ours put back", false, false, false},
        {"undone by an error, ours kept beside", false, true, false},
        {"rolled back at start-up, ours put back", true, false, false},
        {"rolled back at start-up, ours kept beside", true, true, false},
    };
    testsupport::onEachPlacingFileSystem([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            f.build();
            QDir(bank).removeRecursively();
            QDir().mkpath(bank);
            putOutside(file, "1");
            const QString movedTo = c.otherProgram ? kept : file;
            std::vector<detail::IoPoint> seen;
            if (c.startUp) {
                const auto firstWrite = [](detail::IoStep s) { return s == detail::IoStep::FileWrite; };
                ASSERT_EQ(testsupport::runStoppedWhere(firstWrite, [&] { recordAndFile(f, file); }),
                          testsupport::kStopped);
                if (c.otherProgram)
                    putOutside(file, "чужой");
                const StepsNoted steps;
                recoverJournals(f.dir);
                seen = steps.seen;
            } else if (c.atPlacing) {
                const testsupport::FileMadeAtPlacing other(file, "чужой");
                const StepsNoted steps;
                EXPECT_THROW(recordAndFile(f, file), KeptBesideRefusal);
                seen = steps.seen;
            } else {
                const StepsNoted steps;
                EXPECT_THROW(recordAndFileUndone(f, file, c.otherProgram), std::runtime_error);
                seen = steps.seen;
            }
            EXPECT_EQ(outsideBytes(movedTo), "1");
            EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"1", "2"}));
            EXPECT_EQ(syncedBeforeTheJournalGoes(seen, movedTo), "");
            EXPECT_EQ(scratchLeftIn(bank), QStringList());
            EXPECT_EQ(scratchLeftIn(f.dir), QStringList());
        }
    });
}

namespace {

// The bank's folder of the tests below, outside the tables' folder, with its file and another one an operation takes
// away.
struct BankFolder {
    QTemporaryDir dir;
    QString path = dir.path(), file = path + QStringLiteral("/pay.txt"), kept = file + QStringLiteral(".1");

    void empty() const
    {
        QDir(path).removeRecursively();
        QDir().mkpath(path);
    }
    // The scratch name the file is taken aside under.
    bool isAside(const QString& name) const
    {
        static const QRegularExpression aside("/\\.pay\\.txt\\.~[0-9a-f]{16}-\\d+\\.old$");
        return name.startsWith(path) && aside.match(name).hasMatch();
    }
};

// Raises a:1 and takes the file away for good.
void recordAndRemoval(const Folder& f, const QString& file)
{
    Transaction tx;
    Table a = Table::open(f.dir, "a");
    raise(a, 1, 10);
    EXPECT_TRUE(tx.removeFile(file));
    tx.commit();
}

// Raises a:1 and commits, after a savepoint that took the file away was undone.
void recordAfterAnUndoneRemoval(const Folder& f, const QString& file)
{
    Transaction tx;
    Table a = Table::open(f.dir, "a");
    raise(a, 1, 10);
    try {
        Transaction inner;
        EXPECT_TRUE(inner.removeFile(file));
        throw std::runtime_error("refused");
    } catch (const std::runtime_error&) {
    }
    tx.commit();
}

// The text of what the call throws, or "(no error)".
QString refusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::MessageError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
}

// The recovery of the journals the tests' operations leave (their first table is in the tables' folder), as the next
// copy to open a table makes it; the scratch names stopped copies left removed, as start-up does.
void nextCopy(const Folder& f, const BankFolder& bank)
{
    recoverJournals(f.dir);
    removeAbandonedFiles(bank.path);
}

const QString kNoFile = QStringLiteral("(none)");

} // namespace

// Every place where ending an operation renames or removes a name of a file outside the tables (its commit placing a
// new file, and moving aside what stood there or a file taken away for good; its undoing, a savepoint's included,
// moving a file back; the next copy keeping or rolling back a stopped one, wherever that stopped) syncs that folder
// before the journal that would repeat or undo the move goes. Otherwise a power cut could bring back, with the
// operation done, a bank file whose sending was taken back, or lose one whose sending stands. On every file system a
// bank's folder may be on; the bank's folder lies outside the tables' folder.
TEST(Transaction, EveryFolderWhoseNamesAnOperationsEndChangesIsSyncedBeforeItsJournalGoes)
{
    Folder f;
    const BankFolder bank;
    // A copy stopped at the first sync of the bank's folder, before that sync: what it moved there is not yet on disk.
    const auto stoppedBeforeTheBankSync = [&](const std::function<void()>& step) {
        const auto bankSync = [&](const detail::IoPoint& p) {
            return p.step == detail::IoStep::FolderSync && p.path == bank.path;
        };
        ASSERT_EQ(testsupport::runStoppedWhere(bankSync, step), testsupport::kStopped);
    };
    const auto firstFileWrite = [](detail::IoStep s) { return s == detail::IoStep::FileWrite; };
    const auto onTheName = [&](const QString& name) { return name == bank.file; };
    const auto aside = [&](const QString& name) { return bank.isAside(name); };
    struct Case {
        const char* name;
        bool fileBefore;
        std::function<void()> stopped;                  // what a stopped copy left before, if anything
        std::function<void()> ending;                   // the ending whose steps are looked at
        std::function<bool(const QString& name)> moved; // the move it makes; none: what the stopped copy moved
        const char* file;                               // then
        const char* a;                                  // the values of table a then
    };
    const auto fileAndRecord = [&] { recordAndFile(f, bank.file); };
    const auto removal = [&] { recordAndRemoval(f, bank.file); };
    const auto next = [&] { nextCopy(f, bank); };
    const Case cases[] = {
        {"a commit placing the new file over what stood there", true, nullptr, fileAndRecord, onTheName, "1+2", "11 2"},
        {"a commit placing the new file where none stood", false, nullptr, fileAndRecord, onTheName, "(none)+2",
         "11 2"},
        {"a commit taking a file away", true, nullptr, removal, aside, "(none)", "11 2"},
        {"a savepoint's undo putting the file back, then the commit", true, nullptr,
         [&] { recordAfterAnUndoneRemoval(f, bank.file); }, onTheName, "1", "11 2"},
        {"the next copy keeping a commit stopped between placing and its sync", true,
         [&] { stoppedBeforeTheBankSync(fileAndRecord); }, next, nullptr, "1+2", "11 2"},
        {"the next copy rolling back a commit stopped between taking a file away and its sync", true,
         [&] { stoppedBeforeTheBankSync(removal); }, next, onTheName, "1", "1 2"},
        {"the next copy rolling back a rollback stopped between putting the file back and its sync", true,
         [&] {
             ASSERT_EQ(testsupport::runStoppedWhere(firstFileWrite, fileAndRecord), testsupport::kStopped);
             stoppedBeforeTheBankSync(next);
             ASSERT_EQ(outsideBytes(bank.file), "1"); // back at its name, not yet on disk
         },
         next, nullptr, "1", "1 2"},
    };
    testsupport::onEachPlacingFileSystem([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            f.build();
            bank.empty();
            if (c.fileBefore)
                putOutside(bank.file, "1");
            if (c.stopped)
                c.stopped();
            std::vector<detail::IoPoint> seen;
            {
                const StepsNoted steps;
                c.ending();
                seen = steps.seen;
            }
            EXPECT_EQ(syncedBeforeTheJournalGoes(seen, bank.path, c.moved), "");
            nextCopy(f, bank);
            EXPECT_EQ(f.values(f.dir, "a").join(u' '), c.a);
            EXPECT_EQ(outsideBytes(bank.file), c.file);
            EXPECT_FALSE(f.journalsLeft());
            EXPECT_EQ(scratchLeftIn(bank.path), QStringList());
            EXPECT_EQ(scratchLeftIn(f.dir), QStringList());
        }
    });
}

// A sync of the bank's folder that the disk refuses (EIO) after a file was moved back or kept beside, or taken away,
// leaves the journal whatever undoes the operation: the commit's refusal when another program took the name, an error,
// a savepoint's undo the transaction then commits over, the commit of a file taken away, the next copy's rollback.
// The refusal names the folder as a folder. The next copy, the disk well again, finishes it: the folder synced before
// the journal goes, the records and files as before the operation (or, once the new file was placed, as after), and a
// file kept beside told once. A commit whose file was placed has happened: it is not refused, and the next copy keeps
// it.
TEST(Transaction, AFolderSyncRefusedKeepsTheJournalForTheNextCopy)
{
    Folder f;
    const BankFolder bank;
    const QString refusedSync =
        QStringLiteral("Не удалось записать папку %1 на диск: диск не подтвердил запись (ошибка ввода-вывода)")
            .arg(bank.path);
    struct Case {
        const char* name;
        std::function<void()> operation;
        QString refusal;
        const char* file; // once the next copy has finished it
        const char* kept; // beside it
        const char* a;    // the values of table a
    };
    const char* const none = "(none)";
    const Case cases[] = {
        {"the commit refused, another program's file at the name",
         [&] {
             const testsupport::FileMadeAtPlacing other(bank.file, "чужой");
             recordAndFile(f, bank.file);
         },
         refusedSync, "чужой", "1", "1 2"},
        {"undone by an error, ours put back", [&] { recordAndFileUndone(f, bank.file, false); }, "refused", "1", none,
         "1 2"},
        {"undone by an error, ours kept beside", [&] { recordAndFileUndone(f, bank.file, true); }, "refused", "чужой",
         "1", "1 2"},
        {"a savepoint's undo, the transaction then committed", [&] { recordAfterAnUndoneRemoval(f, bank.file); },
         refusedSync, "1", none, "1 2"},
        {"a commit taking a file away", [&] { recordAndRemoval(f, bank.file); }, refusedSync, "1", none, "1 2"},
        {"the next copy's rollback",
         [&] {
             const auto firstFileWrite = [](detail::IoStep s) { return s == detail::IoStep::FileWrite; };
             ASSERT_EQ(testsupport::runStoppedWhere(firstFileWrite, [&] { recordAndFile(f, bank.file); }),
                       testsupport::kStopped);
             nextCopy(f, bank);
         },
         "Не удалось завершить прерванную операцию: " + refusedSync, "1", none, "1 2"},
        {"a commit whose new file was placed", [&] { recordAndFile(f, bank.file); }, "(no error)", "1+2", none, "11 2"},
    };
    testsupport::onEachPlacingFileSystem([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            f.build();
            bank.empty();
            putOutside(bank.file, "1");
            {
                const testsupport::FolderSyncRefused failing(bank.path);
                EXPECT_EQ(refusalOf(c.operation), c.refusal);
            }
            EXPECT_EQ(QDir(f.dir + QStringLiteral("/journal")).entryList({QStringLiteral("*.jnl")}).size(), 1);
            std::vector<detail::IoPoint> seen;
            {
                const StepsNoted steps;
                nextCopy(f, bank);
                seen = steps.seen;
            }
            EXPECT_EQ(syncedBeforeTheJournalGoes(seen, bank.path, {}), "");
            EXPECT_EQ(f.values(f.dir, "a").join(u' '), c.a);
            EXPECT_EQ(outsideBytes(bank.file), c.file);
            EXPECT_EQ(outsideBytes(bank.kept), c.kept);
            std::vector<std::shared_ptr<KeptFile>> toTell = keptFilesToTell(f.dir);
            ASSERT_EQ(toTell.size(), QByteArray(c.kept) == none ? 0u : 1u);
            for (const auto& kept : toTell) {
                EXPECT_EQ(kept->text(), undoneAndKept(bank.file, bank.kept));
                kept->told();
            }
            EXPECT_EQ(scratchLeftIn(bank.path), QStringList());
            EXPECT_EQ(scratchLeftIn(f.dir), QStringList());
        }
    });
}

namespace {

// An operation with a savepoint, as a move of a record between tables is one: a:1 raised, then in the savepoint a
// record appended to b and a:2 removed, then a record appended to c of the other folder.
void operationWithASavepoint(const Folder& f)
{
    Transaction tx;
    Table a = Table::open(f.dir, "a"), b = Table::open(f.dir, "b"), c = Table::open(f.other, "c");
    raise(a, 1, 10);
    {
        Transaction inner;
        dbftest::fill(b, {{7.0}});
        a.go(2);
        a.remove();
        inner.commit();
    }
    dbftest::fill(c, {{8.0}});
    tx.commit();
}

// A savepoint whose writes went through and whose undo the disk refuses; the operation catches the savepoint's
// failure and commits what it wrote before.
void savepointUndoneOnARefusingDisk(const Folder& f, std::optional<testsupport::RefusingDisk>& disk)
{
    Transaction tx;
    Table a = Table::open(f.dir, "a"), b = Table::open(f.dir, "b");
    raise(a, 1, 10);
    try {
        Transaction inner;
        dbftest::fill(b, {{7.0}});
        disk.emplace([](int) { return true; }, EIO);
        throw std::runtime_error("refused");
    } catch (const std::runtime_error&) {
    }
    tx.commit();
}

} // namespace

// Whatever write or sync the disk refuses first, and whether it refuses the undoing too (from that call on, or that
// call and the next one only), the operation ends before or after, never between: undone at once when the disk takes
// the undoing, otherwise its journal stays and the user is told that the operation is not finished, which file and
// why, until the next copy, the disk well again, undoes it. Never done half, never the journal gone over records left
// written.
TEST(Transaction, AnUndoTheDiskRefusesIsNeverTakenAsDone)
{
    Transaction::takeUnfinished(); // of the tests before
    Folder f;
    const QStringList afterSavepoint{"11", "|", "1", "2", "7", "|", "1", "8"};
    struct Refusal {
        const char* name;
        int err;
        bool repeats; // from the call on; otherwise that call and the next
    };
    const Refusal refusals[] = {{"EIO from a call on", EIO, true},
                                {"ENOSPC from a call on", ENOSPC, true},
                                {"EIO at a call and the next", EIO, false}};
    for (const Refusal& r : refusals) {
        int unfinished = 0;
        for (int n = 1;; ++n) {
            const std::string where = std::string(r.name) + ", call " + std::to_string(n);
            f.build();
            bool ranThrough = false;
            {
                const testsupport::RefusingDisk disk([&](int k) { return r.repeats ? k >= n : k == n || k == n + 1; },
                                                     r.err);
                try {
                    operationWithASavepoint(f);
                    ranThrough = true;
                } catch (const Error&) {
                }
            }
            const QString told = Transaction::takeUnfinished();
            if (f.journalsLeft()) {
                ++unfinished;
                EXPECT_TRUE(told.contains(files::reasonOf(r.err)) && told.contains(f.home.path() + u'/') &&
                            told.contains(QStringLiteral("Операция не завершена")) && !told.contains(u"journal"))
                    << where << ": " << told.toStdString();
                recoverJournals(f.dir);
                recoverJournals(f.other);
                EXPECT_EQ(f.state(), before) << where;
            } else {
                EXPECT_EQ(told, QString()) << where;
                EXPECT_EQ(f.state(), ranThrough ? afterSavepoint : before) << where;
            }
            EXPECT_FALSE(f.journalsLeft()) << where;
            if (ranThrough)
                break;
        }
        EXPECT_GT(unfinished, 5) << r.name;
    }

    // The savepoint's undo refused and the operation committing over it: the commit is refused, and nothing of the
    // operation stays once the next copy has undone it.
    f.build();
    std::optional<testsupport::RefusingDisk> disk;
    EXPECT_EQ(testsupport::messageOf<platform::MessageError>([&] { savepointUndoneOnARefusingDisk(f, disk); }),
              QStringLiteral("Не удалось записать в таблицу %1/b.dbf: диск не подтвердил запись (ошибка ввода-вывода)")
                  .arg(f.dir));
    disk.reset();
    EXPECT_TRUE(Transaction::takeUnfinished().startsWith(
        QStringLiteral("Не удалось записать в таблицу %1/b.dbf: диск не подтвердил запись (ошибка ввода-вывода).\n"
                       "Операция не завершена")
            .arg(f.dir)));
    EXPECT_TRUE(f.journalsLeft());
    recoverJournals(f.dir);
    EXPECT_EQ(f.state(), before);
    EXPECT_FALSE(f.journalsLeft());
}

// A table made for an operation in a folder it holds (a bank's table made from its template) goes with the operation's
// undoing, and its removal is on disk before the journal goes: a power cut must not bring it back with no journal left
// to take it away. Where the disk refuses that folder's sync, the journal stays, and the next copy syncs the folder
// before it lets the journal go. On every file system a bank's folder may be on.
TEST(Transaction, ATableMadeForAnOperationIsGoneOnDiskBeforeItsJournalGoes)
{
    Folder f;
    const BankFolder bank;
    const QString made = bank.path + QStringLiteral("/w.dbf");
    // Raises a:1, makes w in the bank's folder and appends to it, then fails; with the bank folder's syncs refused from
    // there on when `syncRefused`.
    const auto madeAndUndone = [&](bool syncRefused, std::optional<testsupport::FolderSyncRefused>& refused) {
        Transaction tx;
        Table a = Table::open(f.dir, "a");
        raise(a, 1, 10);
        tx.holdFolder(bank.path);
        Table::create(bank.path, QStringLiteral("w"), {{"N", 'N', 10, 2}});
        tx.madeTable(made);
        Table w = Table::open(bank.path, QStringLiteral("w"));
        dbftest::fill(w, {{5.0}});
        if (syncRefused)
            refused.emplace(bank.path);
        throw std::runtime_error("refused");
    };
    struct Case {
        const char* name;
        bool syncRefused;
    };
    const Case cases[] = {{"undone by its copy", false}, {"its folder's sync refused, undone by the next copy", true}};
    testsupport::onEachPlacingFileSystem([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            f.build();
            bank.empty();
            std::vector<detail::IoPoint> seen;
            {
                std::optional<testsupport::FolderSyncRefused> refused;
                const StepsNoted steps;
                EXPECT_THROW(madeAndUndone(c.syncRefused, refused), std::runtime_error);
                seen = steps.seen;
            }
            const QString told = Transaction::takeUnfinished();
            if (c.syncRefused) {
                EXPECT_TRUE(told.contains(bank.path)) << told.toStdString();
                EXPECT_TRUE(f.journalsLeft());
                const StepsNoted steps;
                nextCopy(f, bank);
                EXPECT_EQ(syncedBeforeTheJournalGoes(steps.seen, bank.path, nullptr), "");
            } else {
                EXPECT_EQ(told, QString());
                EXPECT_EQ(syncedBeforeTheJournalGoes(seen, made), "");
            }
            EXPECT_FALSE(QFile::exists(made));
            EXPECT_EQ(f.values(f.dir, "a"), (QStringList{"1", "2"}));
            EXPECT_FALSE(f.journalsLeft());
            EXPECT_EQ(QDir(bank.path).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    });
}

// A copy stopped half way through its writes leaves its journal and the link beside the other folder's table. The
// next copy that cannot read the journal or the link whole (a failing disk, a share gone) acts on none of it: the
// tables stay as the stopped copy left them, the journal and the link stay, and it is told why, naming the folder.
// Once the disk gives them whole, the operation is rolled back.
TEST(Transaction, AJournalTheDiskWillNotGiveWholeIsLeftUntilItCan)
{
    Folder f;
    struct Case {
        const char* name;
        QString unreadable; // the folder whose journals the disk will not give
        QString recovered;  // the folder whose journals the next copy looks at
    };
    const Case cases[] = {{"the journal", f.dir + QStringLiteral("/journal"), f.dir},
                          {"the link beside the other folder's table", f.other + QStringLiteral("/journal"), f.other}};
    const auto tableBytes = [&] {
        return QList<QByteArray>{dbftest::readAll(f.dir + QStringLiteral("/a.dbf")),
                                 dbftest::readAll(f.dir + QStringLiteral("/b.dbf")),
                                 dbftest::readAll(f.other + QStringLiteral("/c.dbf"))};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.build();
        const QList<QByteArray> built = tableBytes();
        // Stopped at its first write into c, the other folder's table: a and b written, the link beside c made.
        const auto intoC = [](const detail::IoPoint& p) {
            return p.step == detail::IoStep::TableWrite && p.path.endsWith(QLatin1String("/c.dbf"));
        };
        ASSERT_EQ(testsupport::runStoppedWhere(intoC, [&] { operation(f); }), testsupport::kStopped);
        const QList<QByteArray> stopped = tableBytes();
        ASSERT_NE(stopped, built);
        {
            const testsupport::PlayedDisk disk(c.unreadable, testsupport::DiskFault::Unreadable);
            EXPECT_EQ(testsupport::messageOf<Error>([&] { recoverJournals(c.recovered); }),
                      QStringLiteral("Не удалось завершить прерванную операцию: Не удалось прочитать журнал операции в "
                                     "папке %1: нет прав на чтение (папка или файл закрыты для этого пользователя)")
                          .arg(c.recovered));
        }
        EXPECT_EQ(tableBytes(), stopped);
        EXPECT_FALSE(QDir(c.unreadable).entryList(QDir::Files).isEmpty());
        recoverJournals(c.recovered);
        recoverJournals(f.dir);
        EXPECT_EQ(f.state(), before);
        EXPECT_FALSE(f.journalsLeft());
    }
}

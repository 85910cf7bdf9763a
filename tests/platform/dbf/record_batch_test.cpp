// Records written together: all of them, or none when a lock or a write fails.
#include "dbf_test_util.h"

#include "platform/dbf/record_batch.h"

#include <stdexcept>

using namespace dbf;

namespace {

// Checks that a group of record edits reaches the disk as a whole or not at all, using two small
// one-number tables built on disk for each case. Cursors are edited through a RecordBatch, which
// locks each record as it joins and writes when posted; rewrite() does both for a list of records
// of one table. Outcomes are read from raw file bytes, from cursor state and by trying the locks
// from a freshly opened cursor. A global write hook makes a chosen write fail, so it has to be
// cleared before the next case.
struct Folder {
    testsupport::TempHome home;
    QString dir = home.path();

    Folder()
    {
        for (const char* name : {"a", "b"}) {
            Table::create(dir, QString::fromLatin1(name), {{"N", 'N', 10, 2}});
            Table t = Table::open(dir, QString::fromLatin1(name));
            dbftest::fill(t, {{1.0}, {2.0}});
        }
    }
    QByteArray bytes(const char* name) const
    {
        return dbftest::readAll(dir + u'/' + QString::fromLatin1(name) + ".dbf");
    }
    QByteArray records(const char* name) const { return bytes(name).mid(bytes(name).indexOf('\r') + 1); }
};

// a:1, a:2 and b:1 in one batch, each raised by 10.
struct ThreeRecords {
    // A cursor stands on one record at a time, so two records of table a need two cursors.
    Table a1, a2, b1;
    explicit ThreeRecords(const Folder& f)
        : a1(Table::open(f.dir, "a")), a2(Table::open(f.dir, "a")), b1(Table::open(f.dir, "b"))
    {
        a1.go(1);
        a2.go(2);
        b1.go(1);
    }
    void raise(RecordBatch& batch)
    {
        // b1 goes last: when its lock is refused, a:1 and a:2 are already in the batch and have to
        // be let go.
        for (Table* t : {&a1, &a2, &b1}) {
            batch.edit(*t);
            t->field("N").set(t->field("N").asDouble() + 10);
        }
    }
};

// True when another cursor can lock the record now.
bool lockable(const Folder& f, const char* table, qint64 rec)
{
    Table t = Table::open(f.dir, QString::fromLatin1(table));
    t.setLockWait(0);
    t.go(rec);
    // edit() is what takes the lock, so an Error from it is read as a record held elsewhere.
    try {
        t.edit();
    } catch (const Error&) {
        return false;
    }
    t.cancel();
    return true;
}

} // namespace

TEST(RecordBatch, WritesEveryRecordAndLetsTheLocksGo)
{
    Folder f;
    ThreeRecords r(f);
    RecordBatch batch;
    r.raise(batch);
    EXPECT_FALSE(lockable(f, "a", 1));
    batch.post();
    Table a = Table::open(f.dir, "a"), b = Table::open(f.dir, "b");
    EXPECT_EQ(dbftest::column(a, "N"), (QStringList{"11", "12"}));
    EXPECT_EQ(dbftest::column(b, "N"), (QStringList{"11", "2"}));
    EXPECT_TRUE(lockable(f, "a", 1) && lockable(f, "a", 2) && lockable(f, "b", 1));
}

TEST(RecordBatch, AFailedWriteLeavesEveryRecordAsItWas)
{
    // With 0 the first write fails; with 2 two records have gone through and have to be put back.
    for (size_t failing : {size_t(0), size_t(2)}) {
        Folder f;
        const QByteArray a = f.records("a"), b = f.records("b");
        {
            // The cursors and the batch are gone before the files are read again and the locks
            // tried.
            ThreeRecords r(f);
            RecordBatch batch;
            r.raise(batch);
            detail::batchWriteHook = [failing](size_t i) {
                if (i == failing)
                    throw Error(QStringLiteral("Не удалось записать в таблицу"));
            };
            EXPECT_THROW(batch.post(), Error);
            detail::batchWriteHook = nullptr;
            EXPECT_EQ(r.a1.state(), State::Browse);
        }
        EXPECT_EQ(f.records("a"), a) << failing;
        EXPECT_EQ(f.records("b"), b) << failing;
        EXPECT_TRUE(lockable(f, "a", 1) && lockable(f, "a", 2) && lockable(f, "b", 1));
    }
}

TEST(RecordBatch, ALockHeldElsewhereLetsGoOfTheRecordsTakenSoFar)
{
    Folder f;
    Table holder = Table::open(f.dir, "b");
    holder.go(1);
    holder.edit();
    ThreeRecords r(f);
    r.b1.setLockWait(0);
    RecordBatch batch;
    EXPECT_THROW(r.raise(batch), Error);
    // The refused third edit empties the whole batch, so it does not keep the two records it had.
    EXPECT_EQ(batch.size(), 0u);
    EXPECT_TRUE(lockable(f, "a", 1) && lockable(f, "a", 2));
    holder.cancel();
    EXPECT_EQ(dbftest::column(r.a1, "N"), (QStringList{"1", "2"}));
}

TEST(RecordBatch, RewriteOfOneTableWritesAllOrNone)
{
    // Written: both records raised, the locks let go, the cursor back where it stood.
    {
        Folder f;
        Table a = Table::open(f.dir, "a");
        a.go(2);
        const std::vector<qint64> recs{2, 1};
        // rewrite() puts the cursor on each listed record before the call, so the callback changes
        // the current record and needs no number: 2 becomes 12 and 1 becomes 11.
        RecordBatch::rewrite(a, recs, [&](qint64) { a.field("N").set(a.field("N").asDouble() + 10); });
        EXPECT_EQ(a.recNo(), 2);
        EXPECT_EQ(a.field("N").asString(), "12");
        EXPECT_EQ(dbftest::column(a, "N"), (QStringList{"11", "12"}));
        EXPECT_TRUE(lockable(f, "a", 1) && lockable(f, "a", 2));
    }
    // A write failing after the first, or a record held by another copy: nothing changed, nothing locked.
    for (int failure : {0, 1}) {
        Folder f;
        const QByteArray before = f.records("a");
        Table holder = Table::open(f.dir, "a");
        Table a = Table::open(f.dir, "a");
        a.setLockWait(0);
        if (failure == 0) {
            detail::batchWriteHook = [](size_t i) {
                // Record 1 has been through its write by then and must get its old bytes back.
                if (i == 1)
                    throw Error(QStringLiteral("Не удалось записать в таблицу"));
            };
        } else {
            holder.go(2);
            holder.edit();
        }
        const std::vector<qint64> recs{1, 2};
        EXPECT_THROW(RecordBatch::rewrite(a, recs, [&](qint64) { a.field("N").set(99.0); }), Error) << failure;
        detail::batchWriteHook = nullptr;
        holder.cancel();
        EXPECT_EQ(a.state(), State::Browse);
        EXPECT_EQ(f.records("a"), before) << failure;
        EXPECT_TRUE(lockable(f, "a", 1) && lockable(f, "a", 2)) << failure;
    }
}

TEST(RecordBatch, HeldAppendsWaitForTheHolder)
{
    Folder f;
    Table holder = Table::open(f.dir, "a");
    Table other = Table::open(f.dir, "a");
    other.setLockWait(0);
    holder.holdAppends();
    other.append();
    other.field("N").set(3.0);
    // A hold does not stop append() or set(); the refusal comes only when post() has to add the
    // record.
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

// Records written together: all of them, or none when a lock or a write fails.
#include "dbf_test_util.h"

#include "platform/dbf/record_batch.h"

#include <stdexcept>

using namespace dbf;

namespace {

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
    QByteArray bytes(const char* name) const { return dbftest::readAll(dir + u'/' + QString::fromLatin1(name) + ".dbf"); }
    QByteArray records(const char* name) const { return bytes(name).mid(bytes(name).indexOf('\r') + 1); }
};

// a:1, a:2 and b:1 in one batch, each raised by 10.
struct ThreeRecords {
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
    for (size_t failing : {size_t(0), size_t(2)}) {
        Folder f;
        const QByteArray a = f.records("a"), b = f.records("b");
        {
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
    EXPECT_EQ(batch.size(), 0u);
    EXPECT_TRUE(lockable(f, "a", 1) && lockable(f, "a", 2));
    holder.cancel();
    EXPECT_EQ(dbftest::column(r.a1, "N"), (QStringList{"1", "2"}));
}

// Pack: memo texts read back exactly, the table stays usable and exclusive, a copy waiting to open it ends up on
// the packed file, and a process ended at any step of the pack leaves a table that reads fully before or after.
#include "dbf_test_util.h"

#include "platform/dbf/record_write.h"
#include "platform/dbf/table_pack.h"

#include <QDir>
#include <QScopeGuard>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;
using detail::PackStep;

namespace {

const QString bigB = QString(9000, QChar(u'ж')) + QStringLiteral("конец");
const QString bigD = QString(64000, QChar(u'щ'));

// Deleted records at the start, in the middle (a large memo, so its blocks become a hole) and at the end.
const QList<QVariantList> sampleRows = {
    {"a", QStringLiteral("первая")}, {"b", bigB}, {"c", QVariant()}, {"d", bigD},
    {"e", QStringLiteral("короткая\r\nв две строки")}, {"f", QStringLiteral("последняя удалённая")},
};
const QList<qint64> deletedRecords = {1, 4, 6};

// Every physical record, deleted ones included: deletion mark, name and memo text.
QStringList everyRecord(Table& t)
{
    const bool memo = t.fieldIndex(u"NOTE") >= 0;
    QStringList r;
    for (qint64 i = 1; i <= t.physicalCount(); ++i) {
        t.go(i);
        r << (t.isDeleted() ? "*" : " ") + t.field("NAME").asString()
                 + (memo ? "|" + t.field("NOTE").asString() : QString());
    }
    return r;
}

QStringList expectedRecords(bool memo, bool packed)
{
    QStringList r;
    for (qsizetype i = 0; i < sampleRows.size(); ++i) {
        const bool deleted = deletedRecords.contains(i + 1);
        if (!(packed && deleted))
            r << (deleted ? "*" : " ") + sampleRows[i][0].toString()
                     + (memo ? "|" + sampleRows[i][1].toString() : QString());
    }
    return r;
}

qint64 allocatedBytes(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

class PackTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QString dir = home.path();

    static void makeSample(const QString& folder, bool memo = true)
    {
        FieldList fields = {types::text("NAME", 10)};
        if (memo)
            fields.push_back(types::memo("NOTE"));
        Table::create(folder, "t", fields);
        Table t = Table::open(folder, "t");
        for (const QVariantList& row : sampleRows)
            dbftest::fill(t, {memo ? row : row.mid(0, 1)});
        for (const qint64 r : deletedRecords) {
            t.go(r);
            t.remove();
        }
    }
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(PackTest, MemoTextsReadBackExactlyAndDeletedMemosFreeTheirSpace)
{
    makeSample(dir);
    const QString memoPath = home.file("t.dbt");
    const qint64 sizeBefore = QFileInfo(memoPath).size();
    const qint64 diskBefore = allocatedBytes(memoPath);
    {
        Table t = Table::open(dir, "t", OpenMode::Exclusive);
        t.pack();
        EXPECT_EQ(everyRecord(t), expectedRecords(true, true));
        EXPECT_EQ(t.recordCount(), 3);
    }
    Table t = Table::open(dir, "t");
    EXPECT_EQ(everyRecord(t), expectedRecords(true, true));
    EXPECT_LT(QFileInfo(memoPath).size(), sizeBefore);   // the last memo was deleted: the file is cut after "e"
    EXPECT_LT(allocatedBytes(memoPath), diskBefore - bigD.size() / 2);   // the middle one is a hole now
    EXPECT_EQ(filesIn(dir), QStringList({"t.dbf", "t.dbt"}));
}

TEST_F(PackTest, TableStaysUsableAndExclusiveAfterPack)
{
    makeSample(dir);
    {
        Table t = Table::open(dir, "t", OpenMode::Exclusive);
        t.pack();
        try {
            Table::open(dir, "t");
            ADD_FAILURE() << "a second copy opened a table held exclusively";
        } catch (const Error& e) {
            EXPECT_EQ(e.fault(), QString::fromUtf8(tableInUseText));
        }
        dbftest::fill(t, {{"g", QStringLiteral("новая после сжатия")}});
    }
    Table t = Table::open(dir, "t");
    EXPECT_EQ(everyRecord(t), expectedRecords(true, true) << QStringLiteral(" g|новая после сжатия"));
}

// Replacing every record: only under an exclusive open, never on a table with memos, the order built anew.
TEST_F(PackTest, ReplacedRecordsTakeThePlaceOfAllRecords)
{
    makeSample(dir);
    EXPECT_THROW(Table::open(dir, "t", OpenMode::Exclusive).replaceRecords({}), Error);   // memo fields
    Table::create(dir, "r", {types::text("NAME", 6)});
    {
        Table r = Table::open(dir, "r");
        dbftest::fill(r, {{"old"}});
    }
    EXPECT_THROW(Table::open(dir, "r").replaceRecords({}), Error);   // shared
    Table t = Table::open(dir, "r", OpenMode::Exclusive);
    t.setOrder({{"NAME"}});
    QByteArray records;
    for (const char* name : {"ясень", "бук"}) {
        QByteArray r = blankRecord(t.layout());
        writeField(t.layout(), r.data(), 0, QString::fromUtf8(name), t.path());
        records += r;
    }
    EXPECT_THROW(t.replaceRecords(records + "x"), Error);
    t.replaceRecords(records);
    QStringList names;
    for (t.first(); !t.eof(); t.next())
        names << t.field("NAME").asString();
    EXPECT_EQ(names, (QStringList{"бук", "ясень"}));
    EXPECT_EQ(t.physicalCount(), 2);
}

// A copy that opened the table just before the pack replaced it, and waited for the lock meanwhile, must end up
// on the packed file: on the old one it would read records that are gone and lose what it writes.
TEST_F(PackTest, CopyWaitingToOpenDuringPackGetsThePackedTable)
{
    makeSample(dir);
    std::optional<qint64> seen;
    {
        std::thread waiter;
        // Runs after the table below is closed, which lets the waiter in.
        const auto joinWaiter = qScopeGuard([&] {
            detail::packStepHook = nullptr;
            if (waiter.joinable())
                waiter.join();
        });
        Table t = Table::open(dir, "t", OpenMode::Exclusive);
        detail::packStepHook = [&](PackStep step) {
            if (step != PackStep::FilesBuilt)
                return;
            waiter = std::thread([&] {
                try {
                    seen = Table::open(dir, "t").physicalCount();
                } catch (const Error& e) {
                    ADD_FAILURE() << e.what();
                }
            });
            // Time for the waiter to open the old file and queue for its lock: only the order of events
            // depends on it, never the result.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        t.pack();
    }
    EXPECT_EQ(seen, 3);
}

// The process packing ends right after the step; what it leaves must open and read whole.
TEST_F(PackTest, ProcessEndedBetweenStepsLeavesTableBeforeOrAfter)
{
    const struct {
        bool memo;
        PackStep step;
        bool packed;   // the table reads as after the pack
    } cases[] = {
        {true, PackStep::FilesBuilt, false},
        {true, PackStep::TableReplaced, true},
        {true, PackStep::MemoReplaced, true},
        {false, PackStep::FilesBuilt, false},
        {false, PackStep::TableReplaced, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "memo " << c.memo << ", step " << int(c.step));
        const QString folder = home.file(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        makeSample(folder, c.memo);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            detail::packStepHook = [&c](PackStep step) {
                if (step == c.step)
                    ::_exit(0);
            };
            try {
                Table::open(folder, "t", OpenMode::Exclusive).pack();
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pack did not reach the step";
        {
            Table t = Table::open(folder, "t");
            EXPECT_EQ(everyRecord(t), expectedRecords(c.memo, c.packed));
        }
        // The next pack finishes the work and clears what the ended one left.
        Table t = Table::open(folder, "t", OpenMode::Exclusive);
        t.pack();
        EXPECT_EQ(everyRecord(t), expectedRecords(c.memo, true));
        EXPECT_EQ(filesIn(folder), c.memo ? QStringList({"t.dbf", "t.dbt"}) : QStringList({"t.dbf"}));
    }
}

TEST_F(PackTest, MalformedMemoReferenceStopsPackAndChangesNothing)
{
    makeSample(dir);
    Layout layout;
    {
        Table t = Table::open(dir, "t");
        layout = t.layout();
    }
    QByteArray bytes = dbftest::readAll(home.file("t.dbf"));
    const FieldInfo& note = layout.field(1);
    bytes.replace(layout.headerSize() + layout.recordSize() + note.offset, 2, "xx");   // record 2
    dbftest::writeAll(home.file("t.dbf"), bytes);
    const QByteArray memo = dbftest::readAll(home.file("t.dbt"));

    Table t = Table::open(dir, "t", OpenMode::Exclusive);
    try {
        t.pack();
        ADD_FAILURE() << "pack accepted a malformed memo reference";
    } catch (const Error& e) {
        EXPECT_EQ(e.fault(), QStringLiteral("Неверная ссылка на примечание"));
        EXPECT_EQ(e.record(), 2);
        EXPECT_EQ(e.field(), QStringLiteral("NOTE"));
    }
    EXPECT_EQ(dbftest::readAll(home.file("t.dbf")), bytes);
    EXPECT_EQ(dbftest::readAll(home.file("t.dbt")), memo);
    EXPECT_EQ(filesIn(dir), QStringList({"t.dbf", "t.dbt"}));
    EXPECT_EQ(t.physicalCount(), sampleRows.size());
}

// dBase III memos end with a mark instead of carrying their length; a file another writer made packs too.
TEST_F(PackTest, DBase3MemoFilePacks)
{
    Table::copy(testsupport::fixturePath("dbf"), "db3memo", dir, "old");
    {
        Table t = Table::open(dir, "old");
        dbftest::fill(t, {{"x1", QVariant(), QVariant(), QVariant(), QString(3000, QChar(u'ё'))},
                          {"x2", QVariant(), QVariant(), QVariant(), QStringLiteral("вторая")}});
        t.go(1);
        t.remove();
        t.go(3);
        t.remove();
    }
    Table t = Table::open(dir, "old", OpenMode::Exclusive);
    t.pack();
    QStringList notes;
    for (t.first(); !t.eof(); t.next())
        notes << t.field("NAME").asString() + "|" + t.field("NOTE").asString();
    EXPECT_EQ(notes, QStringList({QStringLiteral("второй|"), QStringLiteral("x2|вторая")}));
}

} // namespace

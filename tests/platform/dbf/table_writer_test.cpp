// The one-pass writer: its file is byte for byte what appending through the cursor writes, and a table is
// replaced only by a committed writer, never under another copy that has it open.
#include "dbf_test_util.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"

#include <QDir>
#include <QFileInfo>

using namespace dbf;

namespace {

const FieldList kFields = {types::text("NAME", 6), types::floating("SUM"), types::smallInt("N"), types::date("D")};

struct Row {
    QString name;
    std::optional<double> sum;
    std::optional<int> n;
    QDate d;
};

const QList<Row> kRows = {
    {QStringLiteral("Ёжик в тумане"), 1234.565, 7, QDate(2006, 1, 31)},
    {QString(), std::nullopt, std::nullopt, QDate()},
    {QStringLiteral("a'b"), -0.005, -12, QDate(2024, 2, 29)},
};

// The rows in two buffers, as two threads would fill them.
void writeRows(TableWriter& w)
{
    RecordBuffer first = w.records();
    RecordBuffer second = w.records();
    for (qsizetype i = 0; i < kRows.size(); ++i) {
        const Row& r = kRows[i];
        RecordBuffer& b = i == 0 ? first : second;
        b.beginRecord();
        b.setText(0, r.name);
        if (r.sum)
            b.setNumber(1, *r.sum);
        if (r.n)
            b.setNumber(2, *r.n);
        b.setDate(3, r.d);
        b.endRecord();
    }
    w.append(first);
    w.append(second);
}

} // namespace

TEST(TableWriter, WritesWhatTheCursorWrites)
{
    testsupport::TempHome home;
    Table::create(home.path(), "bycursor", kFields);
    {
        Table t = Table::open(home.path(), "bycursor");
        for (const Row& r : kRows) {
            t.append();
            t.field(0).set(r.name);
            if (r.sum)
                t.field(1).set(*r.sum);
            if (r.n)
                t.field(2).set(qint64(*r.n));
            t.field(3).set(r.d);
            t.post();
        }
    }
    TableWriter w(home.path(), "bywriter", kFields);
    writeRows(w);
    EXPECT_FALSE(QFile::exists(home.file("bywriter.dbf")));
    w.commit();
    EXPECT_EQ(w.recordCount(), 3);
    EXPECT_EQ(dbftest::readAll(home.file("bywriter.dbf")), dbftest::readAll(home.file("bycursor.dbf")));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), (QStringList{"bycursor.dbf", "bywriter.dbf"}));
}

TEST(TableWriter, OldTableStaysUnlessCommittedAndFree)
{
    testsupport::TempHome home;
    Table::create(home.path(), "t", kFields);
    const QByteArray old = dbftest::readAll(home.file("t.dbf"));
    {
        TableWriter w(home.path(), "T", kFields);
        writeRows(w);
    }
    EXPECT_EQ(dbftest::readAll(home.file("t.dbf")), old);
    {
        Table reader = Table::open(home.path(), "t");
        TableWriter w(home.path(), "t", kFields);
        writeRows(w);
        try {
            w.commit();
            ADD_FAILURE() << "replaced a table another cursor has open";
        } catch (const Error& e) {
            EXPECT_EQ(e.fault(), QString::fromUtf8(tableInUseText));
        }
        EXPECT_EQ(reader.recordCount(), 0);
    }
    EXPECT_EQ(dbftest::readAll(home.file("t.dbf")), old);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"t.dbf"});

    TableWriter w(home.path(), "t", kFields);
    writeRows(w);
    w.commit();
    EXPECT_EQ(Table::open(home.path(), "t").recordCount(), 3);
}

TEST(TableWriter, NumberTooWideNamesTheField)
{
    testsupport::TempHome home;
    TableWriter w(home.path(), "t", kFields);
    writeRows(w);
    RecordBuffer b = w.records();
    b.beginRecord();
    try {
        b.setNumber(2, 12345678);
        ADD_FAILURE() << "a number wider than N(6,0) was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.field(), QStringLiteral("N"));
        EXPECT_EQ(e.record(), 4);
    }
}

// One buffer filled and handed over again and again (it gets back the memory of one written before), then read
// back in file order by a mapped and a streamed scan over several chunks, deleted records skipped.
TEST(TableWriter, RefilledBufferReadBackByStreamedScan)
{
    testsupport::TempHome home;
    const FieldList fields = {types::text("NAME", 250), types::text("FILL", 250), types::text("MORE", 250),
                              types::text("LAST", 250), types::floating("N")};
    TableWriter w(home.path(), "big", fields);
    RecordBuffer b = w.records();
    constexpr int kCount = 3500;   // about three chunks of a streamed scan
    for (int i = 1; i <= kCount; ++i) {
        b.beginRecord();
        b.setText(0, QString::number(i));
        b.setNumber(4, i);
        b.endRecord();
        if (b.count() == 100 || i == kCount)
            w.append(b);
    }
    w.commit();
    {
        Table t = Table::open(home.path(), "big");
        for (const qint64 rec : {1, 1500, kCount}) {
            t.go(rec);
            t.remove();
        }
    }
    const auto walk = [&](const Scan& scan, int stopAt) {
        QList<qint64> seen;
        scan.forEach([&](const RecordView& r) {
            EXPECT_EQ(r.trimmed(0), std::to_string(r.recNo()));
            EXPECT_EQ(r.number(4), double(r.recNo()));
            seen << r.recNo();
            return r.recNo() != stopAt;
        });
        return seen;
    };
    const Scan mapped(home.path(), "big");
    const Scan streamed(home.path(), "big", Scan::Streamed{});
    const QList<qint64> all = walk(mapped, 0);
    ASSERT_EQ(all.size(), kCount - 3);
    EXPECT_EQ(all.front(), 2);
    EXPECT_FALSE(all.contains(1500));
    EXPECT_EQ(walk(streamed, 0), all);
    EXPECT_EQ(walk(streamed, 2000).size(), 1998);

    // A file cut short under a streamed scan is an error, not a shorter walk.
    ASSERT_TRUE(QFile::resize(home.file("big.dbf"), QFileInfo(home.file("big.dbf")).size() / 2));
    EXPECT_THROW(walk(streamed, 0), Error);
}

// The one-pass writer: its file is byte for byte what appending through the cursor writes, and a table is
// replaced only by a committed writer, never under another copy that has it open.
#include "dbf_test_util.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"
#include "support/played_disk.h"
#include "support/played_links.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A full disk refuses the new table, whether it refuses its header or the records a thread writes behind: told with
// the cause, the old table kept as it was, nothing else left in the folder.
TEST(TableWriter, AFullDiskIsToldByItsCause)
{
    testsupport::TempHome home;
    Table::create(home.path(), "t", kFields);
    const QByteArray old = dbftest::readAll(home.file("t.dbf"));
    for (const bool header : {true, false}) {
        std::optional<TableWriter> w;
        std::optional<testsupport::PlayedDisk> full;
        if (!header)
            w.emplace(home.path(), "t", kFields);
        full.emplace(home.path(), testsupport::DiskFault::Full);
        QString told;
        try {
            if (header)
                w.emplace(home.path(), "t", kFields);
            writeRows(*w);
            w->commit();
        } catch (const Error& e) {
            told = e.text();
        }
        full.reset();
        w.reset();
        EXPECT_EQ(told, QStringLiteral("Не удалось %1 таблицу: на диске нет места (таблица t.dbf)")
                            .arg(header ? QStringLiteral("создать") : QStringLiteral("записать")));
        EXPECT_EQ(dbftest::readAll(home.file("t.dbf")), old);
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"t.dbf"});
    }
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

// Buffers filled at once on several threads are appended in turn: a fault of a later one names its record as
// counted after the buffers before it, not from what was appended when it was begun.
TEST(TableWriter, FaultOfABufferFilledAheadNamesItsRecordInTurn)
{
    testsupport::TempHome home;
    TableWriter w(home.path(), "t", kFields);
    writeRows(w);
    RecordBuffer first = w.records();
    RecordBuffer second = w.records();
    for (int i = 0; i < 2; ++i) {
        first.beginRecord();
        first.endRecord();
    }
    std::exception_ptr failure;
    second.beginRecord();
    second.endRecord();
    second.beginRecord();
    try {
        second.setNumber(2, 12345678);
    } catch (const Error&) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    w.append(first);
    try {
        w.rethrowInTurn(failure, second);
    } catch (const Error& e) {
        EXPECT_EQ(e.field(), QStringLiteral("N"));
        EXPECT_EQ(e.record(), 7); // three rows, the first buffer's two, then the second's second
    }
    // Another fault goes on as it was.
    const Error other(QStringLiteral("Нет поля"), home.file("src.dbf"), 2, QStringLiteral("X"));
    try {
        w.rethrowInTurn(std::make_exception_ptr(other), second);
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), other.text());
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

// What a walk of a mapped scan gives stays valid while the scan lives, after the walk and across others: callers
// keep names and codes of records as views (a bank's name, an article's code) instead of copying them.
TEST(TableWriter, ViewsFromAMappedWalkOutliveIt)
{
    testsupport::TempHome home;
    TableWriter w(home.path(), "big", {types::text("NAME", 250), types::text("FILL", 250), types::text("MORE", 250)});
    RecordBuffer b = w.records();
    constexpr int kCount = 1000; // several chunks of a streamed walk
    for (int i = 1; i <= kCount; ++i) {
        b.beginRecord();
        b.setText(0, QString::number(i));
        b.setText(2, QStringLiteral("z").repeated(i % 250));
        b.endRecord();
    }
    w.append(b);
    w.commit();
    for (const bool fromOwner : {false, true}) {
        SCOPED_TRACE(fromOwner ? "through the open table" : "by name");
        std::optional<Table> owner;
        if (fromOwner)
            owner.emplace(Table::open(home.path(), "big"));
        const Scan scan = fromOwner ? Scan(*owner) : Scan(home.path(), "big");
        std::vector<std::pair<std::string_view, std::string_view>> kept;
        std::vector<RecordView> records;
        scan.forEach([&](const RecordView& r) {
            kept.emplace_back(r.trimmed(0), r.raw(2));
            records.push_back(r);
        });
        scan.forEachIn(kCount / 2, kCount, [](const RecordView&) {});
        ASSERT_EQ(kept.size(), size_t(kCount));
        for (int i = 1; i <= kCount; ++i) {
            const auto& [name, more] = kept[size_t(i - 1)];
            ASSERT_EQ(name, std::to_string(i));
            ASSERT_EQ(more.find_last_not_of(' ') + 1, size_t(i % 250)) << i;
            ASSERT_EQ(records[size_t(i - 1)].recNo(), i);
            ASSERT_EQ(records[size_t(i - 1)].bytes(), scan.record(i).bytes());
        }
    }
}

// A field copied from another record gives the bytes that setting its decoded value gives (and the same refusal),
// whether the stored bytes are taken as they are or decoded: texts of both code pages and any width, numbers
// plain and not, widened and narrowed, dates real, blank and damaged.
TEST(TableWriter, CopiedFieldIsTheDecodedValueSet)
{
    struct Case {
        FieldDef source;
        QByteArray stored;
        FieldDef target;
        bool cp866 = false;
    };
    const FieldDef c10 = types::text("S", 10), n60 = types::smallInt("S"), f204 = types::floating("S");
    const FieldDef n122 = types::numeric("S", 12, 2), d = types::date("S");
    const QByteArray yozh = QByteArray::fromHex("a8e6e8ea") + "      "; // "Ёжик" in 1251
    const QList<Case> cases = {
        {c10, yozh, types::text("T", 10)},
        {c10, yozh, types::text("T", 3)},
        {c10, yozh, types::text("T", 20)},
        {c10, QByteArray("ab", 2) + QByteArray(8, '\0'), types::text("T", 10)},
        {c10, QByteArray::fromHex("8fe0a8a2a5e2") + "    ", types::text("T", 10), true},
        {c10, "  12.5    ", types::floating("T")},
        {n60, "     5", types::floating("T")},
        {n60, "    -5", types::floating("T")},
        {n60, "   -00", types::floating("T")},
        {n60, "   007", types::floating("T")},
        {n60, "      ", types::floating("T")},
        {n60, "   1e3", types::floating("T")},
        {n60, "  abc ", types::floating("T")},
        {n60, "    -5", types::smallInt("T")},
        {n60, "123456", types::numeric("T", 5, 0)},
        {n60, "    42", types::text("T", 10)},
        {f204, "           1234.5600", types::floating("T")},
        {f204, "             -0.0050", types::floating("T")},
        {f204, "             -0.0000", types::floating("T")},
        {f204, "              0.5000", types::floating("T")},
        {f204, "               .5000", types::floating("T")},
        {f204, "           1234.56  ", types::floating("T")},
        {f204, "  123456789012.34567", types::floating("T")},
        {f204, " 12345678901234.5678", types::floating("T")},
        {f204, "           1234.5650", n122},
        {f204, "           1234.5600", types::smallInt("T")},
        {f204, "              7.0000", types::smallInt("T")},
        {n122, "     1234.56", types::floating("T")},
        {d, "20240229", types::date("T")},
        {d, "20230229", types::date("T")},
        {d, "        ", types::date("T")},
        {d, "00000000", types::date("T")},
        {d, "2024022x", types::date("T")},
        {d, "20240229", types::text("T", 10)},
        {c10, "20240229  ", types::date("T")},
    };
    const auto layoutOf = [](const FieldDef& f, bool cp866) {
        QByteArray header = Layout::build({f}, QStringLiteral("t.dbf"));
        if (cp866)
            header[Layout::codePageOffset] = char(0x65);
        return Layout::parse(std::string_view(header.constData(), size_t(header.size())), QStringLiteral("t.dbf"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " -> " + c.target.type + std::to_string(c.target.width));
        const Layout source = layoutOf(c.source, c.cp866);
        const Layout target = layoutOf(c.target, false);
        ASSERT_EQ(c.stored.size(), c.source.width);
        const QByteArray record = ' ' + c.stored;
        const RecordView r(&source, record.constData(), 1);
        const auto result = [&](const std::function<void(RecordBuffer&)>& set) -> QByteArray {
            RecordBuffer b(target, QStringLiteral("t.dbf"));
            b.beginRecord();
            try {
                set(b);
            } catch (const Error& e) {
                return "error: " + e.fault().toUtf8();
            }
            b.endRecord();
            return b.takeBytes();
        };
        const QByteArray decoded = result([&](RecordBuffer& b) {
            switch (c.target.type) {
            case 'C':
                b.setText(0, r.string(0));
                break;
            case 'D':
                if (const std::optional<QDate> v = r.date(0))
                    b.setDate(0, *v);
                break;
            default:
                if (const std::optional<double> v = r.number(0))
                    b.setNumber(0, *v);
            }
        });
        EXPECT_EQ(result([&](RecordBuffer& b) { b.copyField(0, r, 0); }), decoded);
    }
}

// Ranges of one scan walked on threads of their own see every live record once, with the bytes random access
// gives; a streamed scan reads the same.
TEST(TableWriter, RangesWalkedOnThreadsSeeEveryRecordOnce)
{
    testsupport::TempHome home;
    const FieldList fields = {types::text("NAME", 250), types::text("FILL", 250), types::text("MORE", 250),
                              types::floating("N")};
    TableWriter w(home.path(), "t", fields);
    RecordBuffer b = w.records();
    constexpr int kCount = 5000; // several chunks of a walk
    for (int i = 1; i <= kCount; ++i) {
        b.beginRecord();
        b.setText(0, QString::number(i));
        b.setNumber(3, i);
        b.endRecord();
    }
    w.append(b);
    w.commit();
    {
        Table t = Table::open(home.path(), "t");
        t.go(777);
        t.remove();
    }
    const Scan scan(home.path(), "t");
    constexpr int kThreads = 4;
    std::vector<std::vector<qint64>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int c = 0; c < kThreads; ++c)
        threads.emplace_back([&, c] {
            scan.forEachIn(qint64(kCount) * c / kThreads + 1, qint64(kCount) * (c + 1) / kThreads,
                           [&](const RecordView& r) {
                               EXPECT_EQ(r.bytes(), scan.record(r.recNo()).bytes());
                               seen[size_t(c)].push_back(r.recNo());
                           });
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<qint64> all;
    for (const auto& part : seen)
        all.insert(all.end(), part.begin(), part.end());
    ASSERT_EQ(all.size(), size_t(kCount - 1));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], qint64(i) + (qint64(i) < 776 ? 1 : 2));

    std::vector<qint64> streamed;
    Scan(home.path(), "t", Scan::Streamed{}).forEach([&](const RecordView& r) { streamed.push_back(r.recNo()); });
    EXPECT_EQ(streamed, all);
}

// A work table kept with a spare: each build after the first writes over the file the one before replaced, and
// gives byte for byte what a new file gets; the spare is never the table itself, nor a file another copy holds.
TEST(TableWriter, SpareOfTheReplacedTableWrittenOver)
{
    testsupport::TempHome home;
    const QString fresh = home.file("fresh");
    QDir().mkpath(fresh);
    const QString spare = home.file(".t.dbf.spare");
    const auto build = [&](const QString& folder, int rows, TableWriter::Spare keep) {
        TableWriter w(folder, "t", kFields, keep);
        RecordBuffer b = w.records();
        for (int i = 0; i < rows; ++i) {
            b.beginRecord();
            b.setText(0, QString::number(rows * 1000 + i));
            b.setNumber(1, i);
            b.endRecord();
        }
        w.append(b);
        w.commit();
        return dbftest::readAll(folder + "/t.dbf");
    };
    for (const int rows : {300, 500, 20, 0, 40}) {
        SCOPED_TRACE(rows);
        const QByteArray before = dbftest::readAll(home.file("t.dbf"));
        const QByteArray built = build(home.path(), rows, TableWriter::Spare::Keep);
        EXPECT_EQ(built, build(fresh, rows, TableWriter::Spare::None));
        EXPECT_EQ(dbftest::readAll(spare), before); // the table replaced, kept for the next build
    }
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"t.dbf"});
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{".t.dbf.spare", "t.dbf"}));

    // A spare that is the table itself (a replacement cut short between its two steps) is not written over.
    ASSERT_TRUE(QFile::remove(spare));
    ASSERT_EQ(::link(home.file("t.dbf").toLocal8Bit().constData(), spare.toLocal8Bit().constData()), 0);
    {
        const QByteArray table = dbftest::readAll(home.file("t.dbf"));
        TableWriter w(home.path(), "t", kFields, TableWriter::Spare::Keep);
        writeRows(w);
        EXPECT_EQ(dbftest::readAll(home.file("t.dbf")), table);
    }

    // A spare another copy still holds is left to it.
    build(home.path(), 7, TableWriter::Spare::Keep);
    const Scan reader(spare);
    EXPECT_EQ(build(home.path(), 9, TableWriter::Spare::Keep), build(fresh, 9, TableWriter::Spare::None));
    QStringList names;
    reader.forEach([&](const RecordView& r) { names << r.string(0); });
    EXPECT_EQ(names.size(), 40);
    EXPECT_EQ(names.value(0), QStringLiteral("40000"));
}

// A spare is a second name of the table replaced: where the folder's file system makes no hard links (or link fails
// for a full disk) there is none, and every build writes a new file, giving the same table and leaving nothing beside.
TEST(TableWriter, SpareOnlyWhereTheFileSystemLinks)
{
    for (const testsupport::Links links : testsupport::allLinks) {
        SCOPED_TRACE(testsupport::linksName(links));
        testsupport::TempHome home;
        const QString fresh = home.file("fresh"), kept = home.file("kept");
        QDir().mkpath(fresh);
        QDir().mkpath(kept);
        const auto build = [&](const QString& folder, int rows, TableWriter::Spare keep) {
            TableWriter w(folder, "t", kFields, keep);
            RecordBuffer b = w.records();
            for (int i = 0; i < rows; ++i) {
                b.beginRecord();
                b.setText(0, QString::number(rows * 1000 + i));
                b.endRecord();
            }
            w.append(b);
            w.commit();
            return dbftest::readAll(folder + "/t.dbf");
        };
        for (const int rows : {30, 50, 10}) {
            SCOPED_TRACE(rows);
            const QByteArray expected = build(fresh, rows, TableWriter::Spare::None);
            const testsupport::PlayedLinks played(links);
            EXPECT_EQ(build(kept, rows, TableWriter::Spare::Keep), expected);
        }
        const QStringList left =
            links == testsupport::Links::Made ? QStringList{".t.dbf.spare", "t.dbf"} : QStringList{"t.dbf"};
        EXPECT_EQ(QDir(kept).entryList(QDir::Files | QDir::Hidden), left);
    }
}

// Removing a work table takes its spare with it: no hidden copy of an old table stays behind for good.
TEST(TableWriter, SpareRemovedWithItsTable)
{
    testsupport::TempHome home;
    for (int build = 0; build < 2; ++build) {
        TableWriter w(home.path(), "t", kFields, TableWriter::Spare::Keep);
        writeRows(w);
        w.commit();
    }
    ASSERT_TRUE(QFileInfo::exists(home.file(".t.dbf.spare")));
    Table::remove(home.path(), "T");
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

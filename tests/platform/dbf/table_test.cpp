// Round trips through the cursor: every type, blanks, width cut, numbers too wide, deletion, pack, zap, memo.
#include "dbf_test_util.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/values.h"

#include <QFileInfo>
#include <csignal>
#include <functional>
#include <limits>
#include <random>
#include <sys/resource.h>

using namespace dbf;
using dbftest::column;
using dbftest::fill;

namespace {

// Drives a table through its cursor and checks what comes back, both as decoded values and as
// bytes in the file. Tests on the fixture get a temporary folder of their own, create a table
// there, fill it and read it through the same cursor, a second one or a Scan. A change runs from
// edit() or append() through set() to post(), or is dropped by cancel(). For pack() and zap() the
// shared cursor is closed first and the table reopened exclusively. Number formatting is also
// tested directly, without a table.
const FieldList allTypes = {
    types::text("NAME", 10), types::floating("SUMZ"),   types::smallInt("KV"), types::integer("NUM"),
    types::logical("OK"),    types::date("D1"),         types::memo("NOTE"),   types::numeric("RATE", 8, 2),
};

class TableTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    // home has to be declared first: members are initialised in this order, and dir is taken from
    // it.
    QString dir = home.path();
    Table make(const FieldList& fields = allTypes)
    {
        Table::create(dir, "t", fields);
        return Table::open(dir, "t");
    }
};

TEST_F(TableTest, EveryTypeRoundTripsAndSurvivesReopen)
{
    {
        // The block closes the cursor, so the checks below read what reached the disk, not what it
        // still held.
        Table t = make();
        fill(t, {{QStringLiteral("Иванов"), 1234.5, 3, qint64(2000000000), true, QDate(2024, 2, 29),
                  QStringLiteral("Длинное примечание\r\nв две строки"), -0.25}});
    }
    // Table and field names are matched without regard to case: T opens t, and name finds NAME.
    Table t = Table::open(dir, "T");
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.field("name").asString(), QStringLiteral("Иванов"));
    EXPECT_DOUBLE_EQ(t.field("SUMZ").asDouble(), 1234.5);
    // The text form takes a decimal comma and drops the stored zeros, 1234.5000 giving 1234,5.
    EXPECT_EQ(t.field("SUMZ").asString(), QStringLiteral("1234,5"));
    EXPECT_EQ(t.field("KV").asInt(), 3);
    EXPECT_EQ(t.field("NUM").asInt(), 2000000000);
    EXPECT_TRUE(t.field("OK").asBool());
    EXPECT_EQ(t.field("D1").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t.field("D1").asString(), QStringLiteral("29.02.2024"));
    EXPECT_EQ(t.field("NOTE").asString(), QStringLiteral("Длинное примечание\r\nв две строки"));
    EXPECT_DOUBLE_EQ(t.field("RATE").asDouble(), -0.25);
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.layout().version(), 0x8B);
    EXPECT_EQ(t.layout().codePage(), text::CodePage::Cp1251);
    EXPECT_EQ(t.fields(), allTypes);
}

TEST_F(TableTest, BlankIsNotZero)
{
    Table t = make();
    // Only KV and RATE get a real zero; an invalid QVariant leaves its field blank.
    fill(t, {{QVariant(), QVariant(), 0, QVariant(), QVariant(), QVariant(), QVariant(), 0.0}});
    t.first();
    struct Case {
        const char* field;
        bool blank;
    } cases[] = {{"NAME", true}, {"SUMZ", true}, {"KV", false}, {"NUM", true},
                 {"OK", true},   {"D1", true},   {"NOTE", true}, {"RATE", false}};
    for (const Case& c : cases)
        EXPECT_EQ(t.field(c.field).isBlank(), c.blank) << c.field;
    // asDouble() turns a blank into 0, so telling the two apart takes isBlank() or an invalid
    // value().
    EXPECT_EQ(t.field("SUMZ").asDouble(), 0);
    EXPECT_FALSE(t.field("SUMZ").value().isValid());
    EXPECT_EQ(t.field("KV").value(), QVariant(qint64(0)));
    EXPECT_FALSE(t.field("D1").asDate().isValid());
    EXPECT_TRUE(t.field("SUMZ").asString().isEmpty());
}

TEST_F(TableTest, TextIsCutToWidthAndTrailingBlanksDropped)
{
    Table t = make();
    fill(t, {{QStringLiteral("  Ёлка и ещё много букв   ")}, {QStringLiteral("ab   ")}});
    // Ten characters fit: two leading blanks, which are kept, then Ёлка, a blank, и, a blank and
    // the first letter of ещё.
    EXPECT_EQ(column(t, "NAME"), QStringList({QStringLiteral("  Ёлка и е"), QStringLiteral("ab")}));
}

TEST_F(TableTest, NumberTooWideIsAnErrorAndNothingIsWritten)
{
    Table t = make();
    // The sign and the point count towards the width. KV holds six characters, so -99999 fits and
    // -100000 needs seven; RATE holds 99999.99 in eight; SUMZ has 20 with four decimals, so 1e14
    // takes 15 digits, a point and four more, and 1e15 is one too long. Text is taken as a number
    // with a decimal comma or an exponent.
    struct Case {
        const char* field;
        QVariant value;
        bool fits;
    } cases[] = {
        {"KV", 999999, true},           {"KV", 1000000, false},       {"KV", -99999, true},
        {"KV", -100000, false},         {"RATE", 99999.99, true},     {"RATE", 100000.0, false},
        {"RATE", 1.005, true},          {"SUMZ", 1e14, true},         {"SUMZ", 1e15, false},
        {"NUM", QStringLiteral("12,5"), true},                         {"NUM", QStringLiteral("x"), false},
        {"NUM", QStringLiteral("1e3"), true},                          {"NUM", QStringLiteral("nan"), false},
        {"SUMZ", std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) {
        t.append();
        if (c.fits) {
            EXPECT_NO_THROW(t.field(c.field).set(c.value)) << c.field << c.value.toString().toStdString();
        } else {
            try {
                t.field(c.field).set(c.value);
                ADD_FAILURE() << "no error for " << c.field << " " << c.value.toString().toStdString();
            } catch (const Error& e) {
                EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
                EXPECT_TRUE(t.field(c.field).isBlank());
            }
        }
        // Fitting values are dropped as well, which is why the count is still 0 at the end.
        t.cancel();
    }
    EXPECT_EQ(t.physicalCount(), 0);
}

TEST_F(TableTest, NumbersAreRoundedToTheirDecimals)
{
    Table t = make();
    fill(t, {{QVariant(), 2.0 / 3.0, 2.6, 12.5}});
    t.first();
    EXPECT_DOUBLE_EQ(t.field("SUMZ").asDouble(), 0.6667);
    EXPECT_EQ(t.field("KV").asInt(), 3);
    EXPECT_EQ(t.field("NUM").asInt(), 13);
    const std::string_view raw = t.current().raw(t.fieldIndex(u"SUMZ"));
    EXPECT_EQ(raw, std::string_view("              0.6667"));
}

// A number is stored as its shortest decimal form rounded half up to the field's places: what the user typed,
// not its binary neighbour; the whole numbers of the last place (kopecks) as exactly their digits.
TEST(StoredNumbers, ShortestDecimalRoundedHalfUp)
{
    // The double nearest 1.005 lies just below it, yet its shortest form is 1.005, so two places
    // give 1.01. Halves go away from zero (-0.005 gives -0.01), and a result of zero loses its
    // minus. Rounding comes before the width check: 99999.999999 becomes 100000.0000, which takes
    // 11 characters and is refused at 10.
    struct Case {
        double value;
        int width, decimals;
        const char* stored; // nullptr: does not fit
    } cases[] = {
        {1234.56, 20, 4, "           1234.5600"},
        {0.1 + 0.2, 6, 2, "  0.30"},
        {0.1 + 0.2, 20, 17, " 0.30000000000000004"},
        {1.005, 6, 2, "  1.01"},
        {2.675, 6, 2, "  2.68"},
        {-0.004, 6, 2, "  0.00"},
        {-0.005, 6, 2, " -0.01"},
        {-0.0, 6, 2, "  0.00"},
        {0.5, 3, 0, "  1"},
        {-2.5, 3, 0, " -3"},
        {99999.999999, 11, 4, "100000.0000"},
        {99999.999999, 10, 4, nullptr},
        {7, 8, 4, "  7.0000"},
        {1e14, 20, 4, "100000000000000.0000"},
        {123456789012345.0, 15, 0, "123456789012345"},
        {1e15, 20, 4, nullptr},
        {1e-300, 8, 4, "  0.0000"},
        {-1e-300, 8, 4, "  0.0000"},
        {0.00005, 8, 4, "  0.0001"},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> stored = detail::formatNumber(c.value, c.width, c.decimals);
        if (!c.stored)
            EXPECT_FALSE(stored) << c.value;
        else
            EXPECT_EQ(stored.value_or("no fit"), QByteArray(c.stored)) << c.value;
    }
    // Amounts in kopecks from several rubles to billions: their digits with a point before the last two.
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        // From -5e14 up to 5e14 - 1 kopecks. That is at most 15 significant digits, which survive
        // the trip through a double unchanged.
        const int64_t kopecks = int64_t(random() % 1000000000000000ull) - 500000000000000ll;
        // Padding to three digits keeps one before the point: 5 becomes 005, then 0.05.
        QByteArray digits = QByteArray::number(qAbs(kopecks)).rightJustified(3, '0');
        digits.insert(digits.size() - 2, '.');
        const QByteArray expected = ((kopecks < 0 ? "-" : "") + digits).rightJustified(20, ' ');
        ASSERT_EQ(detail::formatNumber(double(kopecks) / 100, 20, 2).value_or("no fit"), expected) << kopecks;
    }
}

TEST_F(TableTest, DeletedRecordsAreSkippedUntilPack)
{
    {
        Table t = make();
        fill(t, {{"a"}, {"b"}, {"c"}, {"d"}});
        t.first();
        t.next();
        // Removing b moves the cursor to the next live record, c.
        t.remove();
        EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("c"));
        t.last();
        t.remove();   // the last one: the cursor stays on the record before, at eof
        EXPECT_TRUE(t.eof());
        EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("c"));
        EXPECT_EQ(column(t, "NAME"), QStringList({"a", "c"}));
        EXPECT_EQ(t.physicalCount(), 4);
        EXPECT_EQ(t.recordCount(), 2);
        // go() reaches a record by number even when it is marked deleted, while moving and
        // column() pass over it.
        t.go(2);
        EXPECT_TRUE(t.isDeleted());
        EXPECT_THROW(t.pack(), Error);   // shared
    }
    Table t = Table::open(dir, "t", OpenMode::Exclusive);
    t.pack();
    EXPECT_EQ(t.physicalCount(), 2);
    EXPECT_EQ(column(t, "NAME"), QStringList({"a", "c"}));
    // The last byte is the end-of-file mark after the two records left.
    EXPECT_EQ(QFileInfo(t.path()).size(), t.layout().headerSize() + 2 * t.layout().recordSize() + 1);
}

TEST_F(TableTest, ZapEmptiesTableAndMemo)
{
    { Table t = make(); fill(t, {{"a", 1.0}, {"b", 2.0}}); }
    Table t = Table::open(dir, "t", OpenMode::Exclusive);
    t.zap();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.physicalCount(), 0);
    fill(t, {{"c"}});
    EXPECT_EQ(column(t, "NAME"), QStringList({"c"}));
}

TEST_F(TableTest, EditPostCancel)
{
    Table t = make();
    fill(t, {{"a", 1.0}, {"b", 2.0}});
    t.first();
    EXPECT_THROW(t.field("NAME").set("x"), Error);   // not editing
    t.edit();
    t.field("NAME").set("x");
    t.field("NOTE").set("memo");
    t.cancel();
    EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("a"));
    EXPECT_TRUE(t.field("NOTE").isBlank());
    t.edit();
    t.field("NAME").set("y");
    t.next();   // moving posts, as a dBase cursor does
    EXPECT_EQ(column(t, "NAME"), QStringList({"y", "b"}));
    t.append();
    t.field("NAME").set("z");
    t.cancel();
    // A cancelled append leaves no record in the file, not even a deleted one.
    EXPECT_EQ(t.physicalCount(), 2);
}

TEST_F(TableTest, NavigationFlags)
{
    Table t = make();
    t.first();
    EXPECT_TRUE(t.eof() && t.bof());
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_TRUE(t.field("NAME").isBlank());   // an empty table reads as blank values
    EXPECT_EQ(t.field("SUMZ").asDouble(), 0);
    fill(t, {{"a"}, {"b"}});
    t.first();
    // bof and eof are raised while the cursor stands on a real record: after first() it is on 1,
    // after last() on 2. So eof does not mean there is nothing to read.
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.prior();
    EXPECT_EQ(t.recNo(), 1);
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 2);
    t.go(1);
    EXPECT_EQ(t.field("NAME").asString(), "a");
    EXPECT_THROW(t.go(3), Error);
}

TEST_F(TableTest, RecordsAnotherCursorAppendedAreSeenAtTheEnd)
{
    Table a = make();
    fill(a, {{"a"}});
    Table b = Table::open(dir, "t");
    // a is placed before b adds its record, so next() has to notice that the file has grown.
    a.first();
    fill(b, {{"b"}});
    a.next();
    EXPECT_FALSE(a.eof());
    EXPECT_EQ(a.field("NAME").asString(), QStringLiteral("b"));
    EXPECT_EQ(a.physicalCount(), 2);
}

TEST_F(TableTest, FilterOverRawRecord)
{
    Table t = make();
    fill(t, {{"a", 10.0}, {"b", QVariant()}, {"c", 30.0}});
    const int f = t.fieldIndex(u"SUMZ");
    // number() gives no value for a blank, and the 0 put in its place fails the test, so b is left
    // out. recordCount() follows the filter: 2 with it, 3 without.
    t.setFilter([f](const RecordView& r) { return r.number(f).value_or(0) > 5; });
    EXPECT_EQ(column(t, "NAME"), QStringList({"a", "c"}));
    EXPECT_EQ(t.recordCount(), 2);
    t.clearFilter();
    EXPECT_EQ(t.recordCount(), 3);
}

TEST_F(TableTest, CopyRecordByNameAndByPosition)
{
    Table::create(dir, "src", {types::text("B", 5), types::text("A", 20), types::floating("S")});
    Table::create(dir, "dst", {types::text("A", 3), types::floating("S"), types::text("C", 4)});
    Table src = Table::open(dir, "src");
    fill(src, {{"bb", "Длинный", 2.5}});
    src.first();
    Table dst = Table::open(dir, "dst");
    dst.append();
    // By name, A is cut to three characters, S is copied, and C, which src does not have, stays
    // blank. By position, the second field of src falls on S, a number.
    dst.copyRecordByName(src);
    dst.post();
    dst.append();
    EXPECT_THROW(dst.copyRecordByPosition(src), Error);   // "Длинный" is no number for S
    dst.cancel();
    EXPECT_EQ(column(dst, "A"), QStringList({QStringLiteral("Дли")}));
    dst.first();
    EXPECT_DOUBLE_EQ(dst.field("S").asDouble(), 2.5);
    EXPECT_TRUE(dst.field("C").isBlank());
}

TEST_F(TableTest, ProductionIndexMarkIsClearedOnWrite)
{
    { Table t = make(); fill(t, {{"a"}}); }
    QString path = Table::resolve(dir, "t");
    QByteArray bytes = dbftest::readAll(path);
    bytes[Layout::mdxFlagOffset] = 1;
    dbftest::writeAll(path, bytes);
    Table t = Table::open(dir, "t");
    EXPECT_TRUE(t.layout().productionIndexMark());
    EXPECT_EQ(dbftest::readAll(path)[Layout::mdxFlagOffset], 1);   // reading leaves it
    t.edit();
    t.field("NAME").set("b");
    t.post();
    EXPECT_EQ(dbftest::readAll(path)[Layout::mdxFlagOffset], 0);
}

TEST_F(TableTest, ScanDecodesOnlyWhatItIsAskedFor)
{
    Table t = make();
    fill(t, {{"a", 1.5}, {"b", 2.5}, {"c", QVariant()}});
    t.go(2);
    t.remove();
    Scan scan(dir, "T.DBF");
    const int s = scan.layout().indexOf(u"sumz"), n = scan.layout().indexOf(u"NAME");
    QStringList seen;
    double sum = 0;
    // The walk passes over b, which was removed, and the blank in c counts as 0, so the sum is
    // 1.5; record(2) still reads b by its number.
    scan.forEach([&](const RecordView& r) {
        seen << r.string(n);
        sum += r.number(s).value_or(0);
    });
    EXPECT_EQ(seen, QStringList({"a", "c"}));
    EXPECT_DOUBLE_EQ(sum, 1.5);
    EXPECT_EQ(scan.record(2).trimmed(n), "b");
}

TEST_F(TableTest, ScanOfATableHeldExclusivelyGoesThroughItsOwner)
{
    {
        Table t = make();
        fill(t, {{"a", 1.5}});
    }
    Table owner = Table::open(dir, "T", dbf::OpenMode::Exclusive);
    owner.append();
    owner.field("NAME").set(QStringLiteral("b"));
    owner.post();
    EXPECT_THROW(Scan(dir, "T"), dbf::Error);
    // Opening by name is a second open of the file, which the owner's exclusive hold refuses. A
    // Scan made from the owner reads through the table already open and sees the record just
    // posted.
    Scan scan(owner);
    ASSERT_EQ(scan.recordCount(), 2);
    EXPECT_EQ(scan.record(2).trimmed(scan.layout().indexOf(u"NAME")), "b");
}

// A write the disk cuts short (a file reaching the size the disk allows, as a full disk does) is told by the cause the
// failing call gives, whatever the last call before it left in errno; the record is not counted.
TEST_F(TableTest, AWriteCutShortIsToldByItsCause)
{
    // One field of 100 makes a record of 101 bytes with its deletion mark, so 50 more bytes are
    // not enough for it.
    Table t = make({types::text("NAME", 100)});
    fill(t, {{"первая"}});
    const QString file = dir + QStringLiteral("/t.dbf");
    const qint64 size = QFileInfo(file).size();
    struct Case {
        const char* name;
        std::function<void(Table&)> write;
    };
    const Case cases[] = {
        {"an append",
         [](Table& table) {
             table.append();
             table.field("NAME").set(QStringLiteral("вторая"));
             table.post();
         }},
        {"appended records",
         [](Table& table) {
             appendRecords(table, QByteArray(" ") + QByteArray(100, 'x') + QByteArray(" ") + QByteArray(100, 'y'));
         }},
    };
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which can
    // then be told as an Error.
    const auto noSignal = ::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit cut = before;
        // Only the soft limit goes down; an unprivileged process may raise it again up to the hard
        // one, as is done after the write.
        cut.rlim_cur = rlim_t(size + 50); // half a record past the end
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
        errno = ENOENT; // what an earlier call may have left
        QString told;
        try {
            c.write(t);
        } catch (const Error& e) {
            told = e.text();
        }
        ::setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(told,
                  QStringLiteral("Не удалось записать в таблицу: файл стал бы больше, чем позволяет диск (таблица "
                                 "t.dbf, запись 2)"))
            << c.name;
        // Drops the append left pending by the failed post(), so that the next case can start its
        // own write.
        t.cancel();
        EXPECT_EQ(Table::open(dir, "t").recordCount(), 1) << c.name;
    }
    ::signal(SIGXFSZ, noSignal);
}

} // namespace

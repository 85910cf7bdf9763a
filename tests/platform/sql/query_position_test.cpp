// Jumping to a row of a query result and running a query again: far rows of a large live query, the record and
// field behind each row, and rows added, edited and removed since the query ran.
#include "docs_fixture.h"

#include "platform/dbf/table.h"
#include "platform/sql/error.h"
#include "platform/sql/query.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

class QueryPositionTest : public ::testing::Test {
protected:
    static constexpr int kRows = 10000;
    testsupport::TempHome home;
    QString folder = home.path();

    // Record i holds N = i * 7919 mod 10000, a shuffle of 0..9999, so query order is far from file order.
    void SetUp() override
    {
        dbf::Table::create(folder, "big", {dbf::types::numeric("N", 6, 0), dbf::types::text("NAME", 10)});
        dbf::Table t = dbf::Table::open(folder, "big", dbf::OpenMode::Exclusive);
        for (int i = 0; i < kRows; ++i) {
            const int n = int(qint64(i) * 7919 % kRows);
            t.append();
            t.field("N").set(n);
            t.field("NAME").set("П" + QString::number(n));
            t.post();
        }
    }
};

TEST_F(QueryPositionTest, GoReadsAnyRowOfALiveQueryInItsOrder)
{
    sql::Query q(folder, "select name as payee, n from big where n >= 0 order by n desc");
    ASSERT_TRUE(q.isLive());
    ASSERT_EQ(q.recordCount(), kRows);
    EXPECT_EQ(q.tableField(0), q.table().fieldIndex(u"NAME"));
    EXPECT_EQ(q.tableField(2), -1);
    struct Case {
        qint64 row;
        int n;
    };
    for (const Case c : {Case{kRows - 1, 0}, Case{0, kRows - 1}, Case{5000, 4999}, Case{1, 9998}}) {
        q.go(c.row);
        EXPECT_EQ(q.position(), c.row);
        EXPECT_FALSE(q.eof() || q.bof()) << c.row;
        EXPECT_EQ(q.field("n").asInt(), c.n) << c.row;
        EXPECT_EQ(q.field("payee").asString(), "П" + QString::number(c.n)) << c.row;
        EXPECT_EQ(q.recNo(c.row), q.table().recNo()) << c.row;
    }
    // Moving on from a row reached by go.
    q.go(kRows - 1);
    q.next();
    EXPECT_TRUE(q.eof());
    q.go(0);
    q.prior();
    EXPECT_TRUE(q.bof());
    q.go(41);
    q.next();
    EXPECT_EQ(q.field("n").asInt(), kRows - 43);

    EXPECT_THROW(q.go(-1), sql::Error);
    EXPECT_THROW(q.go(kRows), sql::Error);
    EXPECT_EQ(q.recNo(kRows), 0);
}

TEST_F(QueryPositionTest, GoReadsAnyRowOfAMaterialisedResult)
{
    sql::Query q(folder, "select distinct n from big where n < 100 order by n desc");
    ASSERT_FALSE(q.isLive());
    ASSERT_EQ(q.recordCount(), 100);
    for (const qint64 row : {99, 0, 50}) {
        q.go(row);
        EXPECT_EQ(q.field(0).asInt(), 99 - row);
    }
    EXPECT_THROW(q.go(100), sql::Error);
    EXPECT_EQ(q.recNo(0), 0);
    EXPECT_EQ(q.tableField(0), -1);
}

TEST(QueryRerun, SeesRowsChangedSinceWithTheSameParameters)
{
    testsupport::TempHome home;
    const QString folder = home.path();
    sqltest::writeDocs(folder);
    const sql::Params params = sql::Params().set("k", "S");
    sql::Query live(folder, "select np, sumz from docs where kvit = :k order by np", params);
    sql::Query grouped(folder, "select kvit, sum(sumz) from docs where kvit = :k group by kvit", params);
    ASSERT_EQ(sqltest::rowsOf(live), QStringList({"0015|100", "0016|250,5", "0019|1000", "0020|10"}));

    // Another copy appends a row and takes one out of the where clause.
    dbf::Table other = dbf::Table::open(folder, "docs");
    other.append();
    other.field("NP").set("0014");
    other.field("KVIT").set("S");
    other.field("SUMZ").set(14.0);
    other.post();
    other.go(2);
    other.edit();
    other.field("KVIT").set("O");
    other.post();
    EXPECT_EQ(live.recordCount(), 4);   // the rows found when it ran

    live.go(2);
    live.rerun();
    grouped.rerun();
    EXPECT_EQ(live.position(), 0);
    EXPECT_EQ(sqltest::rowsOf(live), QStringList({"0014|14", "0015|100", "0019|1000", "0020|10"}));
    EXPECT_EQ(sqltest::rowsOf(grouped), QStringList{"S|1124"});

    // A pending edit is posted before the query runs again, and its table stays open for editing.
    live.go(3);
    live.edit();
    live.field("sumz").set(20.0);
    live.rerun();
    EXPECT_EQ(sqltest::rows(folder, "select sumz from docs where np='0020'"), QStringList{"20"});
    live.last();
    live.edit();
    live.field("sumz").set(30.0);
    live.post();
    EXPECT_EQ(sqltest::rows(folder, "select sumz from docs where np='0020'"), QStringList{"30"});
}

} // namespace

// Dataset filters on the table cursor: which records navigation and recordCount see, the filter options, and
// a faulty filter text that leaves the table as it was.
#include "docs_fixture.h"

#include "platform/dbf/table.h"
#include "platform/sql/error.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

// Checks which records a filter leaves on an open table by two routes that must agree: visited()
// walks the cursor from first() to eof() and gathers the NP values, while recordCount() gives only
// the number. The fixture writes the sample table before each test, so an edit made in one test
// does not reach the next. Each accepted setFilter call replaces the filter before it.
QStringList visited(dbf::Table& t)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field("NP").asString();
    return out;
}

class FilterTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    void SetUp() override { sqltest::writeDocs(home.path()); }
    dbf::Table open() { return dbf::Table::open(home.path(), "docs"); }
};

TEST_F(FilterTest, FormsInUse)
{
    // The first option makes * a wildcard and the second ignores case. 'ООО*' finds 0015 and 0018
    // by default but nothing under {false, false}, where the asterisk is plain text, and 'ооо*'
    // needs both options.
    const struct {
        const char* filter;
        sql::FilterOptions options;
        QStringList expected;
    } cases[] = {
        {"(kvit='S')and(nbal=':101')", {}, {"0015", "0020"}},
        {"((kvit='S')or(kvit='V'))", {}, {"0015", "0016", "0018", "0019", "0020"}},
        {"kvit='O'", {}, {"0017"}},
        {"(zr2<>'')", {}, {"0016", "0019"}},
        {"(t=1)or((t=0)and(zr2='A*'))", {}, {"0017", "0018", "0019"}},
        {"nmpol='ООО*'", {}, {"0015", "0018"}},
        {"nmpol='ООО*'", {false, false}, {}},
        {"nmpol='АЛЬФА'", {true, true}, {"0020"}},
        {"nmpol='ооо*'", {true, true}, {"0015", "0018"}},
        {"nmpol='ооо*'", {false, true}, {}},
        {"d3>='15.03.2026'", {}, {"0016", "0018", "0019", "0020"}},
        {"sumz=''", {}, {"0018"}},
        {"  ", {}, {"0015", "0016", "0017", "0018", "0019", "0020", "0021"}},
    };
    dbf::Table t = open();
    for (const auto& c : cases) {
        sql::setFilter(t, QString::fromUtf8(c.filter), c.options);
        EXPECT_EQ(visited(t), c.expected) << c.filter;
        EXPECT_EQ(t.recordCount(), c.expected.size()) << c.filter;
    }
}

TEST_F(FilterTest, EditTakesARecordOutOfTheFilter)
{
    dbf::Table t = open();
    sql::setFilter(t, "kvit='S'");
    ASSERT_EQ(t.recordCount(), 4);
    t.first();
    t.edit();
    t.field("KVIT").set(QString("O"));
    t.post();
    // The filter is applied to the record as posted: 0015, the first match, now holds O and drops
    // out with no new setFilter call.
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(visited(t), QStringList({"0016", "0019", "0020"}));
}

TEST_F(FilterTest, QuotedValueAndParameter)
{
    const QString payee = QString::fromUtf8("Рога'и%копыта");
    dbf::Table t = open();
    sql::setFilter(t, "nmpol=" + sql::quote(payee));
    EXPECT_EQ(visited(t), QStringList{"0017"});
    // The colon tells the parameter :np from the field np, so the two may share a name.
    sql::setFilter(t, "(nmpol=:p)or(np=:np)", {}, sql::Params().set("p", payee).set("np", "0021"));
    EXPECT_EQ(visited(t), QStringList({"0017", "0021"}));
}

TEST_F(FilterTest, FaultyTextLeavesTheFilterAsItWas)
{
    dbf::Table t = open();
    sql::setFilter(t, "kvit='S'");
    // A missing value, an unknown field, text that is no number and an open bracket. The count
    // stays at the 4 records of kvit='S', so a text has to be accepted whole before it replaces
    // the filter in force.
    const char* faulty[] = {"kvit=", "nosuch='1'", "sumz='abc'", "(kvit='S'"};
    for (const char* f : faulty) {
        EXPECT_THROW(sql::setFilter(t, QString::fromUtf8(f)), sql::Error) << f;
        EXPECT_EQ(t.recordCount(), 4) << f;
    }
}

} // namespace

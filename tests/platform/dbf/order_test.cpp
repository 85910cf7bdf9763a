// In-memory index orders: several fields, upper-casing, blanks first, exact and nearest find, ranges, writes.
#include "dbf_test_util.h"

using namespace dbf;
using dbftest::column;

namespace {

// Four records with mixed case, a blank number and a blank date are put in key order, and the
// cursor is checked as it walks, searches and writes through that order. Record numbers stay those
// of the file, 1 to 4 as filled, so recNo tells which record a search reached whatever its place
// in the order. The tests change the table freely, as the fixture builds it anew for the next one.
class OrderTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    Table t = [this] {
        Table::create(home.path(), "t", {types::text("NAME", 10), types::floating("S"), types::date("D")});
        Table t = Table::open(home.path(), "t");
        dbftest::fill(t, {{QStringLiteral("борис"), 2.0, QDate(2024, 1, 2)},
                          {QStringLiteral("Анна"), QVariant(), QDate(2024, 1, 1)},
                          {QStringLiteral("Борис"), 1.0, QVariant()},
                          {QStringLiteral("вера"), -5.0, QDate(2023, 12, 31)}});
        return t;
    }();
};

TEST_F(OrderTest, KeysOrderTextNumbersAndDatesWithBlanksFirst)
{
    // The flag beside the field names asks for upper-casing. Without it capitals sort before small
    // letters, so "Борис" precedes "борис"; with it they tie, and a second field such as S
    // decides, 1.0 before 2.0.
    struct Case {
        IndexKey key;
        QStringList names;
    } cases[] = {
        {{{"NAME"}, true}, {"Анна", "борис", "Борис", "вера"}},   // ties keep file order
        {{{"NAME"}, false}, {"Анна", "Борис", "борис", "вера"}},
        {{{"S"}, false}, {"Анна", "вера", "Борис", "борис"}},
        {{{"D"}, false}, {"Борис", "вера", "Анна", "борис"}},
        {{{"NAME", "S"}, true}, {"Анна", "Борис", "борис", "вера"}},
    };
    for (const Case& c : cases) {
        t.setOrder(c.key);
        EXPECT_EQ(column(t, "NAME"), c.names) << c.key.fields.join(',').toStdString();
    }
}

TEST_F(OrderTest, FindExactAndNearest)
{
    t.setOrder({{"NAME", "S"}, true});
    EXPECT_TRUE(t.findKey({QStringLiteral("БОРИС"), 2.0}));
    EXPECT_EQ(t.recNo(), 1);
    // A key may give just the leading fields: both records named so match, and the first in order
    // is record 3, whose S is 1.0. Trailing spaces do not count.
    EXPECT_TRUE(t.findKey({QStringLiteral("борис  ")}));
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_FALSE(t.findKey({QStringLiteral("Бор")}));
    EXPECT_EQ(t.recNo(), 3);   // unchanged
    // Goes to the first key not below the one given: "БОР" sorts before "БОРИС". "Г" lies past
    // "ВЕРА", the last key, hence the end of the table.
    t.findNearest({QStringLiteral("Бор")});
    EXPECT_EQ(t.recNo(), 3);
    t.findNearest({QStringLiteral("Г")});
    EXPECT_TRUE(t.eof());
    t.setOrder({{"D"}, false});
    EXPECT_TRUE(t.findKey({QStringLiteral("01.01.2024")}));
    EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("Анна"));
    // A null value looks for a blank field, here the missing date of record 3.
    EXPECT_TRUE(t.findKey({QVariant()}));
    EXPECT_EQ(t.recNo(), 3);
}

TEST_F(OrderTest, RangeAndWritesKeepTheOrderRight)
{
    t.setOrder({{"S"}, false});
    // Both ends are included, so 2.0 stays in; the blank and -5.0 fall below.
    t.setRange({0.0}, {2.0});
    EXPECT_EQ(column(t, "NAME"), QStringList({"Борис", "борис"}));
    t.cancelRange();
    t.findKey({-5.0});
    t.edit();
    t.field("S").set(3.0);
    t.post();
    // The cursor follows the edited record to its new place, last with 3.0.
    EXPECT_EQ(t.recNo(), 4);
    t.next();
    EXPECT_TRUE(t.eof());
    t.append();
    t.field("NAME").set("Дина");
    t.field("S").set(1.5);
    t.post();
    t.prior();
    EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("Борис"));
    t.findKey({2.0});
    t.remove();
    // After removal the cursor stands on the next record in key order: 2.0 gone, 3.0 follows.
    EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("вера"));
    EXPECT_EQ(column(t, "NAME"), QStringList({"Анна", "Борис", "Дина", "вера"}));
}

TEST_F(OrderTest, EditedKeyJoinsItsTiesInFileOrder)
{
    t.setOrder({{"NAME"}, true});
    t.findKey({QStringLiteral("АННА")});   // record 2 becomes a third "борис" between records 1 and 3
    t.edit();
    t.field("NAME").set(QStringLiteral("БОРИС"));
    t.post();
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_EQ(column(t, "NAME"), QStringList({"борис", "БОРИС", "Борис", "вера"}));
}

TEST_F(OrderTest, FilterAppliesInKeyOrderToo)
{
    t.setOrder({{"NAME"}, true});
    const int s = t.fieldIndex(u"S");
    t.setFilter([s](const RecordView& r) { return !r.isBlank(s); });
    EXPECT_EQ(column(t, "NAME"), QStringList({"борис", "Борис", "вера"}));
    // The record exists but its S is blank, so a search must not reach what the filter hides.
    EXPECT_FALSE(t.findKey({QStringLiteral("анна")}));
}

} // namespace

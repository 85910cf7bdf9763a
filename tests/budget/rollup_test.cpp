// The roll-up of totals: every total against the direct sum of the leaves under it, with and without the leaf
// filters; the rows it must leave alone; a failed write leaving the old totals.
#include "budget/rollup.h"

#include "platform/dbf/transaction.h"
#include "quarter_fixture.h"

#include <gtest/gtest.h>

using budgettest::BudgetRow;
using budgettest::plainCode;

namespace {

// Two sections; level 7 to 1 chain under 1-02, a total without children, leaves of types 9 and -1, a blank
// amount, totals holding stale amounts, and in the central columns a plan of an earlier quarter.
std::vector<BudgetRow> tree()
{
    // SO also feeds zpd (a tenth) and SK1 (the double), so a total summed from the wrong column
    // shows: SO 20 gives zpd 2 and SK1 40.
    const auto leaf = [](const char* code, double s1t, double so, const char* dep, const char* zfo) {
        return BudgetRow{0, code, {{"S1T", s1t}, {"SO", so}, {"zpd", so / 10}, {"SK1", so * 2}, {"SM1Z", 7.0},
                                   {"DEP", dep}, {"VAYN", "5"}, {"ZFO", zfo}, {"PROEKT", "0101"}, {"VIDDT", "05"}}};
    };
    // The stale 999.0 must be replaced even where no leaf counts. SM1Z starts at 3.0, which no
    // number of leaves at 7.0 adds up to, so a kept amount can't pass for a summed one.
    const auto total = [](int type, const char* code) {
        return BudgetRow{type, code, {{"S1T", 999.0}, {"SO", 999.0}, {"SM1Z", 3.0}, {"DEP", "9"}, {"VAYN", "9"}}};
    };
    return {
        total(8, "1-00-00-00-00-00-00-00-00"),
        total(7, "1-01-00-00-00-00-00-00-00"),
        leaf("1-01-01-00-00-00-00-00-00", 100.5, 10, "1", "1301"),
        total(6, "1-01-02-00-00-00-00-00-00"),
        leaf("1-01-02-01-00-00-00-00-00", 200.25, 20, "2", "1302"),
        leaf("1-01-02-02-00-00-00-00-00", 300, 30, "1", "1301"),
        BudgetRow{9, "1-01-02-03-00-00-00-00-00", {{"S1T", 5000.0}, {"SO", 5000.0}}},
        BudgetRow{-1, "1-01-02-04-00-00-00-00-00", {{"S1T", 7000.0}, {"SO", 7000.0}}},
        BudgetRow{0, "1-01-02-05-00-00-00-00-00", {{"DEP", "1"}}},   // every amount blank
        total(7, "1-02-00-00-00-00-00-00-00"),
        total(6, "1-02-01-00-00-00-00-00-00"),
        total(5, "1-02-01-01-00-00-00-00-00"),
        total(4, "1-02-01-01-01-00-00-00-00"),
        total(3, "1-02-01-01-01-01-00-00-00"),
        total(2, "1-02-01-01-01-01-01-00-00"),
        total(1, "1-02-01-01-01-01-01-01-00"),
        leaf("1-02-01-01-01-01-01-01-01", 40, 4, "2", "1301"),
        leaf("1-02-01-01-01-01-01-01-02", 60, 6, "1", "1302"),
        leaf("1-02-01-01-01-01-02-00-00", 1000, 100, "1", "1301"),   // a leaf straight under the type-3 total
        total(7, "1-03-00-00-00-00-00-00-00"),                        // no children: ends at 0
        total(8, "2-00-00-00-00-00-00-00-00"),
        leaf("2-01-00-00-00-00-00-00-00", 11, 1, "1", "1301"),
    };
}

// `counts` restates the filter as a predicate over the test rows, so the expected sums don't come
// from the code under test. It is a plain function pointer, so its lambdas can't capture.
struct Filtered {
    const char* name;
    bool central;
    budget::RollupFilter filter;
    bool (*counts)(const BudgetRow& leaf);
};

QString text(const BudgetRow& r, const char* field)
{
    const auto it = r.values.find(QString::fromLatin1(field));
    return it == r.values.end() ? QString() : it->second.toString();
}

// A field the row doesn't have counts as 0.0, so the leaf with blank amounts joins the direct sums
// without changing them.
double amount(const BudgetRow& r, const char* field)
{
    const auto it = r.values.find(QString::fromLatin1(field));
    return it == r.values.end() ? 0.0 : it->second.toDouble();
}

// " 2 " must match DEP "2" despite its spaces. The S1T expected for section 1 is 200.25 + 40 =
// 240.25 by that department, 200.25 + 60 = 260.25 by cfo 1302, and 300 by article 10102 with unit
// 1.
const Filtered kRollupCases[] = {
    {"classic_all", false, {}, [](const BudgetRow&) { return true; }},
    {"classic_department", false, {.department = " 2 "}, [](const BudgetRow& r) { return text(r, "DEP") == "2"; }},
    {"central_all", true, {}, [](const BudgetRow&) { return true; }},
    {"central_cfo", true, {.cfo = "1302"}, [](const BudgetRow& r) { return text(r, "ZFO") == "1302"; }},
    {"central_article_and_unit", true, {.article = "10102", .unit = "1"},
     [](const BudgetRow& r) { return plainCode(r.code).startsWith("10102") && text(r, "DEP") == "1"; }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Filtered; without it a failing case is printed as raw bytes.
void PrintTo(const Filtered& c, std::ostream* os) { *os << c.name; }

class Rollup : public ::testing::TestWithParam<Filtered> {};

TEST_P(Rollup, TotalsAreTheSumsOfTheLeavesUnderThem)
{
    const Filtered& c = GetParam();
    budgettest::QuarterFolder f;
    const std::vector<BudgetRow> rows = tree();
    f.write(rows);
    const budget::RollupResult r = budget::rollUp(f.db, f.table, c.central, c.filter);
    // The filter picks leaves, not totals, so the count is the same in every case: the 12 rows of
    // types 1 to 8.
    EXPECT_EQ(r.totals, 12);
    for (const BudgetRow& total : rows) {
        if (!budget::isTotal(total.type))
            continue;
        // A total covers the codes that share its leading digits, two fewer for each step up in
        // type. With the 17 digits used here, type 7 keeps 3 ("101"), type 3 keeps 11 and type 1
        // keeps 15.
        const QString prefix = plainCode(total.code).left(budget::kArticleCodeLength - 2 * total.type);
        double s1t = 0, so = 0, zpd = 0, sk1 = 0, sm1z = 0;
        // The test on type 0 keeps out the rows of types 9 and -1; with them 1-01-02 would come to
        // 12500.25 instead of 500.25.
        for (const BudgetRow& leaf : rows)
            if (leaf.type == 0 && plainCode(leaf.code).startsWith(prefix) && c.counts(leaf)) {
                s1t += amount(leaf, "S1T");
                so += amount(leaf, "SO");
                zpd += amount(leaf, "zpd");
                sk1 += amount(leaf, "SK1");
                sm1z += amount(leaf, "SM1Z");
            }
        SCOPED_TRACE(total.code);
        EXPECT_DOUBLE_EQ(f.value(total.code, "S1T").toDouble(), s1t);
        EXPECT_DOUBLE_EQ(f.value(total.code, "SO").toDouble(), so);
        EXPECT_DOUBLE_EQ(f.value(total.code, "zpd").toDouble(), zpd);
        // The central mode sums the earlier quarters and clears the totals' units; it leaves SM1Z alone.
        EXPECT_DOUBLE_EQ(f.value(total.code, "SK1").toDouble(), c.central ? sk1 : 0.0);
        EXPECT_DOUBLE_EQ(f.value(total.code, "SM1Z").toDouble(), c.central ? 3.0 : sm1z);
        EXPECT_EQ(f.value(total.code, "DEP").toString(), c.central ? "" : "9");
    }
    // Leaves stay as they are, blanks included.
    EXPECT_EQ(f.value("1-01-02-03-00-00-00-00-00", "S1T").toDouble(), 5000.0);
    // A blank has to come back as an invalid value; a stored 0 would fail here.
    EXPECT_FALSE(f.value("1-01-02-05-00-00-00-00-00", "S1T").isValid());
    EXPECT_EQ(f.value("1-01-01-00-00-00-00-00-00", "DEP").toString(), "1");
}

INSTANTIATE_TEST_SUITE_P(Filters, Rollup, ::testing::ValuesIn(kRollupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both totals are expected at 0, though the leaf of 8.0 shares the first 13 digits of the type-2
// code: with the level between them malformed, the leaf doesn't reach it.
TEST(RollupRows, OnlyChangedTotalsAreWrittenAndAMalformedLevelStaysCleared)
{
    budgettest::QuarterFolder f;
    f.write({
        {1, "1-01-01-01-01-01-01-01-01", {{"S1T", 5.0}}},   // type 1 whose code does not end with "00"
        {0, "1-01-01-01-01-01-01-01-02", {{"S1T", 8.0}}},
        {2, "1-01-01-01-01-01-01-00-00", {{"S1T", 0.0}}},
    });
    const budget::RollupResult first = budget::rollUp(f.db, f.table, false, {});
    EXPECT_EQ(f.value("1-01-01-01-01-01-01-01-01", "S1T").toDouble(), 0.0);
    EXPECT_EQ(f.value("1-01-01-01-01-01-01-00-00", "S1T").toDouble(), 0.0);
    EXPECT_EQ(first.written, 2);   // the type-2 total had blanks where zeros now stand
    const QByteArray settled = f.bytes();
    // A second run over settled totals must write no row and leave the file the same byte for
    // byte.
    EXPECT_EQ(budget::rollUp(f.db, f.table, false, {}).written, 0);
    EXPECT_EQ(f.bytes(), settled);
}

TEST(RollupRows, AFailedWriteLeavesTheOldTotals)
{
    budgettest::QuarterFolder f;
    f.write(tree());
    const QByteArray before = f.bytes();
    int writes = 0;
    // The hook goes in after the fixture has written its table, so the count starts with the
    // roll-up. Three table writes pass and the fourth throws, which leaves a half-done run to
    // undo.
    dbf::detail::ioHook = [&](dbf::detail::IoStep s) {
        if (s == dbf::detail::IoStep::TableWrite && ++writes == 4)
            throw dbf::Error(QStringLiteral("Не удалось записать в таблицу"));
    };
    EXPECT_THROW(budget::rollUp(f.db, f.table, false, {}), dbf::Error);
    // The hook outlives this test and refers to the local `writes`, so it has to be cleared before
    // the test returns. EXPECT_THROW doesn't return on failure, so this line is reached either
    // way.
    dbf::detail::ioHook = nullptr;
    EXPECT_EQ(f.bytes(), before);
}

} // namespace

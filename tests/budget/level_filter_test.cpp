// The level filter's query texts, the rows each item lists, and the searches by code and by name.
#include "budget/level_filter.h"

#include "platform/sql/query.h"
#include "quarter_fixture.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/query_cursor.h"

#include <gtest/gtest.h>

using budgettest::BudgetRow;

namespace {

// Rows are in code order, so their positions here, counted from 0, are the row numbers the search
// test expects. The number in front is T: 0 for a leaf, 9 for a row outside the calculation.
std::vector<BudgetRow> filterRows()
{
    return {
        {8, "1-00-00-00-00-00-00-00-00", {{"NMB", "РАСХОДЫ"}}},
        {7, "1-01-00-00-00-00-00-00-00", {{"NMB", "Операционные расходы"}}},
        {0, "1-01-01-00-00-00-00-00-00", {{"NMB", "Оплата поставщикам"}, {"DEP", "1"}}},
        {3, "1-01-02-01-01-01-00-00-00", {{"NMB", "Подстанции"}}},
        {0, "1-01-02-01-01-01-01-00-00", {{"NMB", "Ремонт подстанции"}, {"DEP", "2"}}},
        {1, "1-01-02-01-01-01-01-01-00", {{"NMB", "Кабельные линии"}}},
        {0, "1-01-02-01-01-01-01-01-01", {{"NMB", "ремонт линии"}, {"DEP", "1"}}},
        {9, "1-01-09-00-00-00-00-00-00", {{"NMB", "Вне расчета"}, {"DEP", "2"}}},
    };
}

// Only the first eight characters of the masked code are kept. Four rows shorten to "1-01-02-", so
// in the lists below the number of repeats tells how many of them passed.
QStringList codesOf(const QString& db, const budget::ViewQuery& q)
{
    sql::Query query(db, q.text, q.params);
    QStringList codes;
    for (query.first(); !query.eof(); query.next())
        codes << ui::maskedText(QString::fromLatin1(budget::kArticleCodeMask), query.field("TPB").asString()).left(8);
    return codes;
}

} // namespace

TEST(LevelFilter, QueryTextAndRowsOfEachItem)
{
    struct Case {
        int item;
        const char* department;
        bool onlyNine;
        const char* text;
        QStringList codes;
    };
    // A row passes a level by its T or by the zeros at the end of its code. Item 5 keeps
    // "Подстанции" (T = 3) and the short leaf 1-01-01, but drops the leaf below "Подстанции",
    // whose code ends in only four zeros. The unit condition applies to leaves alone: a row with T
    // above 0 stays whatever its DEP, as 1-01-09 of unit 2 does in the last case.
    const Case cases[] = {
        {0, "", false, "select * from b20263 where (t>7 or (tpb like '%0000000000000000') ) order by tpb ",
         {"1-00-00-", "1-01-09-"}},
        {5, "", false, "select * from b20263 where (t>2 or (tpb like '%000000') ) order by tpb ",
         {"1-00-00-", "1-01-00-", "1-01-01-", "1-01-02-", "1-01-09-"}},
        {6, "", false, "select * from b20263 where (t>1 or (tpb like '%0000') ) order by tpb ",
         {"1-00-00-", "1-01-00-", "1-01-01-", "1-01-02-", "1-01-02-", "1-01-09-"}},
        {7, "", false, "select * from b20263 where (t=0 or (tpb like '%00') ) order by tpb ",
         {"1-00-00-", "1-01-00-", "1-01-01-", "1-01-02-", "1-01-02-", "1-01-02-", "1-01-02-", "1-01-09-"}},
        {5, "2", false,
         "select * from b20263 where (t>2 or (tpb like '%000000') )and((dep = :dep)or t>0 ) order by tpb ",
         {"1-00-00-", "1-01-00-", "1-01-02-", "1-01-09-"}},
        {8, "", false, "select * from b20263 order by tpb ", {}},
        {-1, " 1", false, "select * from b20263 where ((dep = :dep)or t>0 ) order by tpb ", {}},
        {9, "", false, "select * from b20263 where ((t=0)or(t=9)) order by tpb ",
         {"1-01-01-", "1-01-02-", "1-01-02-", "1-01-09-"}},
        {9, "1", true, "select * from b20263 where ((t=9))and((dep = :dep)or t>0 ) order by tpb ", {"1-01-09-"}},
    };
    budgettest::QuarterFolder f;
    f.write(filterRows());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const budget::ViewQuery q =
            budget::levelQuery(f.table, c.item, QString::fromUtf8(c.department), c.onlyNine);
        EXPECT_EQ(q.text, QString::fromUtf8(c.text));
        // An empty list means that only the query text is checked for that case, not that no rows
        // are expected.
        if (!c.codes.isEmpty()) {
            EXPECT_EQ(codesOf(f.db, q), c.codes);
        }
    }
    // The unit is given with a leading space and still matches DEP "1": of eight rows only the
    // leaf of unit 2 is gone.
    EXPECT_EQ(codesOf(f.db, budget::levelQuery(f.table, -1, " 1")).size(), 7);   // the leaf of unit 2 hidden
}

TEST(LevelFilter, SearchByCodeAndByNameWithCyrillicCase)
{
    budgettest::QuarterFolder f;
    f.write(filterRows());
    ui::DataSource view;
    // Item -1 without a unit sets no condition, so the text needs no parameters and the view lists
    // all eight rows.
    view.open(std::make_unique<ui::QueryCursor>(sql::Query(f.db, budget::levelQuery(f.table, -1).text)));
    // The first of the four rows whose code begins with these digits; a prefix that no row has
    // gives -1.
    EXPECT_EQ(budget::findCodePrefix(view, "10102"), 3);
    EXPECT_EQ(budget::findCodePrefix(view, "2"), -1);
    // "РЕМОНТ" finds both spellings, walking up from the last row; above the first hit the walk goes on.
    EXPECT_EQ(budget::findNameBackward(view, view.rowCount() - 1, "РЕМОНТ"), 6);
    // Starting above row 6, the walk passes "Кабельные линии" and stops at row 4. From row 3
    // upwards no name contains the word, so the result is -1; the search does not wrap round to
    // the end.
    EXPECT_EQ(budget::findNameBackward(view, 5, "РЕМОНТ"), 4);
    EXPECT_EQ(budget::findNameBackward(view, 3, "РЕМОНТ"), -1);
}

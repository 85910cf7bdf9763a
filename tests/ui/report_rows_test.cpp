// Reports over a table cursor and a query, and the scripted preview that keeps what was shown.
#include "platform/dbf/table.h"
#include "platform/report/engine.h"
#include "platform/sql/filter.h"
#include "platform/sql/query.h"
#include "platform/text/numbers.h"
#include "ui/report_rows.h"
#include "support/gui_support.h"
#include "ui/scripted_dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds reports from one small table, read directly through a cursor and through a query, and
// compares the text that reaches the pages. Each test makes its own Fixture, reopens r1 in its
// folder, wraps it in TableRows or QueryRows and hands that to buildDocument with the layout from
// numberList; texts then flattens the document for comparison. The Fixture has to be declared
// first in a test: the temporary folder goes when it is destroyed, and the tables opened in it
// must be gone by then.
struct Fixture {
    QTemporaryDir dir;
    Fixture()
    {
        dbf::Table::create(dir.path(), "r1", {{"N", 'C', 10, 0}, {"SUM0", 'F', 20, 4}, {"srok", 'D', 8, 0}});
        dbf::Table t = dbf::Table::open(dir.path(), "r1");
        const struct { const char* n; double sum; QDate srok; } rows[] = {
            {"3/06", 30.5, {2006, 3, 1}}, {"1/06", 10, {}}, {"", 0, {}}, {"2/06", 20.25, {2006, 1, 31}}};
        for (const auto& r : rows) {
            t.append();
            // An empty number or a zero sum is not set at all, so the third row keeps blank
            // fields, which the tests tell apart from a stored 0.
            if (*r.n)
                t.field("N").set(QString::fromUtf8(r.n));
            if (r.sum)
                t.field("SUM0").set(r.sum);
            t.field("srok").set(r.srok);
            t.post();
        }
    }
};

report::Layout numberList()
{
    report::Layout l;
    // A blank field arrives as an invalid QVariant and prints as "-"; 30.5 prints as "30,50".
    const report::Format amount = [](const QVariant& v) {
        return v.isValid() ? text::formatNumber(v.toDouble(), u"#,#.00") : QStringLiteral("-");
    };
    l.detail = {.height = 6, .items = {report::Text{.rect = {0, 0, 30, 6}, .value = report::fieldText("N")},
                                       report::Text{.rect = {40, 0, 30, 6}, .value = report::fieldText("SUM0", amount)}}};
    // The summary looks this total up by its name, so "sum" must be the same in both places.
    l.totals = {{.name = "sum", .value = report::fieldNumber("SUM0")}};
    l.summary = {.height = 6, .items = {report::Text{.rect = {40, 0, 30, 6}, .value = [](const report::Context& c) {
                                            return text::formatNumber(c.total("sum"), u"#,#.00");
                                        }}}};
    return l;
}

// Gathers the text lines in page, item and line order and skips placed items that are not text, so
// an expected list reads row by row with the summary last.
QStringList texts(const report::Document& doc)
{
    QStringList out;
    for (const report::Page& p : doc.pages)
        for (const report::PlacedItem& item : p.items)
            if (const auto* t = std::get_if<report::PlacedText>(&item))
                for (const report::TextLine& line : t->lines)
                    out << line.text;
    return out;
}

} // namespace

TEST(ReportRows, TableInItsFilterAndQueryInItsOrder)
{
    Fixture f;
    dbf::Table table = dbf::Table::open(f.dir.path(), "r1");
    sql::setFilter(table, "SUM0 > 15");
    ui::TableRows tableRows(table);
    EXPECT_EQ(tableRows.fieldNames(), QStringList({"N", "SUM0", "SROK"}));
    // The filter drops 10 and the blank sum; the rest stay in record order, and the total covers
    // just them: 30.50 + 20.25 = 50.75.
    EXPECT_EQ(texts(report::buildDocument(numberList(), tableRows)),
              QStringList({"3/06", "30,50", "2/06", "20,25", "50,75"}));

    sql::Query query(f.dir.path(), "select n, sum0, srok from r1 order by n");
    ui::QueryRows queryRows(query);
    // The blank number reads as blank, not as 0; the blank number is the empty row, sorted first.
    EXPECT_EQ(texts(report::buildDocument(numberList(), queryRows)),
              QStringList({"-", "1/06", "10,00", "2/06", "20,25", "3/06", "30,50", "60,75"}));
}

TEST(ReportRows, BlankValuesAndUnknownFields)
{
    Fixture f;
    dbf::Table table = dbf::Table::open(f.dir.path(), "r1");
    ui::TableRows rows(table);
    // The rows start before the first record, so next() has to succeed before a value is read.
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value("srok").toDate(), QDate(2006, 3, 1));
    ASSERT_TRUE(rows.next());
    EXPECT_FALSE(rows.value("srok").isValid());
    EXPECT_THROW(rows.value("NOPE"), dbf::Error);
    while (rows.next()) {
    }
    // Asking again after the end still answers false rather than starting over.
    EXPECT_FALSE(rows.next());

    sql::Query empty(f.dir.path(), "select * from r1 where n = 'нет'");
    ui::QueryRows none(empty);
    EXPECT_FALSE(none.next());
}

TEST(ScriptedDialogs, PreviewKeepsTheDocument)
{
    Fixture f;
    QStringList failures;
    ui::ScriptedDialogs dialogs([&](const QString& s) { failures << s; });
    sql::Query query(f.dir.path(), "select * from r1 where sum0 > 25");
    ui::QueryRows rows(query);
    report::Layout layout = numberList();
    layout.name = "Реестр";
    dialogs.preview(report::buildDocument(layout, rows));
    // Stops the test here if nothing was kept, since lastPreview() is dereferenced below.
    ASSERT_EQ(dialogs.previews().size(), 1u);
    // The document takes its title from the layout's name.
    EXPECT_EQ(dialogs.lastPreview()->title, "Реестр");
    EXPECT_EQ(texts(*dialogs.lastPreview()), QStringList({"3/06", "30,50", "30,50"}));
    EXPECT_TRUE(failures.isEmpty());
}

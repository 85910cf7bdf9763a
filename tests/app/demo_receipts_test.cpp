// The demo's classified receipts in work as the clerk finds them: "-" on each takes its amount back out of the row
// its article, quarter and dimensions name, with no box, and the article leaves the receipt.
#include "demo_session.h"
#include "platform/dbf/table.h"
#include "platform/text/kopecks.h"
#include "statements/receipts.h"
#include "tables/names.h"
#include "ui/grid.h"

namespace {

using namespace demosession;

// S2TR of the receipts budget's leaves of the quarter, kopecks, by article and dimensions.
std::map<QString, qint64> receivedByLeaf(const QString& db)
{
    std::map<QString, qint64> out;
    dbf::Table t = dbf::Table::open(db, tables::receiptBudgetName(text::today()));
    for (t.first(); !t.eof(); t.next())
        if (t.field("t").asInt() == 0)
            out[t.field("TPB").asString().trimmed() + u'|' + t.field("ZFO").asString().trimmed()] +=
                text::kopecks(t.field("S2TR").asDouble());
    return out;
}

TEST(DemoReceipts, MinusTakesEachClassifiedReceiptBackOutOfItsRow)
{
    Session s(QStringLiteral("DEMO"));
    const QString db = s.ws().state.db_path;
    s.press(QStringLiteral("Button18"));
    ui::Window& w = *s.ws().window(QStringLiteral("wnd_pos"));
    auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ui::DataSource& source = *grid->dataSource();
    int classified = 0;
    for (int row = 0; row < source.rowCount(); ++row) {
        const QModelIndex cell = grid->model()->index(row, 0);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        settle();
        ASSERT_EQ(source.currentRow(), row);
        const QString article = source.value(QStringLiteral("NBAL")).toString().trimmed();
        if (article.isEmpty())
            continue;
        ++classified;
        const std::string np = source.value(QStringLiteral("NP")).toString().toStdString();
        const QString leaf = article + u'|' + source.value(QStringLiteral("ZFO")).toString().trimmed();
        const qint64 amount = text::kopecks(statements::receiptRoubles(source.value(QStringLiteral("SUMZ")),
                                                                       source.value(QStringLiteral("KURS")).toString())
                                                .value_or(0));
        std::map<QString, qint64> expected = receivedByLeaf(db);
        expected[leaf] -= amount;
        s.clerk.clearShown();
        s.press(QStringLiteral("wnd_pos.Button5"));
        EXPECT_EQ(s.clerk.shown(), QStringList{}) << np;
        EXPECT_EQ(source.value(QStringLiteral("NBAL")).toString().trimmed(), QString()) << np;
        EXPECT_EQ(receivedByLeaf(db), expected) << np;
    }
    EXPECT_EQ(classified, 7);
    s.clerk.verifyDone();
}

} // namespace

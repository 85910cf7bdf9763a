// The demo's classified receipts in work as the clerk finds them: "-" on each takes its amount back out of the row
// its article, quarter and dimensions name, with no box, and the article leaves the receipt.
#include "demo.h"
#include "demo_session.h"
#include "platform/dbf/table.h"
#include "platform/text/kopecks.h"
#include "statements/receipts.h"
#include "statements/register_split.h"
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

// The engineering subsidiary's head office splits the demo's receipt of order 123 by the register the demo keeps for
// it (reestr/reestr.xlsx), as the clerk does: "Реестр поступлений ЛЮМА" on the receipt, the article and its
// classification typed, the file, its sheet "Реестр", "Список док." and the split. The register's two lines of the
// order, 600 and 400, become receipts booked into the leaf the classification names, and the receipt keeps nothing.
TEST(DemoReceipts, TheSubsidiarysHeadOfficeSplitsTheReceiptOfOrder123ByTheDemosRegister)
{
    Session s(QString::fromLatin1(newdb::subsidiaryDemoLogin));
    const QString db = s.ws().state.db_path;
    s.press(QStringLiteral("Button18"));
    s.press(QStringLiteral("wnd_pos.DBGrid1@NP=123"));
    const std::map<qint64, QByteArray> receiptsBefore = liveRecords(db, QStringLiteral("docp"));
    std::map<QString, qint64> expected = receivedByLeaf(db);
    expected[QStringLiteral("10101000000000000|13010000")] += 100000;
    s.clerk.clearShown();
    s.clerk.expectOpenFile(QDir(s.folder()).filePath(QStringLiteral("reestr/reestr.xlsx")));
    s.workIn({"wnd_pos.Button18"}, QStringLiteral("w_inrst"), [&](ui::Window& d) {
        typeLine(d, "Edit1", "10101000000000000");
        typeLine(d, "Edit2", "05");
        typeLine(d, "Edit3", "13010000");
        typeLine(d, "Edit4", "77");
        clickButton(Session::buttonAt(d, QStringLiteral("Button2")));
        auto* sheets = d.findChild<QComboBox*>(QStringLiteral("cb1"));
        ASSERT_NE(sheets, nullptr);
        chooseItem(d, "cb1", sheets->findText(QStringLiteral("Реестр")));
        clickButton(Session::buttonAt(d, QStringLiteral("Button3")));
        clickButton(Session::buttonAt(d, QStringLiteral("Button4")));
    });
    s.clerk.verifyDone();
    EXPECT_EQ(s.clerk.shown(),
              (QStringList{statements::registerLoadedMessage(1000), QString::fromUtf16(statements::kSplitDone)}));
    EXPECT_EQ(receivedByLeaf(db), expected);
    QStringList amounts;
    for (const auto& [rec, bytes] : liveRecords(db, QStringLiteral("docp")))
        if (storedText(db, QStringLiteral("docp"), rec, "NP") == "123")
            amounts << QString::fromStdString(storedText(db, QStringLiteral("docp"), rec, "SUMZ")) + u' ' +
                           QString::fromStdString(storedText(db, QStringLiteral("docp"), rec, "NBAL"));
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("0 "), QStringLiteral("600 10101000000000000"),
                                    QStringLiteral("400 10101000000000000")}));
    EXPECT_EQ(liveRecords(db, QStringLiteral("docp")).size(), receiptsBefore.size() + 2);
}

} // namespace

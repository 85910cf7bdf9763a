// Every path that books a receipt's or an offset's money into the receipts budget, moves it or drops it, walked as a
// clerk walks it on the demo folder: the pick by double-click, the offsets window ("Бюджет по доходам", "---",
// "Исполнить"), the receipts window ("-", "Реестр поступлений ЛЮМА"), the archive's "Замена", the receipts budget's
// navigator and the requests window's "Отм". After each step exactly the cell the document's key names moved, by
// exactly its amount; "-" (or "---") brings the receipts budget and the limits back to the start, byte for byte.
#include "budget/budget_picks.h"
#include "demo_session.h"
#include "platform/dbf/field_text.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/request_lists.h"
#include "statements/corrections.h"
#include "statements/offsets.h"
#include "statements/receipts.h"
#include "statements/register_split.h"
#include "statements/twnd_pos.h"
#include "support/temp_home.h"
#include "ui/grid.h"
#include "ui/navigator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace bookedpaths {

using namespace demosession;

// ---- the books as the test reads them ----

struct BudgetRow {
    qint64 rec = 0;
    QString type, tpb, nmb, dep, vayn, zfo, proekt, viddt;
};

std::vector<BudgetRow> budgetRows(const QString& db, const QString& table)
{
    std::vector<BudgetRow> rows;
    dbf::Table t = dbf::Table::open(db, table);
    for (t.first(); !t.eof(); t.next())
        rows.push_back({t.recNo(), dbf::fieldText(t, "t"), dbf::fieldText(t, "TPB"), dbf::fieldText(t, "NMB"),
                        dbf::fieldText(t, "DEP"), dbf::fieldText(t, "VAYN"), dbf::fieldText(t, "ZFO"),
                        dbf::fieldText(t, "PROEKT"), dbf::fieldText(t, "VIDDT")});
    return rows;
}

// How a document finds its row: the central mode's article and dimensions, the classic article and business unit
// (the row's DEP), an offset's article alone.
enum class Key { Central, Classic, Article };

QString keyOf(const BudgetRow& r, Key k)
{
    switch (k) {
    case Key::Central:
        return r.tpb + u'|' + r.zfo + u'|' + r.proekt + u'|' + r.viddt;
    case Key::Classic:
        return r.tpb + u'|' + r.dep;
    case Key::Article:
        return r.tpb;
    }
    return {};
}

// The `n`-th leaf of the table whose key no other row has.
BudgetRow uniqueLeaf(const QString& db, const QString& table, Key k, int n = 0)
{
    const std::vector<BudgetRow> rows = budgetRows(db, table);
    for (const BudgetRow& r : rows) {
        if (r.type != u"0")
            continue;
        const auto same =
            std::count_if(rows.begin(), rows.end(), [&](const BudgetRow& o) { return keyOf(o, k) == keyOf(r, k); });
        if (same == 1 && n-- == 0)
            return r;
    }
    ADD_FAILURE() << "no such leaf in " << table.toStdString();
    return {};
}

// A copy of the row appended to the table with some fields changed; its record.
qint64 copyRow(const QString& db, const QString& table, qint64 rec,
               const std::vector<std::pair<const char*, QVariant>>& changes)
{
    dbf::Table from = dbf::Table::open(db, table);
    from.go(rec);
    dbf::Table to = dbf::Table::open(db, table);
    tables::copyRecord(from, to, {});
    to.edit();
    for (const auto& [field, value] : changes)
        to.field(field).set(value);
    to.post();
    return to.recNo();
}

// Every value of the receipts budget's quarter tables and of the limits, by "table #record FIELD": amounts in whole
// kopecks (a blank one as 0: a booking taken back leaves 0 where it found a blank), the rest as quoted text.
using Values = std::map<QString, QString>;

Values bookValues(const QString& db)
{
    Values values;
    QStringList tables;
    for (const QString& file : QDir(db).entryList({QStringLiteral("bp*.dbf")}, QDir::Files))
        tables << QFileInfo(file).completeBaseName().toLower();
    for (const char* limits : {"limit", "limst"})
        if (!dbf::Table::resolve(db, QString::fromLatin1(limits)).isEmpty())
            tables << QString::fromLatin1(limits);
    for (const QString& table : tables) {
        const dbf::Scan scan(db, table);
        const dbf::Layout& l = scan.layout();
        scan.forEach([&](const dbf::RecordView& r) {
            for (int f = 0; f < l.fieldCount(); ++f) {
                const bool amount = (l.field(f).type == 'N' || l.field(f).type == 'F') && l.field(f).decimals > 0;
                values[QStringLiteral("%1 #%2 %3").arg(table).arg(r.recNo()).arg(l.field(f).name)] =
                    amount ? QString::number(std::llround(r.number(f).value_or(0) * 100))
                           : u'\'' + r.string(f).trimmed(); // text quoted
            }
        });
    }
    return values;
}

// The amounts of the receipts budget's quarter tables.
std::map<QString, qint64> budgetCells(const QString& db)
{
    std::map<QString, qint64> cells;
    for (const auto& [key, value] : bookValues(db))
        if (key.startsWith(u"bp") && !value.startsWith(u'\''))
            cells[key] = value.toLongLong();
    return cells;
}

QString cell(const QString& table, qint64 rec, const char* column, qint64 kopecks)
{
    return QStringLiteral("%1 #%2 %3 %4%5")
        .arg(table.toLower())
        .arg(rec)
        .arg(QString::fromLatin1(column))
        .arg(kopecks > 0 ? QStringLiteral("+") : QString())
        .arg(kopecks);
}

// The cells that moved between two readings, each with its change.
QStringList moved(const std::map<QString, qint64>& from, const std::map<QString, qint64>& to)
{
    QStringList out;
    for (const auto& [key, value] : to)
        if (const qint64 d = value - (from.contains(key) ? from.at(key) : 0); d != 0)
            out << key + (d > 0 ? QStringLiteral(" +") : QStringLiteral(" ")) + QString::number(d);
    for (const auto& [key, value] : from)
        if (!to.contains(key) && value != 0)
            out << key + u' ' + QString::number(-value);
    out.sort();
    return out;
}

QVariant storedValue(const QString& db, const QString& table, qint64 rec, const char* field)
{
    dbf::Table t = dbf::Table::open(db, table);
    t.go(rec);
    return t.field(field).value();
}

QString storedText(const QString& db, const QString& table, qint64 rec, const char* field)
{
    return storedValue(db, table, rec, field).toString().trimmed();
}

// A direct write, as the data stood before the clerk came.
void store(const QString& db, const QString& table, qint64 rec, const std::vector<std::pair<const char*, QVariant>>& v)
{
    dbf::Table t = dbf::Table::open(db, table);
    t.go(rec);
    t.edit();
    for (const auto& [field, value] : v)
        t.field(field).set(value);
    t.post();
}

// The first live record whose field holds the value (`value` empty: whose field is filled); 0 when none.
qint64 recordWith(const QString& db, const QString& table, const char* field, const QString& value = {})
{
    dbf::Table t = dbf::Table::open(db, table);
    for (t.first(); !t.eof(); t.next()) {
        const QString held = dbf::fieldText(t, field);
        if (value.isEmpty() ? !held.isEmpty() : held == value)
            return t.recNo();
    }
    return 0;
}

// The demo's offset holding its receipts article.
qint64 bookedOffset(const QString& db)
{
    dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
    for (t.first(); !t.eof(); t.next())
        if (dbf::fieldText(t, "KVIT") == u"X" && !dbf::fieldText(t, "KABP").isEmpty())
            return t.recNo();
    ADD_FAILURE() << "the demo has no booked offset";
    return 0;
}

// The demo's unclassified receipt, its receipts budget quarter table (its date's year and its quarter) and its amount.
struct Receipt {
    qint64 rec = 0;
    QString table;
    qint64 kopecks = 0;
};

Receipt demoReceipt(const QString& db)
{
    Receipt r;
    r.rec = recordWith(db, QStringLiteral("docp"), "NP", QStringLiteral("123"));
    r.table = QStringLiteral("bp%1%2")
                  .arg(storedValue(db, QStringLiteral("docp"), r.rec, "D1").toDate().year())
                  .arg(storedText(db, QStringLiteral("docp"), r.rec, "KV"));
    r.kopecks = std::llround(storedValue(db, QStringLiteral("docp"), r.rec, "SUMZ").toDouble() * 100);
    return r;
}

void grantRight(const QString& db, const char* user, const char* right)
{
    store(db, QStringLiteral("nms"), recordWith(db, QStringLiteral("nms"), "KOD", QString::fromLatin1(user)),
          {{right, true}});
}

// ---- the clerk ----

ui::Grid& gridIn(ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    EXPECT_NE(grid, nullptr) << w.objectName().toStdString();
    return *grid;
}

// Clicks (or double-clicks) the grid's row of the record.
void clickRecord(ui::Window& w, qint64 rec, bool twice = false)
{
    QApplication::setActiveWindow(&w);
    settle();
    ui::Grid& grid = gridIn(w);
    ui::DataSource& source = *grid.dataSource();
    for (int row = 0; row < source.rowCount(); ++row) {
        if (source.cursor()->recordOf(row) != rec)
            continue;
        const QModelIndex at = grid.model()->index(row, 0);
        grid.scrollTo(at);
        if (twice) {
            doubleClick(grid, at); // a pick: the window hides, its list closed
            return;
        }
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(at).center());
        settle();
        ASSERT_EQ(source.cursor()->recordOf(source.currentRow()), rec);
        return;
    }
    FAIL() << "no row of " << w.objectName().toStdString() << " shows record " << rec;
}

struct Walk {
    Session& s;
    QString db = s.ws().state.db_path;
    std::map<QString, qint64> startCells = budgetCells(db);
    Values startBooks = bookValues(db);

    ui::Window& window(const char* name) { return *s.ws().window(QString::fromLatin1(name)); }
    // Opens a window from the main window unless it is open.
    ui::Window& open(const char* button, const char* name)
    {
        ui::Window& w = window(name);
        if (!w.isVisible())
            s.press(QString::fromLatin1(button));
        EXPECT_TRUE(w.isVisible()) << name;
        return w;
    }
    void press(ui::Window& w, const char* button)
    {
        QApplication::setActiveWindow(&w);
        settle();
        s.press(w.objectName() + u'.' + QString::fromLatin1(button));
    }
    // The books as they are now count as the start.
    void restart()
    {
        startCells = budgetCells(db);
        startBooks = bookValues(db);
    }
    void expectMoved(const QStringList& cells, const char* step)
    {
        QStringList expected = cells;
        expected.sort();
        EXPECT_EQ(moved(startCells, budgetCells(db)), expected) << step;
    }
    void expectBack(const char* step)
    {
        const Values now = bookValues(db);
        QStringList differ;
        for (const auto& [key, value] : now)
            if (!startBooks.contains(key) || startBooks.at(key) != value)
                differ << key + u'=' + value;
        for (const auto& [key, value] : startBooks)
            if (!now.contains(key))
                differ << key + QStringLiteral(" gone");
        EXPECT_EQ(differ, QStringList{}) << step;
    }

    // "Поступления", the receipt, "Статья бюджета" and a double-click on the row in the budget window.
    void pickIntoReceipt(qint64 receipt, qint64 row)
    {
        ui::Window& pos = open("Button18", "wnd_pos");
        clickRecord(pos, receipt);
        press(pos, "Button3");
        ui::Window& book = window("wnd_bud");
        ASSERT_TRUE(book.isVisible());
        clickRecord(book, row, true);
    }
    // "-" on the receipt in "Поступления".
    void takeOut(qint64 receipt)
    {
        ui::Window& pos = open("Button18", "wnd_pos");
        ui::DataSource& source = *gridIn(pos).dataSource();
        source.refresh();
        clickRecord(pos, receipt);
        press(pos, "Button5");
    }
};

// ---- the paths ----

// A receipt's pick, then "-": its rouble equivalent in the column of the mode of the row double-clicked, and back.
void receiptPick(Walk& w, Key key, const char* column)
{
    const Receipt r = demoReceipt(w.db);
    const BudgetRow row = uniqueLeaf(w.db, r.table, key);
    w.pickIntoReceipt(r.rec, row.rec);
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), r.rec, "NBAL"), row.tpb);
    w.expectMoved({cell(r.table, row.rec, column, r.kopecks)}, "picked");
    w.takeOut(r.rec);
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), r.rec, "NBAL"), QString());
    w.expectBack("\"-\"");
}

// A row whose key another row shares cannot be told from it by the document: the pick names both, books nothing.
void pickOfASharedKey(Walk& w)
{
    const Receipt r = demoReceipt(w.db);
    const BudgetRow row = uniqueLeaf(w.db, r.table, Key::Central);
    const qint64 twin = copyRow(w.db, r.table, row.rec, {{"DEP", QStringLiteral("2")}});
    w.restart();
    const auto all = everyTable(w.s.folder());
    w.s.clerk.clearShown();
    w.pickIntoReceipt(r.rec, twin);
    EXPECT_EQ(
        w.s.clerk.shown(),
        QStringList{QStringLiteral("Статья %1 (ЦФО %2, проект %3, вид деятельности %4) стоит в бюджете %5 в "
                                   "нескольких строках: «%6» (Орг %7, Деп %8) и «%6» (Орг 2, Деп %8). Поступление "
                                   "не отличит одну от другой. Выбор статьи отменяется")
                        .arg(row.tpb, row.zfo, row.proekt, row.viddt, r.table, row.nmb, row.dep, row.vayn)});
    EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "refused";
}

// The demo's booked offset, taken back first: that is the start.
qint64 unbookedOffset(Walk& w)
{
    const qint64 offset = bookedOffset(w.db);
    ui::Window& zz = w.open("Button20", "wnd_zz");
    clickRecord(zz, offset);
    w.press(zz, "Button4");
    EXPECT_EQ(storedText(w.db, QStringLiteral("doc"), offset, "KABP"), QString());
    w.restart();
    return offset;
}

QString offsetTable(const QString& db, qint64 offset)
{
    return QStringLiteral("bp%1%2")
        .arg(storedValue(db, QStringLiteral("doc"), offset, "D1").toDate().year())
        .arg(storedText(db, QStringLiteral("doc"), offset, "KV"));
}

// "Бюджет по доходам" and a double-click: the offset's SUM in S2ZV of the row; its cell.
QString pickIntoOffset(Walk& w, qint64 offset, BudgetRow& row)
{
    const QString table = offsetTable(w.db, offset);
    row = uniqueLeaf(w.db, table, Key::Article);
    ui::Window& zz = w.window("wnd_zz");
    clickRecord(zz, offset);
    w.press(zz, "Button1");
    clickRecord(w.window("wnd_bud"), row.rec, true);
    EXPECT_EQ(storedText(w.db, QStringLiteral("doc"), offset, "KABP"), row.tpb);
    const qint64 sum = std::llround(storedValue(w.db, QStringLiteral("doc"), offset, "SUM").toDouble() * 100);
    return cell(table, row.rec, "S2ZV", sum);
}

void offsetPick(Walk& w)
{
    const qint64 offset = unbookedOffset(w);
    BudgetRow row;
    const QString booked = pickIntoOffset(w, offset, row);
    w.expectMoved({booked}, "picked");
    w.press(w.window("wnd_zz"), "Button4");
    for (const char* field : {"KABP", "BNKPOL", "BICBPOL"})
        EXPECT_EQ(storedText(w.db, QStringLiteral("doc"), offset, field), QString()) << field;
    w.expectBack("\"---\"");
}

// An offset keeps its article alone: of two rows of its article it books into the first, and a pick of the other is
// refused naming both.
void offsetPickOfASecondRow(Walk& w)
{
    const qint64 offset = unbookedOffset(w);
    const QString table = offsetTable(w.db, offset);
    const BudgetRow first = uniqueLeaf(w.db, table, Key::Article);
    const qint64 second = copyRow(w.db, table, first.rec, {{"DEP", QStringLiteral("2")}});
    w.restart();
    ui::Window& zz = w.window("wnd_zz");
    const auto pick = [&](qint64 row) {
        clickRecord(zz, offset);
        w.press(zz, "Button1");
        clickRecord(w.window("wnd_bud"), row, true);
    };
    const auto all = everyTable(w.s.folder());
    w.s.clerk.clearShown();
    pick(second);
    EXPECT_EQ(w.s.clerk.shown(),
              QStringList{QStringLiteral("Зачет отличает строки бюджета только по статье: статья %1 в бюджете %2 "
                                         "относится к ее первой строке «%3» (Орг %4, Деп %5), а выбрана строка «%3» "
                                         "(Орг 2, Деп %5). Выбор статьи отменяется")
                              .arg(first.tpb, table, first.nmb, first.dep, first.vayn)});
    EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "refused";
    pick(first.rec);
    const qint64 sum = std::llround(storedValue(w.db, QStringLiteral("doc"), offset, "SUM").toDouble() * 100);
    w.expectMoved({cell(table, first.rec, "S2ZV", sum)}, "the first row picked");
    w.press(zz, "Button4");
    w.expectBack("\"---\"");
}

// The offset executed: its receipt holds the offset's booking, which "-" on the receipt takes back, whatever the
// mode, the currency and the year of the execution.
void executedOffset(Walk& w)
{
    const qint64 offset = unbookedOffset(w);
    BudgetRow row;
    const QString booked = pickIntoOffset(w, offset, row);
    const QString np = storedText(w.db, QStringLiteral("doc"), offset, "NP");
    w.s.clerk.expectAsk(QString::fromUtf16(statements::kExecuteQuestion), ui::Answer::Yes);
    w.press(w.window("wnd_zz"), "Button3");
    w.s.clerk.verifyDone();
    EXPECT_EQ(w.s.clerk.lastShown(), QString::fromUtf16(statements::kExecuted));
    w.expectMoved({booked}, "executed: the receipt holds the offset's booking");
    const qint64 receipt = recordWith(w.db, QStringLiteral("docp"), "NP", np);
    ASSERT_GT(receipt, 0);
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), receipt, "NBAL"), row.tpb);
    w.takeOut(receipt);
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), receipt, "NBAL"), QString());
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), receipt, "R1"), QStringLiteral("2"));
    w.expectBack("\"-\" on the executed offset's receipt");
}

// "Отм" in the requests window ("Готовые"): refused on a booked offset; after "---" the offset goes back among the
// requests with no budget key in its payee's bank.
void offsetBack(Walk& w)
{
    const qint64 offset = bookedOffset(w.db);
    const QString number = storedText(w.db, QStringLiteral("doc"), offset, "N");
    const auto undo = [&] {
        ui::Window& z = w.open("Button3", "wnd_z");
        w.s.clerk.expectAsk(requests::readyQuestion, ui::Answer::No);
        clickItem(z, "rg1", 4);
        w.s.press(QStringLiteral("wnd_z.DBGrid2@N=") + number);
        w.press(z, "BitBtn6");
        w.s.clerk.verifyDone();
        z.hide();
    };
    const auto all = everyTable(w.s.folder());
    w.s.clerk.clearShown();
    undo();
    EXPECT_EQ(w.s.clerk.shown(),
              (QStringList{requests::readyQuestion, QString::fromUtf16(budget::kOffsetBookedAlready)}));
    EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "refused";

    unbookedOffset(w);
    w.window("wnd_zz").hide();
    undo();
    const qint64 request = recordWith(w.db, QStringLiteral("docz"), "N", number);
    ASSERT_GT(request, 0) << "not back among the requests";
    for (const char* field : {"KABP", "BNKPOL", "BICBPOL"})
        EXPECT_EQ(storedText(w.db, QStringLiteral("docz"), request, field), QString()) << field;
    w.expectBack("\"Отм\"");
}

// "-" on a document whose key names no row asks; No changes nothing, Yes clears the article alone.
void deadKey(Walk& w, const std::vector<std::pair<const char*, QVariant>>& classified)
{
    const Receipt r = demoReceipt(w.db);
    store(w.db, QStringLiteral("docp"), r.rec, classified);
    const QString article = storedText(w.db, QStringLiteral("docp"), r.rec, "NBAL");
    const QString question = QStringLiteral("Статья %1 не найдена в бюджете. Снять статью с документа без изменения "
                                            "бюджета?")
                                 .arg(article);
    const auto all = everyTable(w.s.folder());
    w.s.clerk.expectAsk(question, ui::Answer::No);
    w.takeOut(r.rec);
    w.s.clerk.verifyDone();
    EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "No";
    w.s.clerk.expectAsk(question, ui::Answer::Yes);
    w.takeOut(r.rec);
    w.s.clerk.verifyDone();
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), r.rec, "NBAL"), QString());
    w.expectBack("Yes: the article alone");
}

// Navigator "−" in "Дох.бюджет" on the row a receipt or an offset is booked to: refused naming it. A row no document
// is booked to goes.
void rowDelete(Walk& w)
{
    const Receipt r = demoReceipt(w.db);
    const BudgetRow leaf = uniqueLeaf(w.db, r.table, Key::Central);
    // Rows of articles of their own: one the receipt is booked to, one no document is.
    const qint64 booked = copyRow(w.db, r.table, leaf.rec, {{"TPB", QStringLiteral("29998000000000000")}});
    const qint64 spare = copyRow(w.db, r.table, leaf.rec, {{"TPB", QStringLiteral("29999000000000000")}});
    w.pickIntoReceipt(r.rec, booked);
    w.window("wnd_pos").hide();
    const qint64 offset = bookedOffset(w.db);
    ASSERT_EQ(offsetTable(w.db, offset), r.table);
    const QString offsetArticle = storedText(w.db, QStringLiteral("doc"), offset, "KABP");
    const qint64 offsetRow = recordWith(w.db, r.table, "TPB", offsetArticle);
    // The demo's receipts of the offset's article are taken out first, so that the offset alone holds its row.
    for (const auto& [rec, bytes] : liveRecords(w.db, QStringLiteral("docp")))
        if (storedText(w.db, QStringLiteral("docp"), rec, "NBAL") == offsetArticle)
            w.takeOut(rec);
    w.window("wnd_pos").hide();

    ui::Window& bud = w.open("Button19", "wnd_bud");
    const auto remove = [&](qint64 rec) {
        clickRecord(bud, rec);
        w.s.clerk.clearShown();
        w.s.clerk.expectAsk(QStringLiteral("Удалить запись?"), ui::Answer::Yes);
        w.press(bud, "dbn1/Delete");
        w.s.clerk.verifyDone();
    };
    const struct {
        qint64 row;
        QString told;
    } refused[] = {
        {booked, QStringLiteral("На эту строку бюджета отнесено поступление N п.п. 123 от %1 на сумму %2 RUR. Сначала "
                                "исключите его из бюджета кнопкой \"-\" в окне \"Поступления\". Удаление отменяется")
                     .arg(text::formatDate(storedValue(w.db, QStringLiteral("docp"), r.rec, "D1").toDate()),
                          text::formatNumber(double(r.kopecks) / 100, u"#,#.00"))},
        {offsetRow,
         QStringLiteral("На эту строку бюджета отнесен зачет № %1 по заявке %2 на сумму %3 RUR. Сначала "
                        "исключите его из бюджета доходов кнопкой \"---\" в окне \"Оформление зачета\". "
                        "Удаление отменяется")
             .arg(storedText(w.db, QStringLiteral("doc"), offset, "NP"),
                  storedText(w.db, QStringLiteral("doc"), offset, "N"),
                  text::formatNumber(storedValue(w.db, QStringLiteral("doc"), offset, "SUM").toDouble(), u"#,#.00"))},
    };
    for (const auto& c : refused) {
        const auto all = everyTable(w.s.folder());
        remove(c.row);
        EXPECT_EQ(w.s.clerk.shown(), (QStringList{QStringLiteral("Удалить запись?"), c.told}));
        EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "refused";
    }
    remove(spare);
    EXPECT_FALSE(liveRecords(w.db, r.table).contains(spare)) << "a row no document is booked to stays";
}

// The receipt split by the register workbook through its dialog ("Реестр поступлений ЛЮМА"): the fixture's sheet
// "Реестр" gives order 123 two lines, 600 (project П1) and 400 (П2), in the receipt's currency. Each copy books its
// rouble equivalent into the row its own key names (made ready here, so that the books come back whole), and "-" on
// each takes it back.
void registerSplit(Walk& w, Key key, const char* column)
{
    const Receipt r = demoReceipt(w.db);
    const BudgetRow base = uniqueLeaf(w.db, r.table, key);
    const double rate =
        storedValue(w.db, QStringLiteral("docp"), r.rec, "KURS").toString().replace(u',', u'.').toDouble();
    std::vector<std::pair<qint64, double>> rows; // the row of each line and its amount
    if (key == Key::Central) {
        rows.push_back({copyRow(w.db, r.table, base.rec, {{"PROEKT", QStringLiteral("П1")}}), 600});
        rows.push_back({copyRow(w.db, r.table, base.rec, {{"PROEKT", QStringLiteral("П2")}}), 400});
    } else { // both lines in the row of the article and the receipt's business unit
        store(w.db, QStringLiteral("docp"), r.rec, {{"VAYN", base.dep}});
        rows.push_back({base.rec, 1000});
    }
    w.restart();
    ui::Window& pos = w.open("Button18", "wnd_pos");
    clickRecord(pos, r.rec);
    w.s.clerk.expectOpenFile(testsupport::fixturePath(QStringLiteral("statements/register.xlsx")));
    w.s.workIn({"wnd_pos.Button18"}, QStringLiteral("w_inrst"), [&](ui::Window& d) {
        typeLine(d, "Edit1", base.tpb.toUtf8().constData());
        typeLine(d, "Edit2", base.viddt.toUtf8().constData());
        typeLine(d, "Edit3", base.zfo.toUtf8().constData());
        typeLine(d, "Edit4", "77");
        w.press(d, "Button2");
        auto* sheets = d.findChild<QComboBox*>(QStringLiteral("cb1"));
        chooseItem(d, "cb1", sheets->findText(QStringLiteral("Реестр")));
        w.press(d, "Button3");
        w.press(d, "Button4");
    });
    w.s.clerk.verifyDone();
    EXPECT_EQ(w.s.clerk.lastShown(), QString::fromUtf16(statements::kSplitDone));
    QStringList booked;
    for (const auto& [row, amount] : rows)
        booked << cell(r.table, row, column, std::llround(amount * rate * 100));
    w.expectMoved(booked, "split");
    std::vector<qint64> copies;
    for (const auto& [rec, bytes] : liveRecords(w.db, QStringLiteral("docp")))
        if (rec > r.rec && storedText(w.db, QStringLiteral("docp"), rec, "NP") == u"123")
            copies.push_back(rec);
    ASSERT_EQ(copies.size(), 2u);
    for (qint64 copy : copies)
        w.takeOut(copy);
    w.expectBack("\"-\" on each copy");
}

// The receipt picked, archived ("В АРХИВ") and changed in "Архив поступлений" ("Замена", "Изменить архивный
// документ"): its amount leaves the row its key booked it to for the row of its new key.
struct Correction {
    explicit Correction(Walk& walk) : w(walk) {}
    Walk& w;
    Receipt r = demoReceipt(w.db);
    BudgetRow from = uniqueLeaf(w.db, r.table, Key::Central);
    qint64 archived = 0;
    QString archive;

    void bookAndArchive()
    {
        w.pickIntoReceipt(r.rec, from.rec);
        archiveReceipt(r.rec);
    }
    // "В АРХИВ", and the receipt's month in "Архив поступлений".
    void archiveReceipt(qint64 rec)
    {
        const QDate d1 = storedValue(w.db, QStringLiteral("docp"), rec, "D1").toDate();
        const QString np = storedText(w.db, QStringLiteral("docp"), rec, "NP");
        w.press(w.open("Button18", "wnd_pos"), "Button10");
        w.window("wnd_pos").hide();
        archive = QStringLiteral("docp") + d1.toString(QStringLiteral("yyMM"));
        archived = recordWith(w.db, archive, "NP", np);
        ASSERT_GT(archived, 0) << "not archived";
        auto& pos = static_cast<Twnd_pos&>(w.open("Button21", "wnd_pos"));
        pos.dtp1->setDate(d1);
        pos.dtp2->setDate(d1);
        w.press(pos, "Button6");
    }
    // "Замена" with `change` done in the dialog, then "Изменить архивный документ".
    void change(const std::function<void(ui::Window&)>& work)
    {
        ui::Window& pos = w.window("wnd_pos");
        gridIn(pos).dataSource()->refresh();
        clickRecord(pos, archived);
        w.s.workIn({"wnd_pos.Button15"}, QStringLiteral("wnd_ar"), [&](ui::Window& ar) {
            work(ar);
            w.press(ar, "Button1");
        });
    }
    void chooseArticle(ui::Window& ar, const QString& article)
    {
        auto* articles = ar.findChild<QComboBox*>(QStringLiteral("cb1"));
        const int item = articles->findText(article, Qt::MatchStartsWith);
        ASSERT_GE(item, 0) << article.toStdString() << " is not listed";
        chooseItem(ar, "cb1", item);
    }
};

void correction(Walk& w)
{
    Correction c(w);
    const qint64 other = copyRow(w.db, c.r.table, c.from.rec, {{"TPB", QStringLiteral("29998000000000000")}});
    w.restart();
    c.bookAndArchive();
    w.expectMoved({cell(c.r.table, c.from.rec, "S2TR", c.r.kopecks)}, "picked and archived");
    for (const auto& [article, row] :
         {std::pair{QStringLiteral("29998000000000000"), other}, {c.from.tpb, c.from.rec}}) {
        c.change([&](ui::Window& ar) { c.chooseArticle(ar, article); });
        EXPECT_EQ(w.s.clerk.lastShown(), QString::fromUtf16(statements::kChangesSaved));
        EXPECT_EQ(storedText(w.db, c.archive, c.archived, "NBAL"), article);
        w.expectMoved({cell(c.r.table, row, "S2TR", c.r.kopecks)}, article.toUtf8().constData());
    }
}

// The executed offset's receipt archived and changed: its offset's booking moves to the row of the new article in the
// same table and column.
void executedOffsetCorrection(Walk& w)
{
    const qint64 offset = unbookedOffset(w);
    const QString table = offsetTable(w.db, offset);
    const qint64 other = copyRow(w.db, table, uniqueLeaf(w.db, table, Key::Article).rec,
                                 {{"TPB", QStringLiteral("29998000000000000")}});
    w.restart();
    BudgetRow row;
    pickIntoOffset(w, offset, row);
    const QString np = storedText(w.db, QStringLiteral("doc"), offset, "NP");
    const qint64 sum = std::llround(storedValue(w.db, QStringLiteral("doc"), offset, "SUM").toDouble() * 100);
    w.s.clerk.expectAsk(QString::fromUtf16(statements::kExecuteQuestion), ui::Answer::Yes);
    w.press(w.window("wnd_zz"), "Button3");
    w.s.clerk.verifyDone();
    w.window("wnd_zz").hide();
    Correction c(w);
    c.archiveReceipt(recordWith(w.db, QStringLiteral("docp"), "NP", np));
    c.change([&](ui::Window& ar) { c.chooseArticle(ar, QStringLiteral("29998000000000000")); });
    EXPECT_EQ(w.s.clerk.lastShown(), QString::fromUtf16(statements::kChangesSaved));
    w.expectMoved({cell(table, other, "S2ZV", sum)}, "changed");
}

// Another ЦФО, whose row the table lacks: "Создать" makes it and the amount moves there, told so once it stays. With
// the row of the old key gone the change is refused before anything is made: no row, no word of one.
void correctionMakingARow(Walk& w, bool oldRowGone)
{
    Correction c(w);
    w.restart();
    c.bookAndArchive();
    if (oldRowGone)
        store(w.db, c.r.table, c.from.rec, {{"TPB", QStringLiteral("29997000000000000")}});
    const auto all = everyTable(w.s.folder());
    const qint64 rows = qint64(budgetRows(w.db, c.r.table).size());
    w.s.clerk.clearShown();
    c.change([&](ui::Window& ar) {
        auto* centres = ar.findChild<QComboBox*>(QStringLiteral("ccb1"));
        int other = 0;
        while (other < centres->count() && centres->itemText(other).startsWith(c.from.zfo + u'/'))
            ++other;
        ASSERT_LT(other, centres->count()) << "one ЦФО only";
        chooseItem(ar, "ccb1", other);
    });
    if (oldRowGone) {
        EXPECT_EQ(w.s.clerk.shown(), QStringList{QString::fromUtf16(statements::kReceiptArticleNotFound)});
        EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "refused";
        w.window("wnd_ar").hide();
        return;
    }
    EXPECT_EQ(w.s.clerk.shown(), (QStringList{QString::fromUtf16(statements::kArticleCreated),
                                              QString::fromUtf16(statements::kChangesSaved)}));
    w.expectMoved({cell(c.r.table, rows + 1, "S2TR", c.r.kopecks)}, "moved into the row made");
}

// ---- the folders as the clerk finds them ----

// The demo's booked offset paid in dollars (at 90) and executed in January of the next year.
void dollarOffsetNextYear(const QString& db)
{
    const qint64 offset = bookedOffset(db);
    const QDate d4 = storedValue(db, QStringLiteral("doc"), offset, "D4").toDate();
    const QDate next(d4.year() + 1, 1, 15);
    // The expenses budget of that quarter, which the execution books into.
    const QString from = dbf::Table::resolve(db, QStringLiteral("b%1%2").arg(d4.year()).arg((d4.month() + 2) / 3));
    ASSERT_TRUE(QFile::copy(from, QDir(db).filePath(QStringLiteral("b%1%2.dbf").arg(next.year()).arg(1))));
    store(db, QStringLiteral("doc"), offset,
          {{"D4", next}, {"VAL", QStringLiteral("USD")}, {"KURSO", QStringLiteral("90,0000")}});
}

// The user may split receipts by a register; the demo's receipt 123 has a department and `more`.
void splittingUser(const QString& db, const char* user, const std::vector<std::pair<const char*, QVariant>>& more)
{
    grantRight(db, user, "F35");
    store(db, QStringLiteral("docp"), demoReceipt(db).rec, {{"FIOZ", QStringLiteral("Отдел сбыта")}});
    if (!more.empty())
        store(db, QStringLiteral("docp"), demoReceipt(db).rec, more);
}

// ---- the table ----

// ---- the document changed between the budget shown and the row double-clicked ----

// The quarter table after the receipt's or the offset's own: its date three months on, its quarter with it.
std::pair<QDate, QString> nextQuarter(const QDate& d1)
{
    const QDate later = d1.addMonths(3);
    return {later, QString::number((later.month() - 1) / 3 + 1)};
}

QString otherQuarterTold(const QString& document, const QString& picked)
{
    const auto quarter = [](const QString& table) {
        return QStringLiteral("%1 квартала %2 г. (%3)").arg(table.right(1), table.mid(2, 4), table);
    };
    return QStringLiteral("Документ относится к бюджету %1, а статья выбрана в бюджете %2. Выбор статьи отменяется")
        .arg(quarter(document), quarter(picked));
}

// The window's current record is `rec`, showing what is stored: none of a refused pick's values stay in it.
void expectShownAsStored(ui::Window& w, qint64 rec, const std::vector<std::pair<const char*, QVariant>>& fields)
{
    ui::DataSource& source = *gridIn(w).dataSource();
    EXPECT_FALSE(source.editing());
    ASSERT_EQ(source.cursor()->recordOf(source.currentRow()), rec);
    for (const auto& [field, value] : fields) {
        const QVariant shown = source.value(QString::fromLatin1(field));
        if (value.typeId() == QMetaType::QString)
            EXPECT_EQ(shown.toString().trimmed(), value.toString()) << field;
        else
            EXPECT_EQ(shown, value) << field;
    }
}

// Another copy moves the receipt into the next quarter while the clerk has its budget on view: the pick books nothing.
void receiptPickAfterItsQuarterMoved(Walk& w)
{
    const Receipt r = demoReceipt(w.db);
    const BudgetRow row = uniqueLeaf(w.db, r.table, Key::Central);
    ui::Window& pos = w.open("Button18", "wnd_pos");
    clickRecord(pos, r.rec);
    w.press(pos, "Button3");
    const auto [d1, kv] = nextQuarter(storedValue(w.db, QStringLiteral("docp"), r.rec, "D1").toDate());
    store(w.db, QStringLiteral("docp"), r.rec, {{"D1", d1}, {"KV", kv}});
    const auto all = everyTable(w.s.folder());
    w.s.clerk.clearShown();
    clickRecord(w.window("wnd_bud"), row.rec, true);
    EXPECT_EQ(w.s.clerk.shown(),
              QStringList{otherQuarterTold(QStringLiteral("bp%1%2").arg(d1.year()).arg(kv), r.table)});
    EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "refused";
    expectShownAsStored(pos, r.rec, {{"NBAL", QString()}, {"D1", d1}});
}

// The clerk clicks another receipt of the quarter while the budget is on view: the pick goes to the receipt current
// when the row is double-clicked, with that receipt's amount, and the first stays as it was.
void receiptPickAfterAnotherClicked(Walk& w)
{
    const Receipt r = demoReceipt(w.db);
    const qint64 other = recordWith(w.db, QStringLiteral("docp"), "NP", QStringLiteral("124"));
    ASSERT_GT(other, 0);
    const BudgetRow row = uniqueLeaf(w.db, r.table, Key::Central);
    ui::Window& pos = w.open("Button18", "wnd_pos");
    clickRecord(pos, r.rec);
    w.press(pos, "Button3");
    clickRecord(pos, other);
    clickRecord(w.window("wnd_bud"), row.rec, true);
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), r.rec, "NBAL"), QString());
    EXPECT_EQ(storedText(w.db, QStringLiteral("docp"), other, "NBAL"), row.tpb);
    w.expectMoved({cell(r.table, row.rec, "S2TR", 7777)}, "picked into the receipt clicked last");
    w.takeOut(other);
    w.expectBack("\"-\"");
}

// The demo's receipt once more as N 124 of 77,77, in the receipt's currency.
void secondReceipt(const QString& db)
{
    const qint64 rec = recordWith(db, QStringLiteral("docp"), "NP", QStringLiteral("123"));
    copyRow(db, QStringLiteral("docp"), rec, {{"NP", QStringLiteral("124")}, {"SUMZ", 77.77}, {"KURS", "1"}});
}

// Another copy moves the offset into the next quarter while the clerk has its budget on view: the pick books nothing.
void offsetPickAfterItsQuarterMoved(Walk& w)
{
    const qint64 offset = unbookedOffset(w);
    const QString table = offsetTable(w.db, offset);
    const BudgetRow row = uniqueLeaf(w.db, table, Key::Article);
    ui::Window& zz = w.window("wnd_zz");
    clickRecord(zz, offset);
    w.press(zz, "Button1");
    const auto [d1, kv] = nextQuarter(storedValue(w.db, QStringLiteral("doc"), offset, "D1").toDate());
    store(w.db, QStringLiteral("doc"), offset, {{"D1", d1}, {"KV", kv}});
    const auto all = everyTable(w.s.folder());
    w.s.clerk.clearShown();
    clickRecord(w.window("wnd_bud"), row.rec, true);
    EXPECT_EQ(w.s.clerk.shown(), QStringList{otherQuarterTold(QStringLiteral("bp%1%2").arg(d1.year()).arg(kv), table)});
    EXPECT_EQ(changedTables(all, everyTable(w.s.folder())), QStringList{}) << "refused";
    expectShownAsStored(zz, offset, {{"KABP", QString()}, {"D1", d1}});
}

struct PathCase {
    const char* what;
    const char* user;
    std::function<void(const QString& db)> before; // the folder as the clerk finds it
    std::function<void(Walk&)> walk;
};

const PathCase kPaths[] = {
    {"receipt's pick, central", "DEMO", {}, [](Walk& w) { receiptPick(w, Key::Central, "S2TR"); }},
    {"receipt's pick, classic", "DEMO2", {}, [](Walk& w) { receiptPick(w, Key::Classic, "S2DR"); }},
    {"receipt's pick of a row sharing its key", "DEMO", {}, pickOfASharedKey},
    {"offset's pick", "DEMO", {}, offsetPick},
    {"offset's pick of a second row of its article", "DEMO2", {}, offsetPickOfASecondRow},
    {"executed offset, central", "DEMO", {}, executedOffset},
    {"executed offset, classic", "DEMO2", {}, executedOffset},
    {"executed offset, classic, in dollars, in the next year", "DEMO2", dollarOffsetNextYear, executedOffset},
    {"\"Отм\" of an offset", "DEMO", {}, offsetBack},
    {"\"-\" on a receipt of an article no row has",
     "DEMO",
     {},
     [](Walk& w) {
         deadKey(w, {{"NBAL", QStringLiteral("29999000000000000")}});
     }},
    {"\"-\" on a classified receipt without its quarter",
     "DEMO",
     {},
     [](Walk& w) {
         const BudgetRow row = uniqueLeaf(w.db, demoReceipt(w.db).table, Key::Central);
         deadKey(w, {{"NBAL", row.tpb}, {"ZFO", row.zfo}, {"PROEKT", row.proekt}, {"VIDDT", row.viddt}, {"KV", {}}});
     }},
    {"navigator \"−\" in \"Дох.бюджет\", central", "DEMO", {}, rowDelete},
    {"navigator \"−\" in \"Дох.бюджет\", classic", "DEMO2", {}, rowDelete},
    {"register split, central", "DEMO", [](const QString& db) { splittingUser(db, "DEMO", {}); },
     [](Walk& w) { registerSplit(w, Key::Central, "S2TR"); }},
    {"register split, central, in dollars, quarter 3", "DEMO",
     [](const QString& db) {
         splittingUser(
             db, "DEMO",
             {{"VALZ", QStringLiteral("USD")}, {"KURS", QStringLiteral("90,0000")}, {"KV", QStringLiteral("3")}});
     },
     [](Walk& w) { registerSplit(w, Key::Central, "S2TR"); }},
    {"register split, classic", "DEMO2", [](const QString& db) { splittingUser(db, "DEMO2", {}); },
     [](Walk& w) { registerSplit(w, Key::Classic, "S2DR"); }},
    {"\"Замена\" of an archived receipt", "DEMO", {}, correction},
    {"\"Замена\" of an archived receipt of quarter 3", "DEMO",
     [](const QString& db) {
         store(db, QStringLiteral("docp"), demoReceipt(db).rec, {{"KV", QStringLiteral("3")}});
     },
     correction},
    {"\"Замена\" of an executed offset's receipt", "DEMO", {}, executedOffsetCorrection},
    {"\"Замена\" into a row it makes", "DEMO", {}, [](Walk& w) { correctionMakingARow(w, false); }},
    {"\"Замена\" of a receipt whose row is gone", "DEMO", {}, [](Walk& w) { correctionMakingARow(w, true); }},
    {"receipt's pick after another copy moved the receipt into the next quarter",
     "DEMO",
     {},
     receiptPickAfterItsQuarterMoved},
    {"receipt's pick after another receipt was clicked", "DEMO", secondReceipt, receiptPickAfterAnotherClicked},
    {"offset's pick after another copy moved the offset into the next quarter",
     "DEMO",
     {},
     offsetPickAfterItsQuarterMoved},
};

class BookedPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(BookedPaths, ExactlyTheKeysCellMovesAndTakingBackBringsTheBooksBack)
{
    const PathCase& c = GetParam();
    Session s(QString::fromLatin1(c.user), c.before);
    Walk w{s};
    c.walk(w);
}

INSTANTIATE_TEST_SUITE_P(Paths, BookedPaths, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace bookedpaths

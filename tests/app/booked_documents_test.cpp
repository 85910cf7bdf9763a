// Money booked for a receipt or an offset follows the document, as a clerk meets it on the demo folder: whatever moves
// the document's date, quarter or amount between the budget window's opening and the pick (a date typed or stored,
// another document made current, another copy storing a new amount or date), the document holds its article exactly
// when the row of its own quarter holds its amount, and "-"/"---" bring both back. A refusal is told with no lock
// held, every table as it was. A document holding booked money is not deleted.
#include "demo_session.h"
#include "platform/text/dates.h"
#include "requests/request_lists.h"
#include "statements/receipts.h"
#include "tables/record_move.h"
#include "ui/grid.h"

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace bookeddocs {

using namespace demosession;

// Whole kopecks of a column summed over a quarter table; nothing when the table is missing.
std::optional<qint64> columnTotal(const QString& db, const QString& table, const char* column)
{
    if (dbf::Table::resolve(db, table).isEmpty())
        return std::nullopt;
    qint64 total = 0;
    dbf::Table t = dbf::Table::open(db, table);
    for (t.first(); !t.eof(); t.next())
        total += std::llround(t.field(column).asDouble() * 100);
    return total;
}

// What the other copy does to a record of the folder: a direct write, as another workstation stores it.
void storeElsewhere(const QString& db, const QString& table, qint64 rec, const char* field, const QVariant& value)
{
    dbf::Table t = dbf::Table::open(db, table);
    t.go(rec);
    t.edit();
    t.field(field).set(value);
    t.post();
}

ui::Grid& gridIn(ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    EXPECT_NE(grid, nullptr) << w.objectName().toStdString();
    return *grid;
}

qint64 recordOfCurrentRow(ui::DataSource& source)
{
    return source.cursor()->recordOf(source.currentRow());
}

// The first leaf of the budget window's list, picked with a double-click as the clerk does.
void pickFirstLeaf(ui::Window& book)
{
    QApplication::setActiveWindow(&book);
    settle();
    ui::Grid& grid = gridIn(book);
    ui::DataSource& list = *grid.dataSource();
    int leaf = -1;
    for (int row = 0; row < list.rowCount() && leaf < 0; ++row)
        if (list.value(row, list.requireField(QStringLiteral("t"))).toString().trimmed() == u"0")
            leaf = row;
    ASSERT_GE(leaf, 0) << "the budget list has no leaf";
    const QModelIndex cell = grid.model()->index(leaf, 0);
    grid.scrollTo(cell);
    doubleClick(grid, cell);
}

// A document kind and where its booking stands.
struct DocumentKind {
    const char* openedBy; // the main window's button
    const char* window;
    const char* row; // the document, as Session::press finds it
    const char* article;
    const char* amount; // the document's amount (roubles: the receipts of the demo are in roubles at rate 1)
    const char* column; // the budget's column it is booked to
    const char* opener; // "Статья бюджета", "Бюджет по доходам"
    const char* takeBack;
    bool bookedAtStart; // the demo's document holds its article: taken back first
};

const DocumentKind kReceipts{"Button18", "wnd_pos", "DBGrid1@NP=123", "NBAL", "SUMZ",
                             "S2TR",     "Button3", "Button5",        false};
const DocumentKind kOffsets{"Button20", "wnd_zz", "DBGrid1@N", "KABP", "SUM", "S2ZV", "Button1", "Button4", true};

enum class Booking { ArticleIntoReceipt, ArticleIntoOffset, ByDefault };

enum class Move {
    None,
    DateTyped,       // into the document's date, left typed (a receipt's "Дата пост", an offset's "от")
    DateStored,      // typed and stored with Enter
    OtherDocument,   // another document, of the year before, made current
    AmountElsewhere, // another copy stores a new amount
    DateElsewhere,   // another copy stores a date of the year before
    BookedElsewhere, // another copy classifies the receipt meanwhile
};

struct BookingCase {
    const char* what;
    Booking booking;
    Move move;
    bool booked;          // the booking goes through
    const char16_t* told; // the refusal's text, when it is a fixed one
};

const BookingCase kBookingCases[] = {
    {"article into a receipt", Booking::ArticleIntoReceipt, Move::None, true, nullptr},
    {"article into a receipt, its date typed", Booking::ArticleIntoReceipt, Move::DateTyped, false, nullptr},
    {"article into a receipt, its date stored", Booking::ArticleIntoReceipt, Move::DateStored, false, nullptr},
    {"article into another receipt made current", Booking::ArticleIntoReceipt, Move::OtherDocument, false, nullptr},
    {"article into a receipt another copy stored a new amount for", Booking::ArticleIntoReceipt, Move::AmountElsewhere,
     true, nullptr},
    {"article into a receipt another copy stored a new date for", Booking::ArticleIntoReceipt, Move::DateElsewhere,
     false, nullptr},
    {"article into an offset", Booking::ArticleIntoOffset, Move::None, true, nullptr},
    // The offset's date "от" is its payment's: its budget quarter is its request's (D1, KV).
    {"article into an offset, its date typed", Booking::ArticleIntoOffset, Move::DateTyped, true, nullptr},
    {"article into another offset made current", Booking::ArticleIntoOffset, Move::OtherDocument, false, nullptr},
    {"article into an offset another copy stored a new amount for", Booking::ArticleIntoOffset, Move::AmountElsewhere,
     true, nullptr},
    {"article into an offset another copy stored a new date for", Booking::ArticleIntoOffset, Move::DateElsewhere,
     false, nullptr},
    {"\"По умолчанию\"", Booking::ByDefault, Move::None, true, nullptr},
    {"\"По умолчанию\", the date stored", Booking::ByDefault, Move::DateStored, false, nullptr},
    {"\"По умолчанию\" after another copy stored a new amount", Booking::ByDefault, Move::AmountElsewhere, true,
     nullptr},
    {"\"По умолчанию\" after another copy stored a new date", Booking::ByDefault, Move::DateElsewhere, false, nullptr},
    {"\"По умолчанию\" after another copy classified the receipt", Booking::ByDefault, Move::BookedElsewhere, false,
     statements::kNoDefault},
};

// "4 квартала 2026 г. (bp20264)"
QString quarterNamed(const QDate& d1, const QString& kv)
{
    return QStringLiteral("%1 квартала %2 г. (bp%2%1)").arg(kv, QString::number(d1.year()));
}

class BookedDocuments : public ::testing::TestWithParam<BookingCase> {};

TEST_P(BookedDocuments, TheDocumentHoldsTheArticleExactlyWhenItsOwnQuartersRowHoldsItsAmount)
{
    const BookingCase& c = GetParam();
    const DocumentKind& d = c.booking == Booking::ArticleIntoOffset ? kOffsets : kReceipts;
    Session s(QStringLiteral("DEMO"));
    s.clerk.setBoxesTakeFocus(true);
    const QString db = s.ws().state.db_path;
    const QString docTable = c.booking == Booking::ArticleIntoOffset ? QStringLiteral("doc") : QStringLiteral("docp");

    s.press(QString::fromLatin1(d.openedBy));
    ui::Window& w = *s.ws().window(QString::fromLatin1(d.window));
    ui::Grid& grid = gridIn(w);
    ui::DataSource& source = *grid.dataSource();
    const auto press = [&](const char* button) {
        QApplication::setActiveWindow(&w);
        s.press(QString::fromLatin1(d.window) + u'.' + QString::fromLatin1(button));
    };
    s.press(QString::fromLatin1(d.window) + u'.' + QString::fromLatin1(d.row));
    qint64 rec = recordOfCurrentRow(source);
    const auto field = [&](qint64 r, const char* f) {
        dbf::Table t = dbf::Table::open(db, docTable);
        t.go(r);
        return t.field(f).value();
    };
    const QDate yearBefore = field(rec, "D1").toDate().addYears(-1);
    qint64 other = 0;
    if (c.move == Move::OtherDocument) { // another document of the same kind, a year before the demo's
        dbf::Table from = dbf::Table::open(db, docTable);
        from.go(rec);
        dbf::Table to = dbf::Table::open(db, docTable);
        tables::copyRecord(from, to,
                           {{QString::fromLatin1(d.article), QVariant()},
                            {QStringLiteral("BNKPOL"), QVariant()},
                            {QStringLiteral("D1"), yearBefore}});
        other = to.recNo();
        source.refresh();
        s.press(QString::fromLatin1(d.window) + u'.' + QString::fromLatin1(d.row));
    }
    if (d.bookedAtStart)
        press(d.takeBack);
    ASSERT_TRUE(field(rec, d.article).toString().trimmed().isEmpty());

    const QString picked =
        QStringLiteral("bp%1%2").arg(field(rec, "D1").toDate().year()).arg(field(rec, "KV").toString().trimmed());
    ui::Window& book = *s.ws().window(QStringLiteral("wnd_bud"));
    if (c.booking == Booking::ByDefault) {
        // The last pick in the panel: picked once and taken back.
        press(d.opener);
        pickFirstLeaf(book);
        ASSERT_FALSE(field(rec, d.article).toString().trimmed().isEmpty());
        press(d.takeBack);
    } else {
        press(d.opener);
        ASSERT_TRUE(book.isVisible()) << "the budget window did not open";
    }
    const qint64 startPicked = *columnTotal(db, picked, d.column);

    // The document's key moves.
    QApplication::setActiveWindow(&w);
    settle();
    const QString typedDate = text::formatDate(yearBefore);
    switch (c.move) {
    case Move::None:
        break;
    case Move::DateTyped:
        if (c.booking == Booking::ArticleIntoOffset)
            typeLine(w, "DBEdit3", typedDate.toUtf8().constData());
        else
            typeInto(grid, QStringLiteral("D1"), typedDate);
        break;
    case Move::DateStored:
        typeInto(grid, QStringLiteral("D1"), typedDate);
        pressOn(Qt::Key_Return);
        ASSERT_FALSE(source.editing());
        ASSERT_EQ(field(rec, "D1").toDate(), yearBefore);
        break;
    case Move::OtherDocument: {
        const QModelIndex cell = grid.model()->index(source.cursor()->rowOfRecord(other), 0);
        grid.scrollTo(cell);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        settle();
        ASSERT_EQ(recordOfCurrentRow(source), other);
        rec = other;
        break;
    }
    case Move::AmountElsewhere:
        storeElsewhere(db, docTable, rec, d.amount, 5000.0);
        break;
    case Move::DateElsewhere:
        storeElsewhere(db, docTable, rec, "D1", yearBefore);
        break;
    case Move::BookedElsewhere:
        storeElsewhere(db, docTable, rec, d.article, QStringLiteral("20101000000000000"));
        break;
    }
    const std::map<QString, QByteArray> before = everyTable(s.folder());

    s.clerk.clearShown();
    const size_t boxes = s.clerk.boxes.size();
    if (c.booking == Booking::ByDefault)
        press("Button9");
    else
        pickFirstLeaf(book);
    EXPECT_FALSE(book.isVisible());
    for (size_t i = boxes; i < s.clerk.boxes.size(); ++i)
        EXPECT_TRUE(s.clerk.boxes[i].locks.empty())
            << "\"" << s.clerk.boxes[i].text.toStdString() << "\" was shown while a lock was held";

    // The document as it stands now on the disk, and its own quarter.
    const QDate d1 = field(rec, "D1").toDate();
    const QString kv = field(rec, "KV").toString().trimmed();
    const QString own = QStringLiteral("bp%1%2").arg(d1.year()).arg(kv);
    const bool holds = !field(rec, d.article).toString().trimmed().isEmpty() && c.move != Move::BookedElsewhere;
    EXPECT_EQ(holds, c.booked);
    if (c.booked) {
        EXPECT_EQ(s.clerk.shown(), QStringList{});
        const qint64 amount = std::llround(field(rec, d.amount).toDouble() * 100);
        EXPECT_EQ(own, picked);
        EXPECT_EQ(*columnTotal(db, own, d.column), startPicked + amount) << "the row of its quarter";
        // Taken back: both as they started.
        press(d.takeBack);
        EXPECT_TRUE(field(rec, d.article).toString().trimmed().isEmpty());
        EXPECT_EQ(*columnTotal(db, picked, d.column), startPicked);
        return;
    }
    ASSERT_EQ(s.clerk.shown().size(), 1) << s.clerk.shown().join(u'|').toStdString();
    if (c.told)
        EXPECT_EQ(s.clerk.shown().front(), QString::fromUtf16(c.told));
    else if (c.booking == Booking::ByDefault) // its own quarter's budget has no such row (no such table in the demo)
        EXPECT_TRUE(s.clerk.shown().front().startsWith(QStringLiteral("Не найдена статья ")))
            << s.clerk.shown().front();
    else
        EXPECT_EQ(s.clerk.shown().front(),
                  QStringLiteral("Документ относится к бюджету %1, а статья выбрана в бюджете %2. Выбор статьи "
                                 "отменяется")
                      .arg(quarterNamed(yearBefore, kv), quarterNamed(yearBefore.addYears(1), kv)));
    EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{}) << "refused";
    EXPECT_EQ(*columnTotal(db, picked, d.column), startPicked);
    EXPECT_EQ(QApplication::activeWindow(), &w) << "the document's window is not in front";
    if (c.move == Move::DateTyped) {
        ASSERT_TRUE(source.editing()) << "the typed date was lost";
        EXPECT_EQ(source.value(QStringLiteral("D1")).toDate(), yearBefore);
        pressOn(Qt::Key_Escape);
    }
    s.clerk.verifyDone();
}

INSTANTIATE_TEST_SUITE_P(Moves, BookedDocuments, ::testing::ValuesIn(kBookingCases),
                         [](const auto& info) { return std::to_string(info.index); });

// ---- A receipt without its quarter ----

// A receipt typed in by hand without its date or quarter, or of a quarter whose budget was never made, has no quarter
// budget: "Статья бюджета" says what is missing and opens nothing.
TEST(BookedDocumentQuarters, ThePickForAReceiptWithoutItsQuarterBudgetNamesWhatIsMissing)
{
    struct Missing {
        const char* what;
        bool date, quarter;
        const char* told;
        int year = 0; // the receipt's date moved into this year, whose budget the demo has not
    };
    const Missing cases[] = {
        {"no quarter", false, true, "Не указан квартал поступления (KV).Выбор статьи бюджета отменяется"},
        {"no date", true, false, "Не указана дата поступления (\"Дата пост\").Выбор статьи бюджета отменяется"},
        {"neither", true, true,
         "Не указаны дата поступления (\"Дата пост\") и квартал поступления (KV).Выбор статьи бюджета отменяется"},
        {"no budget of its quarter", false, false,
         "Нет бюджета поступлений 4 квартала 2025 г. (bp20254). Выбор статьи бюджета отменяется", 2025},
    };
    for (const Missing& m : cases) {
        SCOPED_TRACE(m.what);
        Session s(QStringLiteral("DEMO"));
        const QString db = s.ws().state.db_path;
        s.press(QStringLiteral("Button18"));
        ui::Window& w = *s.ws().window(QStringLiteral("wnd_pos"));
        s.press(QStringLiteral("wnd_pos.DBGrid1@NP=123"));
        ui::DataSource& source = *gridIn(w).dataSource();
        const qint64 rec = recordOfCurrentRow(source);
        if (m.date)
            storeElsewhere(db, QStringLiteral("docp"), rec, "D1", QVariant());
        if (m.quarter)
            storeElsewhere(db, QStringLiteral("docp"), rec, "KV", QVariant());
        if (m.year) {
            storeElsewhere(db, QStringLiteral("docp"), rec, "D1", QDate(m.year, 12, 16));
            storeElsewhere(db, QStringLiteral("docp"), rec, "KV", QStringLiteral("4"));
        }
        source.refresh();
        s.press(QStringLiteral("wnd_pos.DBGrid1@NP=123"));
        s.clerk.clearShown();
        s.press(QStringLiteral("wnd_pos.Button3"));
        EXPECT_EQ(s.clerk.shown(), QStringList{QString::fromUtf8(m.told)});
        EXPECT_FALSE(s.ws().window(QStringLiteral("wnd_bud"))->isVisible());
        s.clerk.verifyDone();
    }
}

// ---- A document holding booked money is not deleted ----

TEST(BookedDocumentDeletes, AClassifiedReceiptIsNotDeletedAndAnUnclassifiedOneIs)
{
    Session s(QStringLiteral("DEMO"));
    s.press(QStringLiteral("Button18"));
    ui::Window& w = *s.ws().window(QStringLiteral("wnd_pos"));
    ui::DataSource& source = *gridIn(w).dataSource();
    const QString db = s.ws().state.db_path;
    struct Delete {
        const char* receipt;
        bool refused;
    };
    for (const Delete& del : {Delete{"NP=301", true}, Delete{"NP=123", false}}) {
        SCOPED_TRACE(del.receipt);
        s.press(QStringLiteral("wnd_pos.DBGrid1@") + QString::fromLatin1(del.receipt));
        qint64 rec = recordOfCurrentRow(source);
        const std::map<QString, QByteArray> before = everyTable(s.folder());
        s.clerk.clearShown();
        const size_t boxes = s.clerk.boxes.size();
        s.clerk.expectAsk(QStringLiteral("Удалить запись?"), ui::Answer::Yes);
        s.press(QStringLiteral("wnd_pos.DBNavigator1/Delete"));
        s.clerk.verifyDone();
        if (del.refused) {
            EXPECT_EQ(s.clerk.shown(),
                      (QStringList{QStringLiteral("Удалить запись?"), QString::fromUtf16(statements::kExcludeFirst)}));
            for (size_t i = boxes; i < s.clerk.boxes.size(); ++i)
                EXPECT_TRUE(s.clerk.boxes[i].locks.empty()) << "told under a lock";
            EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
        } else {
            EXPECT_EQ(s.clerk.shown(), QStringList{QStringLiteral("Удалить запись?")});
            EXPECT_FALSE(liveRecords(db, QStringLiteral("docp")).contains(rec)) << "not deleted";
        }
    }
}

// The requests window's list of payment documents ("Готовые") shows the offsets too: one whose receipts article holds
// its amount in the receipts budget is not deleted there.
TEST(BookedDocumentDeletes, AnOffsetHoldingItsReceiptsArticleIsNotDeletedFromTheRequestsWindow)
{
    Session s(QStringLiteral("DEMO"));
    s.ws().state.right_delete_requests = true; // a user who may delete requests and payment documents
    s.press(QStringLiteral("Button2"));
    ui::Window& w = *s.ws().window(QStringLiteral("wnd_z"));
    s.clerk.expectAsk(requests::readyQuestion, ui::Answer::No);
    clickItem(w, "rg1", 4);
    s.clerk.verifyDone();
    s.press(QStringLiteral("wnd_z.DBGrid2@KVIT=X"));
    const std::map<QString, QByteArray> before = everyTable(s.folder());
    s.clerk.clearShown();
    s.press(QStringLiteral("wnd_z.DBNavigator2/Delete"));
    s.clerk.verifyDone();
    EXPECT_EQ(s.clerk.shown(), QStringList{QString::fromUtf16(budget::kOffsetBookedAlready)});
    EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
}

} // namespace bookeddocs

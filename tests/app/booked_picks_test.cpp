// Picks as a clerk makes them on the demo folder, with the mouse and the keyboard, the boxes answered and the window
// manager giving the activation back. A budget article picked into a receipt or an offset books the document's amount
// into the budget row: after every step the document holds the article exactly when the row holds the amount. A pick
// refused leaves the document's edit with what the clerk typed and nothing picked, is told with no lock held, and
// hands the keyboard back to the document's window, the book gone. A pick into a record another copy holds changes no
// table, whatever keys the clerk types after its box. A button that opens a book for a row whose typed text is refused
// opens nothing.
#include "demo_session.h"
#include "statements/receipts.h"
#include "ui/grid.h"

#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace bookedpicks {

using namespace demosession;

// Whole kopecks of a stored amount.
qint64 kopecksOf(const QString& folder, const QString& table, qint64 rec, const char* field)
{
    dbf::Table t = dbf::Table::open(folder, table);
    t.go(rec);
    return std::llround(t.field(field).asDouble() * 100);
}

QByteArray recordBytes(const QString& folder, const QString& table, qint64 rec)
{
    const std::map<qint64, QByteArray> records = liveRecords(folder, table);
    const auto found = records.find(rec);
    return found == records.end() ? QByteArray() : found->second;
}

ui::Grid& gridOf(ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    EXPECT_NE(grid, nullptr) << w.objectName().toStdString();
    return *grid;
}

// The record behind the current row of a grid.
qint64 currentRecord(ui::Grid& grid)
{
    ui::DataSource& source = *grid.dataSource();
    return source.cursor()->recordOf(source.currentRow());
}

// The row of the budget window's list that documents are booked to (the first leaf).
int firstLeaf(ui::Grid& grid)
{
    ui::DataSource& list = *grid.dataSource();
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.value(row, list.requireField(QStringLiteral("t"))).toString().trimmed() == u"0")
            return row;
    ADD_FAILURE() << "the budget list has no leaf";
    return 0;
}

void expectNoLockWhileTold(const Clerk& clerk, size_t from)
{
    for (size_t i = from; i < clerk.boxes.size(); ++i)
        EXPECT_TRUE(clerk.boxes[i].locks.empty())
            << "\"" << clerk.boxes[i].text.toStdString() << "\" was shown while " << clerk.boxes[i].locks.size()
            << " lock(s) were held, the first on " << clerk.boxes[i].locks.front().path.toStdString();
}

// The keyboard is in the window, on the field the refusal points at: the edit the clerk typed into with its text
// chosen, or the field's cell in the row being edited.
void expectKeyboardOn(ui::Window& w, const char* edit, const char* field)
{
    EXPECT_EQ(QApplication::activeWindow(), &w) << "the document's window is not in front";
    if (edit) {
        auto* typed = w.findChild<QLineEdit*>(QString::fromLatin1(edit));
        ASSERT_EQ(QApplication::focusWidget(), typed) << "the keyboard is not in " << edit;
        EXPECT_EQ(typed->selectedText(), typed->text()) << "the refused text is not chosen";
        return;
    }
    ui::Grid& grid = gridOf(w);
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys && (keys == &grid || grid.isAncestorOf(keys))) << "the keyboard is not on the row";
    EXPECT_EQ(grid.currentIndex().row(), grid.dataSource()->currentRow());
    EXPECT_EQ(grid.gridModel()->columnAt(grid.currentIndex().column())->field, QString::fromLatin1(field));
}

// One session for cases that follow each other with the same key (the user, the window): each case leaves the books
// as it found them, so they follow each other as a clerk's steps do, and the demo is copied and logged into once.
class SharedSession {
public:
    Session& of(const QString& user, const QString& key)
    {
        if (!session_ || key != key_) {
            finish();
            session_ = std::make_unique<Session>(user);
            session_->clerk.setBoxesTakeFocus(true); // the refusal's box takes the keyboard, as on the screen
            key_ = key;
        }
        return *session_;
    }
    ~SharedSession() { finish(); }

private:
    void finish()
    {
        if (session_)
            session_->clerk.verifyDone();
        session_.reset();
    }
    std::unique_ptr<Session> session_;
    QString key_;
};

// ---- Booking picks: the article and the amount together or neither ----

// A document whose article is picked in the budget window, and the money the pick books for it.
struct BookedDocument {
    const char* openedBy; // the main window's button
    const char* window;
    const char* row;     // the document, as Session::press finds it
    const char* article; // the field the picked article goes into
    const char* column;  // the budget row's column the amount goes to
    const char* amount;  // the document's amount (roubles)
    const char* opener; // "Статья бюджета", "Бюджет по доходам": stores what was typed, then opens the book
    const char* store;    // the button that stores a corrected row (none: the opener stores it)
    const char* takeBack; // "-", "---"
    bool heldAtStart;     // the demo's document holds its article: taken back before the path
};

const BookedDocument kReceipt{"Button18", "wnd_pos", "DBGrid1@NP=123", "NBAL",    "S2TR",
                              "SUMZ",     "Button3", nullptr,          "Button5", false};
const BookedDocument kReceiptStoredByPost{"Button18", "wnd_pos", "DBGrid1@NP=123",    "NBAL",    "S2TR",
                                          "SUMZ",     "Button3", "DBNavigator1/Post", "Button5", false};
const BookedDocument kOffset{"Button20", "wnd_zz",  "DBGrid1@N", "KABP",    "S2ZV",
                             "SUM",      "Button1", nullptr,     "Button4", true};

// What the clerk types into the document before the pick, and how the pick is refused for it.
struct RefusedPath {
    const char* what;
    const BookedDocument* document;
    const char* field; // the field typed into
    const char* edit;  // its edit in the window; its cell in the grid when none
    const char* typed;
    const char* told;       // the refusal
    bool error;             // told as an error (a typed text the field refuses), not as a check's warning
    const char* correction; // typed over the refused text; none: the text the field held before
};

const RefusedPath kRefusedPaths[] = {
    {"a receipt whose rate typed into its cell is no number", &kReceipt, "KURS", nullptr, "abc",
     "Курс 'abc' не является числом", false, "1"},
    {"a receipt whose rate typed into its edit is no number", &kReceiptStoredByPost, "KURS", "rateEdit", "abc",
     "Курс 'abc' не является числом", false, "1"},
    {"a receipt whose amount typed into its cell is refused", &kReceipt, "SUMZ", nullptr, "12abc",
     "'12abc' не является числом", true, "1000"},
    {"an offset whose date typed into its edit is refused", &kOffset, "D4", "DBEdit3", "32.13.2026",
     "Поле \"от\": '32.13.2026' не является датой", true, nullptr},
};

// The document of the window and the budget row the pick books into, read back from the disk.
struct Booking {
    const BookedDocument& d;
    QString db, document, budgetFolder, budget;
    qint64 rec = 0, budgetRec = 0;
    qint64 start = 0; // the row's column before the pick, kopecks

    bool holdsArticle() const { return !storedText(db, document, rec, d.article).empty(); }
    qint64 column() const { return kopecksOf(budgetFolder, budget, budgetRec, d.column); }
    qint64 amount() const { return kopecksOf(db, document, rec, d.amount); }
    // The invariant of every step: the article in the document exactly when its amount is in the row.
    void expectTogether(const std::string& step) const
    {
        const bool held = holdsArticle();
        EXPECT_EQ(column(), held ? start + amount() : start)
            << step << ": the document " << (held ? "holds" : "does not hold") << " the article";
    }
};

void pickLeaf(ui::Window& book)
{
    QApplication::setActiveWindow(&book); // the clerk clicks into the book
    settle();
    ui::Grid& grid = gridOf(book);
    const QModelIndex cell = grid.model()->index(firstLeaf(grid), 0);
    grid.scrollTo(cell);
    doubleClick(grid, cell);
}

void walkRefusedPath(Session& s, const RefusedPath& p)
{
    const BookedDocument& d = *p.document;
    s.press(QString::fromLatin1(d.openedBy));
    ui::Window& w = *s.ws().window(QString::fromLatin1(d.window));
    s.press(QString::fromLatin1(d.window) + u'.' + QString::fromLatin1(d.row));
    ui::Grid& grid = gridOf(w);
    ui::DataSource& source = *grid.dataSource();
    const auto [db, document] = tableFolderAndName(source);
    Booking b{d, db, document, {}, {}, currentRecord(grid)};
    const auto press = [&](const char* button) {
        QApplication::setActiveWindow(&w);
        s.press(QString::fromLatin1(d.window) + u'.' + QString::fromLatin1(button));
    };
    if (d.heldAtStart)
        press(d.takeBack);
    ASSERT_FALSE(b.holdsArticle());

    press(d.opener);
    ui::Window& book = *s.ws().window(QStringLiteral("wnd_bud"));
    ASSERT_TRUE(book.isVisible()) << "the budget window did not open";
    ui::Grid& list = gridOf(book);
    std::tie(b.budgetFolder, b.budget) = tableFolderAndName(*list.dataSource());
    b.budgetRec = list.dataSource()->cursor()->recordOf(firstLeaf(list));
    b.start = b.column();
    const std::map<QString, QByteArray> budgetBefore = everyTable(b.budgetFolder);
    const QByteArray documentBefore = recordBytes(db, document, b.rec);

    // The clerk goes back to the document, types, then picks the article.
    QApplication::setActiveWindow(&w);
    settle();
    QString before;
    if (p.edit) {
        before = w.findChild<QLineEdit*>(QString::fromLatin1(p.edit))->text();
        typeLine(w, p.edit, p.typed);
    } else {
        typeInto(grid, QString::fromLatin1(p.field), QString::fromUtf8(p.typed));
    }
    const QString told = QString::fromUtf8(p.told);
    if (p.error && !p.edit) {
        // A cell the field refuses tells so when the clerk leaves it for the book.
        s.clerk.expectError(told);
        QApplication::setActiveWindow(&book);
        settle();
        s.clerk.verifyDone();
    }
    s.clerk.clearShown();
    const size_t boxes = s.clerk.boxes.size();
    if (p.error)
        s.clerk.expectError(told);
    pickLeaf(book);
    s.clerk.verifyDone();
    EXPECT_EQ(s.clerk.shown(), QStringList{told}) << "refused";
    expectNoLockWhileTold(s.clerk, boxes);
    EXPECT_FALSE(book.isVisible()) << "the book stayed after its pick was refused";
    expectKeyboardOn(w, p.edit, p.field);
    // The edit keeps what the clerk typed and nothing of the pick; nothing is written.
    ASSERT_TRUE(source.editing());
    EXPECT_EQ(source.value(QString::fromLatin1(d.article)).toString().trimmed(), QString());
    if (!p.error) {
        EXPECT_EQ(source.value(QString::fromLatin1(p.field)).toString().trimmed(), QString::fromUtf8(p.typed));
    }
    EXPECT_EQ(recordBytes(db, document, b.rec), documentBefore);
    EXPECT_EQ(changedTables(budgetBefore, everyTable(b.budgetFolder)), QStringList{}) << "refused";
    b.expectTogether("refused");

    // Corrected over the chosen text and stored.
    typeOn(p.correction ? QString::fromUtf8(p.correction) : before);
    if (d.store)
        press(d.store);
    else
        press(d.opener);
    EXPECT_FALSE(source.editing()) << "the correction was not stored";
    EXPECT_FALSE(b.holdsArticle());
    b.expectTogether("corrected and stored");

    // Picked again: stored with the article, its amount in the row.
    if (d.store)
        press(d.opener);
    ASSERT_TRUE(book.isVisible());
    s.clerk.clearShown();
    pickLeaf(book);
    EXPECT_EQ(s.clerk.shown(), QStringList{}) << "picked";
    EXPECT_FALSE(book.isVisible());
    EXPECT_TRUE(b.holdsArticle()) << "the pick stored no article";
    EXPECT_NE(b.amount(), 0);
    b.expectTogether("picked");

    // Taken back: the row as it started.
    press(d.takeBack);
    EXPECT_FALSE(b.holdsArticle());
    b.expectTogether("taken back");
    EXPECT_EQ(b.column(), b.start);
}

TEST(BookedPicks, TheDocumentHoldsTheArticleExactlyWhenTheBudgetRowHoldsItsAmount)
{
    SharedSession sessions;
    for (const RefusedPath& p : kRefusedPaths) {
        SCOPED_TRACE(p.what);
        walkRefusedPath(sessions.of(QStringLiteral("DEMO"), QString::fromLatin1(p.document->window)), p);
    }
}

// ---- Picks into a record another copy holds ----

// A book opened for a record, and the record another copy holds while the clerk picks: the caller's (the one the pick
// writes into) or the book's own row the pick books into.
struct LockedPick {
    const char* what;
    std::vector<const char*> path; // opens the window of the record and stands on it
    const char* window;
    const char* opener;
    const char* book;
    bool bookRowHeld;      // the book's row, not the caller's record
    bool typingRefusedToo; // keys typed into the held record's grid are refused by the lock as well
};

const LockedPick kLockedPicks[] = {
    {"a department for a budget row", {"Button17"}, "wnd_bud", "Button15", "s_v", false, true},
    {"a business unit for a budget row", {"Button17"}, "wnd_bud", "Button16", "s_v", false, true},
    {"a sender for a receipt", {"Button18", "wnd_pos.DBGrid1@NP=123"}, "wnd_pos", "Button4", "wnd_pl", false, true},
    {"an article for a receipt", {"Button18", "wnd_pos.DBGrid1@NP=123"}, "wnd_pos", "Button3", "wnd_bud", false, true},
    {"an article for a receipt, its budget row held",
     {"Button18", "wnd_pos.DBGrid1@NP=123"},
     "wnd_pos",
     "Button3",
     "wnd_bud",
     true,
     false},
    {"an article for an offset (its list read-only)",
     {"Button20", "wnd_zz.DBGrid1@N", "wnd_zz.Button4"},
     "wnd_zz",
     "Button1",
     "wnd_bud",
     false,
     false},
    // The contracts' grid is read-only: keys typed there change nothing, so the lock has nothing to refuse.
    {"a counterparty for a contract",
     {"Button26", "wnd_dgv.DBGrid1@COD=5"},
     "wnd_dgv",
     "Button7",
     "Wnd_k",
     false,
     false},
    {"a curator for a contract", {"Button26", "wnd_dgv.DBGrid1@COD=5"}, "wnd_dgv", "Button13", "wnd_spr", false, false},
};

// The row a book's pick takes: the budget window's first leaf, the counterparty book's first row not blocked for
// picking, the first row of any other book.
int rowPicked(ui::Window& book, ui::Grid& grid)
{
    if (book.objectName() == u"wnd_bud")
        return firstLeaf(grid);
    if (book.objectName() == u"Wnd_k") {
        ui::DataSource& rows = *grid.dataSource();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.value(row, rows.requireField(QStringLiteral("N"))).toString().trimmed() != u"1")
                return row;
    }
    return 0;
}

void pickIntoHeldRecord(Session& s, const LockedPick& p)
{
    s.workIn(p.path, QString::fromLatin1(p.window), [&](ui::Window& w) {
        ui::Grid& grid = gridOf(w);
        QApplication::setActiveWindow(&w);
        s.press(QString::fromLatin1(p.window) + u'.' + QString::fromLatin1(p.opener));
        ui::Window* book = s.ws().window(QString::fromLatin1(p.book));
        ASSERT_TRUE(book && book->isVisible());
        ui::Grid& bookGrid = gridOf(*book);
        const int picked = rowPicked(*book, bookGrid);
        // Another copy edits the record and leaves it unstored.
        ui::DataSource& held = p.bookRowHeld ? *bookGrid.dataSource() : *grid.dataSource();
        const auto [folder, table] = tableFolderAndName(held);
        const qint64 rec = held.cursor()->recordOf(p.bookRowHeld ? picked : held.currentRow());
        dbf::Table other = dbf::Table::open(folder, table);
        other.go(rec);
        other.edit();
        const std::map<QString, QByteArray> before = everyTable(s.folder());

        s.clerk.clearShown();
        const size_t boxes = s.clerk.boxes.size();
        const QString locked = QStringLiteral("Запись заблокирована другим пользователем (таблица %1, запись %2)")
                                   .arg(QFileInfo(other.path()).fileName())
                                   .arg(rec);
        s.clerk.expectError(locked);
        QApplication::setActiveWindow(book);
        settle();
        const QModelIndex cell = bookGrid.model()->index(picked, bookGrid.currentIndex().column());
        bookGrid.scrollTo(cell);
        doubleClick(bookGrid, cell);
        s.clerk.verifyDone();
        EXPECT_FALSE(book->isVisible()) << "the book stayed after its pick was refused";
        EXPECT_EQ(QApplication::activeWindow(), &w) << "the window of the record is not in front";
        QWidget* keys = QApplication::focusWidget();
        EXPECT_TRUE(keys && (keys == &grid || grid.isAncestorOf(keys))) << "the keyboard is not on the row";
        // Typed at once, keys reach the record's window, never the book; there the lock refuses them again.
        if (p.typingRefusedToo)
            s.clerk.expectError(locked);
        typeOn(QStringLiteral("1"));
        pressOn(Qt::Key_Escape);
        EXPECT_FALSE(book->isVisible());
        EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
        expectNoLockWhileTold(s.clerk, boxes);
        other.cancel();
    });
    EXPECT_EQ(s.clerk.shown().size(), p.typingRefusedToo ? 2 : 1);
    s.clerk.verifyDone();
}

// The picks of each window a ctest test of its own: each waits for the locks it is refused, so they run side by side.
class LockedPicks : public ::testing::TestWithParam<const char*> {};

TEST_P(LockedPicks, APickIntoARecordAnotherCopyHoldsChangesNoTableWhateverIsTypedAfter)
{
    SharedSession sessions;
    for (const LockedPick& p : kLockedPicks) {
        if (QString::fromLatin1(p.window) != QString::fromLatin1(GetParam()))
            continue;
        SCOPED_TRACE(p.what);
        pickIntoHeldRecord(sessions.of(QStringLiteral("DEMO"), QString()), p);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LockedPicks, ::testing::Values("wnd_bud", "wnd_pos", "wnd_zz", "wnd_dgv"),
                         [](const auto& info) { return std::string(info.param); });

// ---- A book opened for a row whose typed text is refused ----

struct RefusedOpener {
    const char* what;
    const char* user;
    std::vector<const char*> path; // opens the window and stands on the row
    const char* window;
    const char* field;
    const char* edit; // the field's edit; its cell in the grid when none
    const char* typed;
    const char* told;
    const char* opener;
    const char* book;
};

const RefusedOpener kRefusedOpeners[] = {
    {"the sender of a receipt",
     "DEMO",
     {"Button18", "wnd_pos.DBGrid1@NP=123"},
     "wnd_pos",
     "SUMZ",
     nullptr,
     "12abc",
     "'12abc' не является числом",
     "Button4",
     "wnd_pl"},
    {"the payee of a request",
     "DEMO",
     {"Button2"},
     "wnd_z",
     "SUMZ",
     "editSUMZ",
     "12abc",
     "Поле \"Сумма заявки\": '12abc' не является числом",
     "payeeButton",
     "Wnd_k"},
    {"the department of a budget row",
     "DEMO",
     {"Button17"},
     "wnd_bud",
     "SO",
     nullptr,
     "12abc",
     "'12abc' не является числом",
     "Button15",
     "s_v"},
    {"the issuer of a bill",
     "DEMO2",
     {"Button22", "wnd_vks.rg1/0"},
     "wnd_vks",
     "NOMIN",
     "DBEditNOMIN",
     "12abc",
     "Поле \"Номинал\": '12abc' не является числом",
     "issuerButton",
     "s_v"},
};

TEST(RefusedOpeners, ABookForARowWhoseTypedTextIsRefusedDoesNotOpen)
{
    SharedSession sessions;
    for (const RefusedOpener& r : kRefusedOpeners) {
        SCOPED_TRACE(r.what);
        Session& s = sessions.of(QString::fromLatin1(r.user), QString::fromLatin1(r.user));
        s.clerk.clearShown();
        const std::map<QString, QByteArray> before = everyTable(s.folder());
        s.workIn(r.path, QString::fromLatin1(r.window), [&](ui::Window& w) {
            QApplication::setActiveWindow(&w);
            if (r.edit)
                typeLine(w, r.edit, r.typed);
            else
                typeInto(gridOf(w), QString::fromLatin1(r.field), QString::fromUtf8(r.typed));
            s.clerk.clearShown();
            s.clerk.expectError(QString::fromUtf8(r.told));
            s.press(QString::fromLatin1(r.window) + u'.' + QString::fromLatin1(r.opener));
            s.clerk.verifyDone();
            EXPECT_EQ(s.clerk.shown(), QStringList{QString::fromUtf8(r.told)});
            ui::Window* book = s.ws().window(QString::fromLatin1(r.book));
            EXPECT_FALSE(book && book->isVisible()) << "the book opened";
            expectKeyboardOn(w, r.edit, r.field);
            // The next key replaces the refused text; Esc takes the row back.
            typeOn(QStringLiteral("5"));
            if (r.edit) {
                EXPECT_EQ(w.findChild<QLineEdit*>(QString::fromLatin1(r.edit))->text(), QStringLiteral("5"));
            }
            pressOn(Qt::Key_Escape);
        });
        EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
        s.clerk.verifyDone();
    }
}

// ---- What a receipt booked is not typed over ----

// A value typed into the receipts grid over what a receipt's booking stands on, stored with Enter.
struct TypedOverBooking {
    const char* what;
    const char* receipt; // the row, as Session::press finds it
    const char* field;
    const char* typed;
    const char16_t* told;
};

const TypedOverBooking kTypedOverBookings[] = {
    {"the rate of a classified receipt", "NP=301", "KURS", "2", statements::kExcludeFirst},
    {"the amount of a classified receipt", "NP=301", "SUMZ", "5", statements::kExcludeFirst},
    {"the date of a classified receipt", "NP=301", "D1", "01.01.2020", statements::kExcludeFirst},
    {"an article typed into a receipt", "NP=123", "NBAL", "20101000000000000", statements::kArticleTyped},
};

// "-" takes back what the receipt's booking added, so neither its amount and rate nor the row it stands in change by
// typing; nor does a receipt take an article without its booking.
TEST(TypedOverBookings, AReceiptsBookingIsNotTypedOver)
{
    SharedSession sessions;
    for (const TypedOverBooking& t : kTypedOverBookings) {
        SCOPED_TRACE(t.what);
        Session& s = sessions.of(QStringLiteral("DEMO"), QString());
        s.clerk.clearShown();
        const std::map<QString, QByteArray> before = everyTable(s.folder());
        s.workIn({"Button18"}, QStringLiteral("wnd_pos"), [&](ui::Window& w) {
            QApplication::setActiveWindow(&w);
            s.press(QStringLiteral("wnd_pos.DBGrid1@") + QString::fromLatin1(t.receipt));
            ui::Grid& grid = gridOf(w);
            typeInto(grid, QString::fromLatin1(t.field), QString::fromUtf8(t.typed));
            pressOn(Qt::Key_Return);
            EXPECT_EQ(s.clerk.shown(), QStringList{QString::fromUtf16(t.told)});
            EXPECT_TRUE(grid.dataSource()->editing());
            expectKeyboardOn(w, nullptr, t.field);
            pressOn(Qt::Key_Escape);
            EXPECT_FALSE(grid.dataSource()->editing());
        });
        EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
        s.clerk.verifyDone();
    }
}

} // namespace bookedpicks

// The books a clerk picks from, each opened as the windows open it to pick a value for their record: a new row begun
// in the book and left untouched, then double-clicked, picks nothing and writes nothing anywhere, neither in the
// book nor in the record the book was opened for; every table of the folder is read back byte for byte. A value
// picked for a new row of the window goes into that row, never into the record behind it, and a row lacking what
// its table needs is not stored for the pick.
#include "demo_session.h"
#include "support/case_name.h"
#include "ui/grid.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace pickbooks {

using namespace demosession;

struct PickBook {
    const char* what;
    const char* user;
    std::vector<const char*> path; // as the grid entry test gives it: the last step opens the book
    const char* window;
    const char* newRow; // the book's "Новый" or "+"
    // What the clerk chooses in the book before the new row (a kind the new row needs).
    std::function<void(ui::Window&)> ready = {};
};

const PickBook kPickBooks[] = {
    {"banks, for a counterparty", "DEMO", {"Button28", "Wnd_k.Button14"}, "wnd_b", "Button4"},
    {"banks, for an order's payee", "DEMO", {"Button4", "wnd_rpp.BitBtn9"}, "wnd_b", "Button4"},
    {"payers, for a receipt's sender", "DEMO", {"Button18", "wnd_pos.Button4"}, "wnd_pl", "DBNavigator1/Insert"},
    {"counterparties, for an order's payee", "DEMO", {"Button4", "wnd_rpp.Button4"}, "Wnd_k", "Button11"},
    {"counterparties, for a request's payee", "DEMO", {"Button2", "wnd_z.payeeButton"}, "Wnd_k", "Button11"},
    {"departments, for a request", "DEMO", {"Button2", "wnd_z.departmentButton"}, "wnd_spr", "DBNavigator1/Insert"},
    {"departments, for a receipt", "DEMO", {"Button18", "wnd_pos.Button11"}, "wnd_spr", "DBNavigator1/Insert"},
    {"currencies, for a request", "DEMO", {"Button2", "wnd_z.requestCurrencyButton"}, "wnd_spr", "DBNavigator1/Insert"},
    {"business units, for a department",
     "DEMO",
     {"Button2", "wnd_z.departmentButton", "wnd_spr.Button3"},
     "s_v",
     "DBNavigator1/Insert"},
    {"business units, for a request", "DEMO", {"Button2", "wnd_z.vdButton"}, "s_v", "DBNavigator1/Insert"},
    {"business units, for a budget row", "DEMO", {"Button17", "wnd_bud.Button16"}, "s_v", "DBNavigator1/Insert"},
    {"departments, for a budget row", "DEMO", {"Button17", "wnd_bud.Button15"}, "s_v", "DBNavigator1/Insert"},
    {"issuer names, for a bill",
     "DEMO2",
     {"Button22", "wnd_vks.rg1/0", "wnd_vks.issuerButton"},
     "s_v",
     "DBNavigator1/Insert"},
    {"KBK, for an order",
     "DEMO",
     {"Button4", "wnd_rpp.Button17"},
     "wnd_kbk",
     "DBNavigator1/Insert",
     [](ui::Window& w) {
         clickItem(w, "rg1", 2);
         clickItem(w, "rg2", 0);
     }},
    {"OKATO, for an order", "DEMO", {"Button4", "wnd_rpp.Button22"}, "wnd_kbk", "DBNavigator1/Insert"},
    {"order templates, for an order", "DEMO", {"Button4", "wnd_rpp.Button10"}, "wnd_s", "BitBtn1"},
    {"tax templates, for an order",
     "DEMO",
     {"Button4", "wnd_rpp.DBGrid1@P101", "wnd_rpp.Button11"},
     "wnd_nal",
     "DBNavigator1/Insert",
     [](ui::Window& w) { clickItem(w, "rg1", 0); }},
    {"issuers, for a deal", "DEMO", {"Button65", "w_f_s.Button9"}, "w_em", "DBNavigator1/Insert"},
    {"employees of a department, for a plan request",
     "DEP2",
     {"Button43", "w_mz.Button15", "w_mz.Button2"},
     "wg_d",
     "DBNavigator1/Insert"},
    {"payee templates of a department, for a plan request",
     "DEP2",
     {"Button43", "w_mz.Button15", "w_mz.Button24"},
     "wg_s",
     "DBNavigator1/Insert"},
    {"budget articles, for a bill",
     "DEMO2",
     {"Button22", "wnd_vks.rg1/0", "wnd_vks.articleButton"},
     "wnd_bud",
     "dbn1/Insert"},
};

void doubleClickUntouchedNewRow(Session& s, const PickBook& b, ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    if (b.ready)
        b.ready(w);
    ui::DataSource* source = grid->dataSource();
    ASSERT_TRUE(source && source->active() && source->rowCount() > 0);
    const std::map<QString, QByteArray> before = everyTable(s.folder());
    const qsizetype shownBefore = s.clerk.shown().size();

    QAbstractButton* insert = Session::buttonAt(w, QString::fromLatin1(b.newRow));
    ASSERT_TRUE(insert && insert->isVisible() && insert->isEnabled()) << b.newRow;
    clickButton(insert);
    ASSERT_EQ(source->state(), ui::EditState::Insert) << "no new row";
    const QModelIndex cell = grid->model()->index(source->currentRow(), grid->currentIndex().column());
    grid->scrollTo(cell);
    doubleClick(*grid, cell);

    EXPECT_FALSE(source->editing()) << "the untouched new row was kept";
    EXPECT_TRUE(w.isVisible()) << "the book closed as if something was picked";
    EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
    EXPECT_EQ(s.clerk.shown().mid(shownBefore), QStringList{});
}

// Each book a case of its own, so that they run side by side.
class PickBooks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PickBooks, ADoubleClickOnAnUntouchedNewRowPicksNothingAndWritesNothing)
{
    const PickBook& b = kPickBooks[GetParam()];
    Session s(QString::fromLatin1(b.user));
    s.workIn(b.path, QString::fromLatin1(b.window), [&](ui::Window& w) { doubleClickUntouchedNewRow(s, b, w); });
    s.clerk.verifyDone();
}

INSTANTIATE_TEST_SUITE_P(Books, PickBooks, ::testing::Range(std::size_t(0), std::size(kPickBooks)),
                         [](const auto& info) { return testsupport::caseName(kPickBooks[info.param].what); });

// A book opened by a window's button to pick a value for the window's new row, which nobody typed into.
struct PickForNewRow {
    const char* what;
    std::vector<const char*> path; // opens the window
    const char* window;
    const char* newRow; // the window's "Новый" or "+"
    const char* opener; // the button opening the book
    const char* book;
    std::vector<std::pair<const char*, const char*>> fields; // the window's field and the book's it takes
    // The row is refused when the pick stores it (its message), for want of the field named or for what the clerk
    // typed into it before opening the book; the clerk then types the correction there and stores the row with
    // Enter, or takes it back with Esc.
    const char* refusal = nullptr;
    const char* refusedField = nullptr;
    const char* typedBefore = nullptr;
    const char* correction = nullptr;
    const char* stored = nullptr; // the field as stored once corrected
    // The field refused the text typed into it (told as an error, first when the clerk left it for the opener).
    bool typedRefused = false;
    // The window's own edit of the field the clerk typed into (else the grid's cell); the row is then stored with the
    // navigator's "✓".
    const char* typedIn = nullptr;
};

const char* const kNoArticle =
    "Строка бюджета без кода статьи не записывается. Укажите код статьи или отмените строку (Esc)";

const PickForNewRow kPicksForNewRows[] = {
    {"a bank for a new counterparty",
     {"Button28"},
     "Wnd_k",
     "Button11",
     "Button14",
     "wnd_b",
     {{"BICBPOL", "NEWNUM"}, {"KABP", "KSNP"}}},
    {"a sender for a new receipt",
     {"Button18"},
     "wnd_pos",
     "DBNavigator1/Insert",
     "Button4",
     "wnd_pl",
     {{"INNPL", "INNPL"}, {"ACCPL", "ACCPL"}, {"NMPL", "NMPL"}}},
    {"a business unit for a new budget row",
     {"Button17"},
     "wnd_bud",
     "dbn1/Insert",
     "Button16",
     "s_v",
     {{"DEP", "NUM"}},
     kNoArticle,
     "TPB",
     nullptr,
     "1-99-99-99-99-99-99-99-99",
     "19999999999999999"},
    {"a department for a new budget row",
     {"Button17"},
     "wnd_bud",
     "dbn1/Insert",
     "Button15",
     "s_v",
     {{"VAYN", "ND"}},
     kNoArticle,
     "TPB",
     nullptr,
     "1-99-99-99-99-99-99-99-99",
     "19999999999999999"},
    {"a sender for a new receipt whose rate is no number",
     {"Button18"},
     "wnd_pos",
     "DBNavigator1/Insert",
     "Button4",
     "wnd_pl",
     {{"INNPL", "INNPL"}, {"ACCPL", "ACCPL"}, {"NMPL", "NMPL"}},
     "Курс 'abc' не является числом",
     "KURS",
     "abc",
     "1",
     "1"},
    {"a sender for a new receipt whose amount was refused",
     {"Button18"},
     "wnd_pos",
     "DBNavigator1/Insert",
     "Button4",
     "wnd_pl",
     {{"INNPL", "INNPL"}, {"ACCPL", "ACCPL"}, {"NMPL", "NMPL"}},
     "'12abc' не является числом",
     "SUMZ",
     "12abc",
     "5",
     "5",
     true},
    {"a department for a new receipt whose rate typed into its edit is no number",
     {"Button18"},
     "wnd_pos",
     "DBNavigator1/Insert",
     "Button11",
     "wnd_spr",
     {{"FIOZ", "DEP"}},
     "Курс 'abc' не является числом",
     "KURS",
     "abc",
     "1",
     "1",
     false,
     "rateEdit"},
};

enum class Finish { Stored, Corrected, ClosedThenCorrected, TakenBack };

// The window is in front with the keyboard where the refusal points: the edit the clerk typed into, its text chosen,
// or the field's cell in the row being edited.
void expectKeyboardOn(ui::Window& w, ui::Grid& grid, const PickForNewRow& p)
{
    EXPECT_EQ(QApplication::activeWindow(), &w) << "the window of the row is not in front";
    if (p.typedIn) {
        auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(p.typedIn));
        ASSERT_EQ(QApplication::focusWidget(), edit) << "the keyboard is not in " << p.typedIn;
        EXPECT_EQ(edit->selectedText(), edit->text()) << "the refused text is not chosen";
        return;
    }
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys && (keys == &grid || grid.isAncestorOf(keys))) << "the keyboard is not on the row";
    EXPECT_EQ(grid.currentIndex().row(), grid.dataSource()->currentRow());
    EXPECT_EQ(grid.gridModel()->columnAt(grid.currentIndex().column())->field, QString::fromLatin1(p.refusedField));
}

// Begins the new row, opens the book, double-clicks its first stored row; then the row as the finish says. The
// table of the window holds the new row with the picked values, or nothing new; no other record of it changes, and
// no other table of the folder (the book's among them) changes at all.
void pickForNewRow(Session& s, const PickForNewRow& p, Finish finish, ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ui::DataSource* source = grid->dataSource();
    ASSERT_TRUE(source && source->active() && source->rowCount() > 0);
    const auto [folder, table] = tableFolderAndName(*source);
    const QString tablePath = QDir(s.folder()).relativeFilePath(tableShown(*source));
    const std::map<qint64, QByteArray> before = liveRecords(folder, table);
    const std::map<QString, QByteArray> everyBefore = everyTable(s.folder());

    QApplication::setActiveWindow(&w); // the clicks below take the keyboard to their buttons, as on the screen
    clickButton(Session::buttonAt(w, QString::fromLatin1(p.newRow)));
    ASSERT_EQ(source->state(), ui::EditState::Insert);
    const QStringList told{QString::fromUtf8(p.refusal)};
    const auto expectTold = [&] {
        if (p.typedRefused)
            s.clerk.expectError(told.front());
    };
    const auto typeBefore = [&] {
        if (p.typedIn) {
            typeLine(w, p.typedIn, p.typedBefore);
        } else if (p.typedBefore) {
            typeInto(*grid, QString::fromLatin1(p.refusedField), QString::fromUtf8(p.typedBefore));
            expectTold(); // the cell is left for the book
        }
    };
    // A text the field refuses keeps the book from opening: the clerk types it once the book is open.
    if (!p.typedRefused)
        typeBefore();
    s.press(QString::fromLatin1(p.window) + u'.' + QString::fromLatin1(p.opener));
    ui::Window* book = s.ws().window(QString::fromLatin1(p.book));
    ASSERT_TRUE(book && book->isVisible());
    if (p.typedRefused) {
        QApplication::setActiveWindow(&w);
        typeBefore();
    }
    QApplication::setActiveWindow(book); // the book stands in front while the clerk picks in it
    settle();
    s.clerk.verifyDone();
    s.clerk.clearShown();
    expectTold();
    auto* bookGrid = book->findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(bookGrid && bookGrid->dataSource() && bookGrid->dataSource()->rowCount() > 0);
    ui::DataSource& picked = *bookGrid->dataSource();
    std::vector<std::pair<const char*, QString>> expected;
    for (const auto& [field, from] : p.fields)
        expected.emplace_back(field,
                              picked.value(0, picked.requireField(QString::fromLatin1(from))).toString().trimmed());
    doubleClick(*bookGrid, bookGrid->model()->index(0, 0));

    if (p.refusal) {
        s.clerk.verifyDone();
        // Told once; the row keeps what was picked, and nothing is written anywhere.
        EXPECT_EQ(s.clerk.shown(), told);
        ASSERT_EQ(source->state(), ui::EditState::Insert);
        for (const auto& [field, value] : expected)
            EXPECT_EQ(source->value(QString::fromLatin1(field)).toString().trimmed(), value) << field;
        EXPECT_EQ(changedTables(everyBefore, everyTable(s.folder())), QStringList{});
        // The pick is over: the book is gone and the window behind it is in front with the keyboard on the field the
        // refusal points at, so what the clerk types next goes there and never into the book.
        EXPECT_FALSE(book->isVisible()) << "the book stayed after its pick was refused";
        expectKeyboardOn(w, *grid, p);
        if (finish == Finish::TakenBack) {
            pressOn(Qt::Key_Escape);
            EXPECT_FALSE(source->editing());
            EXPECT_EQ(changedTables(everyBefore, everyTable(s.folder())), QStringList{})
                << "a row taken back was written";
            return;
        }
        if (finish == Finish::ClosedThenCorrected) {
            // Closed by its close button, the window tells the refusal again and stays, the keyboard on the field.
            s.clerk.clearShown();
            expectTold();
            closeByTitleBar(w);
            s.clerk.verifyDone();
            EXPECT_EQ(s.clerk.shown(), told);
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(book->isVisible());
            expectKeyboardOn(w, *grid, p);
        }
        typeOn(QString::fromUtf8(p.correction));
        if (p.typedIn)
            clickButton(Session::buttonAt(w, QStringLiteral("DBNavigator1/Post")));
        else
            pressOn(Qt::Key_Return);
        expected.emplace_back(p.refusedField, QString::fromUtf8(p.stored));
    } else {
        EXPECT_EQ(s.clerk.shown(), QStringList{});
        EXPECT_FALSE(book->isVisible()) << "the book stayed after its pick";
    }
    EXPECT_FALSE(source->editing());
    EXPECT_EQ(changedTables(everyBefore, everyTable(s.folder())), QStringList{tablePath});
    std::map<qint64, QByteArray> after = liveRecords(folder, table);
    ASSERT_EQ(after.size(), before.size() + 1) << "the new row was not stored once";
    const qint64 added = after.rbegin()->first;
    for (const auto& [field, value] : expected)
        EXPECT_EQ(storedText(folder, table, added, field), value.toStdString()) << field;
    after.erase(added);
    EXPECT_TRUE(after == before) << "the pick went into another record too";
}

TEST(PicksForANewRow, TheValueGoesIntoTheNewRowAndNoOtherRecord)
{
    for (const PickForNewRow& p : kPicksForNewRows)
        for (Finish finish : {Finish::Stored, Finish::Corrected, Finish::ClosedThenCorrected, Finish::TakenBack}) {
            if ((finish == Finish::Stored) != (p.refusal == nullptr))
                continue;
            SCOPED_TRACE(p.what);
            SCOPED_TRACE(finish == Finish::Stored                ? "stored by the pick"
                         : finish == Finish::Corrected           ? "corrected, Enter"
                         : finish == Finish::ClosedThenCorrected ? "the close button, then corrected, Enter"
                                                                 : "Esc");
            Session s(QStringLiteral("DEMO"));
            s.clerk.setBoxesTakeFocus(true); // the refusal's box takes the keyboard, as on the screen
            s.workIn(p.path, QString::fromLatin1(p.window), [&](ui::Window& w) { pickForNewRow(s, p, finish, w); });
            s.clerk.verifyDone();
        }
}

} // namespace pickbooks

// Typing into a data-aware grid as a user does, over a table of three records in file order and in a sorted
// order, with and without a check before posting: an insert or an edit committed by Enter, Tab, the navigator's
// post or a click on another row writes exactly the row typed into, Esc writes nothing, a refusal is shown once
// and keeps what was typed; every other record stays as it was, byte for byte. A value the field refuses writes
// nothing whichever way the row is left, the window included, and stays in its cell, the focus back in it; a new
// row nobody typed into is dropped when it is left; moving down past the last row appends a row below it. Tab and
// Shift+Tab at the ends of the list never carry the keys typed next into another record, and a new row a button
// begins takes them. After a refusal on Tab the keys go to the refused cell; Enter stores the row wherever the cursor
// stands; a double-click picks only a stored record. A new row dropped when the user goes to another row leaves the
// keys to the cell gone to; keys typed where no typing is taken change nothing.
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/table_cursor.h"
#include "ui/window.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace gridtyping {

using dbf::types::text;

class Twnd_books : public ui::Window {
public:
    explicit Twnd_books(ui::Workstation& ws) : Window(ws, "wnd_books", "Книги")
    {
        auto* layout = new QVBoxLayout(this);
        DataSource1 = new ui::DataSource(this);
        storeEditsOnLeaving(*DataSource1); // as the books whose hiding posts a pending edit
        DBGrid1 = make<ui::Grid>("DBGrid1");
        DBNavigator1 = make<ui::Navigator>("DBNavigator1");
        Button1 = make<QPushButton>("Button1", QStringLiteral("Новый"));
        Button2 = make<QPushButton>("Button2", QStringLiteral("Выход"));
        layout->addWidget(DBGrid1);
        layout->addWidget(DBNavigator1);
        layout->addWidget(Button1);
        layout->addWidget(Button2);
        DBGrid1->setDataSource(DataSource1);
        DBNavigator1->setDataSource(DataSource1);
        on(Button1, &QPushButton::clicked, [this] { DataSource1->insert(); });
        on(Button2, &QPushButton::clicked, [this] { hide(); });
    }

    // Refuses to store a rate that is neither empty nor a number, as the rate books do.
    void checkRates()
    {
        ui::DataEvents events;
        events.beforePost = [this] {
            const QString rate = DataSource1->value("RATE").toString().trimmed();
            if (!rate.isEmpty() && !text::parseNumber(rate)) {
                dialogs().message(QStringLiteral("Курс '%1' не является числом").arg(rate), ui::MessageKind::Warning);
                throw ui::Abort();
            }
        };
        DataSource1->setEvents(events);
    }

    ui::DataSource* DataSource1;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;
    QPushButton* Button1;
    QPushButton* Button2;
};

struct Book {
    const char* key;
    const char* name;
    const char* rate;
};
// By name the order is 2, 1, 3.
const Book kBooks[] = {{"1", "Бета", "10,5"}, {"2", "Альфа", "20"}, {"3", "Гамма", "30"}};
enum BookColumn { KeyColumn, NameColumn, RateColumn };

enum class Order { File, Sorted };
enum class Check { None, Passes, Refuses };
enum class Rate { Text, Number }; // a number field refuses what is no number as it is typed
enum class Commit { Enter, Tab, NavigatorPost, ClickOtherRow, Esc };

const char* const kOrderNames[] = {"file order", "sorted"};
const char* const kCheckNames[] = {"no check", "check passes", "check refuses"};
const char* const kCommitNames[] = {"Enter", "Tab", "navigator's post", "click on another row", "Esc"};

// One way the user types into a row: into its rate alone, or into its name, Tab, and its rate.
struct Typing {
    Order order;
    Check check;
    int row; // the row of the grid the user stands on
    bool twoCells;
    Commit commit;
};

QString describe(const Typing& t)
{
    return QStringLiteral("%1, %2, row %3, %4, %5")
        .arg(QLatin1String(kOrderNames[int(t.order)]), QLatin1String(kCheckNames[int(t.check)]))
        .arg(t.row)
        .arg(t.twoCells ? QStringLiteral("two cells") : QStringLiteral("one cell"),
             QLatin1String(kCommitNames[int(t.commit)]));
}

// Every combination the user may meet.
std::vector<Typing> everyTyping()
{
    std::vector<Typing> all;
    for (Order order : {Order::File, Order::Sorted})
        for (Check check : {Check::None, Check::Passes, Check::Refuses})
            for (int row : {0, 1, 2})
                for (bool two : {false, true})
                    for (Commit commit :
                         {Commit::Enter, Commit::Tab, Commit::NavigatorPost, Commit::ClickOtherRow, Commit::Esc})
                        all.push_back({order, check, row, two, commit});
    return all;
}

const QString kTypedName = QStringLiteral("Дельта");
const QString kGoodRate = QStringLiteral("95,1234");
const QString kBadRate = QStringLiteral("abc");

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

struct GridTyping : ::testing::Test {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Twnd_books* wnd = nullptr;
    std::optional<dbf::Table> table;
    std::optional<sql::Query> query;

    void SetUp() override
    {
        ws.create(wnd);
        wnd->resize(600, 400);
        wnd->show();
        QApplication::setActiveWindow(wnd); // keys and focus go to the active window only
    }
    void TearDown() override { closeBooks(); }

    void closeBooks()
    {
        wnd->DataSource1->close();
        query.reset();
        table.reset();
    }

    // The three books anew, listed as `order` lists them, in a window on view.
    void openBooks(Order order, Check check, Rate rate = Rate::Text)
    {
        closeBooks();
        if (!wnd->isVisible()) {
            wnd->show();
            QApplication::setActiveWindow(wnd);
        }
        QFile::remove(home.file("books.dbf"));
        dbf::Table::create(home.path(), "books",
                           {text("KEY", 4), text("NAME", 20),
                            rate == Rate::Text ? text("RATE", 10) : dbf::types::numeric("RATE", 10, 4)});
        table.emplace(dbf::Table::open(home.path(), "books"));
        for (const Book& b : kBooks) {
            table->append();
            table->field("KEY").set(b.key);
            table->field("NAME").set(b.name);
            if (rate == Rate::Text)
                table->field("RATE").set(b.rate);
            else
                table->field("RATE").set(*text::parseNumber(QString::fromUtf8(b.rate)));
            table->post();
        }
        table->first();
        wnd->DataSource1->setEvents({});
        if (check != Check::None)
            wnd->checkRates();
        if (order == Order::File) {
            wnd->DataSource1->open(std::make_unique<ui::TableCursor>(*table));
        } else {
            query.emplace(home.path(), "select * from books order by name");
            wnd->DataSource1->open(std::make_unique<ui::QueryCursor>(*query));
        }
        dialogs.clearShown();
    }

    // Every record of the file as stored, deletion mark included.
    QList<QByteArray> records() const
    {
        const dbf::Scan scan(home.path(), "books");
        QFile file(home.file("books.dbf"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QList<QByteArray> out;
        for (qint64 i = 0; i < scan.recordCount(); ++i)
            out << bytes.mid(scan.layout().headerSize() + i * scan.layout().recordSize(), scan.layout().recordSize());
        return out;
    }
    QString stored(int recNo, const char* field) const
    {
        dbf::Table other = dbf::Table::open(home.path(), "books");
        other.go(recNo);
        return other.field(field).asString().trimmed();
    }

    ui::Grid& grid() const { return *wnd->DBGrid1; }
    QString cell(int row, int column) const { return grid().model()->index(row, column).data().toString(); }
    QPoint centre(int row, int column) const { return grid().visualRect(grid().model()->index(row, column)).center(); }
    void click(int row, int column)
    {
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, centre(row, column));
        settle();
    }
    // The first key opens the cell's editor, the rest go to it; the editor stays open.
    void typeIntoCell(int row, int column, const QString& text)
    {
        click(row, column);
        testsupport::typeText(&grid(), text.left(1));
        ASSERT_NE(grid().openEditor(), nullptr) << "no editor opened on row " << row;
        testsupport::typeText(grid().openEditor(), text.mid(1));
    }
    // Keys typed where the focus stands, as the user types on: the first key into a cell opens its editor.
    void typeOn(const QString& text)
    {
        for (QChar ch : text)
            testsupport::typeText(QApplication::focusWidget(), QString(ch));
        settle();
    }
    void press(ui::Navigator::Button button)
    {
        QTest::mouseClick(wnd->DBNavigator1->button(button), Qt::LeftButton);
        settle();
    }
    void key(Qt::Key k)
    {
        QWidget* editor = grid().openEditor();
        QTest::keyClick(editor ? editor : &grid(), k);
        settle();
    }

    // Types as `t` says into the row the user stands on and commits; returns the key of the row a click or Tab
    // goes to (empty for other commits, and for Tab out of the last row, where the cursor stays).
    QString typeAndCommit(const Typing& t, const QString& rate)
    {
        const int rows = grid().model()->rowCount();
        if (t.twoCells) {
            typeIntoCell(t.row, NameColumn, kTypedName);
            key(Qt::Key_Tab);
            EXPECT_EQ(grid().currentIndex().column(), int(RateColumn));
            if (QWidget* editor = grid().openEditor())
                testsupport::typeText(editor, rate);
            else
                ADD_FAILURE() << "Tab opened no editor on the rate";
        } else {
            typeIntoCell(t.row, RateColumn, rate);
        }
        const int other = (t.row + 1) % rows;
        const QString otherKey = cell(other, KeyColumn);
        switch (t.commit) {
        case Commit::Enter:
            key(Qt::Key_Return);
            break;
        case Commit::Tab: {
            const QList<QByteArray> held = records();
            key(Qt::Key_Tab); // out of the row's last cell, onto the next row
            if (t.row == rows - 1) {
                // From the last row the cursor stays in its cell, the row in edit; the post writes it.
                EXPECT_EQ(grid().currentIndex(), grid().model()->index(t.row, RateColumn));
                EXPECT_TRUE(wnd->DataSource1->editing());
                EXPECT_EQ(records(), held);
                press(ui::Navigator::Post);
            }
            break;
        }
        case Commit::NavigatorPost:
            press(ui::Navigator::Post);
            break;
        case Commit::ClickOtherRow:
            click(other, KeyColumn);
            break;
        case Commit::Esc:
            key(Qt::Key_Escape);
            break;
        }
        const bool goesOn = t.commit == Commit::ClickOtherRow || (t.commit == Commit::Tab && t.row < rows - 1);
        return goesOn ? otherKey : QString();
    }

    // After a written row: a click or Tab stands on the row gone to, the other commits on the row written; the
    // grid's current row is the source's.
    void expectStandingOn(const QString& goneTo, const QString& rate, const QString& name)
    {
        ui::DataSource& s = *wnd->DataSource1;
        EXPECT_EQ(grid().currentIndex().row(), s.currentRow());
        if (goneTo.isEmpty()) {
            EXPECT_EQ(s.value("RATE").toString().trimmed(), rate);
            EXPECT_EQ(s.value("NAME").toString().trimmed(), name);
            EXPECT_EQ(cell(s.currentRow(), RateColumn), rate);
        } else {
            EXPECT_EQ(s.value("KEY").toString().trimmed(), goneTo);
        }
    }

    // A refusal: shown once, the row stays in edit holding what was typed, and Esc then leaves the file as it was.
    void expectRefused(const Typing& t, const QList<QByteArray>& before)
    {
        ui::DataSource& s = *wnd->DataSource1;
        EXPECT_EQ(dialogs.shown().join(u'|'), QStringLiteral("Курс 'abc' не является числом"));
        EXPECT_TRUE(s.editing());
        EXPECT_EQ(s.value("RATE").toString().trimmed(), kBadRate);
        if (t.twoCells) {
            EXPECT_EQ(s.value("NAME").toString().trimmed(), kTypedName);
        }
        EXPECT_EQ(grid().currentIndex().row(), s.currentRow());
        EXPECT_EQ(cell(s.currentRow(), RateColumn), kBadRate);
        EXPECT_EQ(records(), before);
        key(Qt::Key_Escape);
        EXPECT_FALSE(s.editing());
        EXPECT_EQ(grid().model()->rowCount(), 3);
        EXPECT_EQ(records(), before);
    }
};

TEST_F(GridTyping, AnInsertedRowIsWrittenOnceHoldingWhatWasTyped)
{
    for (const Typing& t : everyTyping()) {
        SCOPED_TRACE(describe(t).toStdString());
        openBooks(t.order, t.check);
        const QList<QByteArray> before = records();
        click(t.row, KeyColumn);
        const QString currentKey = cell(t.row, KeyColumn);
        press(ui::Navigator::Insert);
        // The new row is a row of its own where the user stood; the record there stays in view below it.
        ASSERT_EQ(grid().model()->rowCount(), 4);
        EXPECT_EQ(grid().currentIndex().row(), t.row);
        EXPECT_EQ(cell(t.row, KeyColumn), "");
        EXPECT_EQ(cell(t.row + 1, KeyColumn), currentKey);

        const QString rate = t.check == Check::Refuses ? kBadRate : kGoodRate;
        const QString goneTo = typeAndCommit(t, rate);
        if (t.commit == Commit::Esc) {
            EXPECT_FALSE(wnd->DataSource1->editing());
            EXPECT_EQ(grid().model()->rowCount(), 3);
            EXPECT_EQ(records(), before);
            EXPECT_EQ(dialogs.shown().join(u'|'), QString());
            continue;
        }
        if (t.check == Check::Refuses) {
            expectRefused(t, before);
            continue;
        }
        const QList<QByteArray> after = records();
        ASSERT_EQ(after.size(), 4);
        EXPECT_EQ(after.mid(0, 3), before);
        EXPECT_EQ(stored(4, "KEY"), "");
        EXPECT_EQ(stored(4, "NAME"), t.twoCells ? kTypedName : QString());
        EXPECT_EQ(stored(4, "RATE"), rate);
        EXPECT_EQ(grid().model()->rowCount(), 4);
        EXPECT_FALSE(wnd->DataSource1->editing());
        expectStandingOn(goneTo, rate, t.twoCells ? kTypedName : QString());
        EXPECT_EQ(dialogs.shown().join(u'|'), QString());
    }
}

TEST_F(GridTyping, AnEditedRowIsWrittenAndNoOtherRecordChanges)
{
    for (const Typing& t : everyTyping()) {
        SCOPED_TRACE(describe(t).toStdString());
        openBooks(t.order, t.check);
        const QList<QByteArray> before = records();
        click(t.row, KeyColumn);
        const int edited = cell(t.row, KeyColumn).toInt(); // the record number: keys follow the file order
        const QString rate = t.check == Check::Refuses ? kBadRate : kGoodRate;
        const QString goneTo = typeAndCommit(t, rate);
        if (t.commit == Commit::Esc) {
            EXPECT_FALSE(wnd->DataSource1->editing());
            EXPECT_EQ(records(), before);
            EXPECT_EQ(cell(t.row, RateColumn), QString::fromUtf8(kBooks[edited - 1].rate));
            EXPECT_EQ(dialogs.shown().join(u'|'), QString());
            continue;
        }
        if (t.check == Check::Refuses) {
            expectRefused(t, before);
            continue;
        }
        const QList<QByteArray> after = records();
        ASSERT_EQ(after.size(), 3);
        for (int rec = 1; rec <= 3; ++rec) {
            if (rec != edited) {
                EXPECT_EQ(after[rec - 1], before[rec - 1]) << "record " << rec;
            }
        }
        const QString name = t.twoCells ? kTypedName : QString::fromUtf8(kBooks[edited - 1].name);
        EXPECT_EQ(stored(edited, "KEY"), QString::number(edited));
        EXPECT_EQ(stored(edited, "NAME"), name);
        EXPECT_EQ(stored(edited, "RATE"), rate);
        EXPECT_FALSE(wnd->DataSource1->editing());
        expectStandingOn(goneTo, rate, name);
        EXPECT_EQ(dialogs.shown().join(u'|'), QString());
    }
}

// The ways a user leaves the row being edited, or the window with it.
enum class Leave { Enter, Tab, ClickOtherRow, Up, Down, NavigatorPost, NavigatorNext, TitleBar, Exit };
const char* const kLeaveNames[] = {"Enter",          "Tab", "click on another row", "Up", "Down", "navigator's post",
                                   "navigator's next", "the title bar's close", "Выход"};

struct LeavingGrid : GridTyping {
    // The window closed as the window manager's close button does it.
    void closeByTitleBar()
    {
        QCloseEvent close;
        QCoreApplication::sendEvent(wnd->windowHandle(), &close);
        settle();
    }

    // Leaves the row standing on `row`, by the way given (Enter and Tab from the open editor).
    void leave(Leave way, int row)
    {
        switch (way) {
        case Leave::Enter: key(Qt::Key_Return); break;
        case Leave::Tab: key(Qt::Key_Tab); break; // out of the row's last cell
        case Leave::ClickOtherRow: click((row + 1) % 3, KeyColumn); break;
        case Leave::Up: key(Qt::Key_Up); break;
        case Leave::Down: key(Qt::Key_Down); break;
        case Leave::NavigatorPost: press(ui::Navigator::Post); break;
        case Leave::NavigatorNext: press(ui::Navigator::Next); break;
        case Leave::TitleBar: closeByTitleBar(); break;
        case Leave::Exit:
            QTest::mouseClick(wnd->Button2, Qt::LeftButton);
            settle();
            break;
        }
    }
};

// A value the field refuses, left by any way there is: the one message, in one box however the box takes the focus,
// nothing written, the row in edit with the refused text in its cell, marked, and what else was typed; the window
// stays, and so it does when the row is left again. The focus is back in the refused cell, and Esc pressed where it
// stands leaves the file as it was.
TEST_F(LeavingGrid, ARefusedValueWritesNothingAndStaysInItsCell)
{
    dialogs.setBoxesTakeFocus(true);
    const QString refused = QStringLiteral("12abc");
    for (Order order : {Order::File, Order::Sorted})
        for (bool inserting : {true, false})
            for (bool twoCells : {false, true})
                for (int w = 0; w < int(std::size(kLeaveNames)); ++w) {
                    const Leave way = Leave(w);
                    SCOPED_TRACE(QStringLiteral("%1, %2, %3, %4")
                                     .arg(QLatin1String(kOrderNames[int(order)]),
                                          inserting ? QStringLiteral("new row") : QStringLiteral("edited row"),
                                          twoCells ? QStringLiteral("two cells") : QStringLiteral("one cell"),
                                          QLatin1String(kLeaveNames[w]))
                                     .toStdString());
                    openBooks(order, Check::None, Rate::Number);
                    const QList<QByteArray> before = records();
                    click(1, KeyColumn);
                    if (inserting)
                        press(ui::Navigator::Insert);
                    if (twoCells) {
                        typeIntoCell(1, NameColumn, kTypedName);
                        key(Qt::Key_Tab);
                        ASSERT_NE(grid().openEditor(), nullptr);
                        testsupport::typeText(grid().openEditor(), refused);
                    } else {
                        typeIntoCell(1, RateColumn, refused);
                    }
                    dialogs.expectError(QStringLiteral("'12abc' не является числом"));
                    leave(way, 1);
                    dialogs.verifyDone();

                    ui::DataSource& s = *wnd->DataSource1;
                    EXPECT_EQ(dialogs.shown().join(u'|'), QStringLiteral("'12abc' не является числом"));
                    EXPECT_TRUE(wnd->isVisible());
                    ASSERT_TRUE(s.editing());
                    EXPECT_EQ(s.currentRow(), 1);
                    EXPECT_EQ(grid().currentIndex().row(), 1);
                    const QModelIndex cell = grid().model()->index(1, RateColumn);
                    EXPECT_EQ(cell.data().toString(), refused);
                    EXPECT_TRUE(cell.data(ui::GridModel::RefusedRole).toBool()) << "the refused text is not marked";
                    if (twoCells) {
                        EXPECT_EQ(s.value("NAME").toString().trimmed(), kTypedName);
                    }
                    EXPECT_EQ(records(), before);
                    EXPECT_EQ(QApplication::focusWidget(), &grid()) << "the focus is not back in the grid";
                    EXPECT_EQ(grid().currentIndex().column(), int(RateColumn));

                    // Tried again with the editor closed, the refused text still keeps the row and the window.
                    for (Leave again : {Leave::NavigatorPost, Leave::TitleBar}) {
                        dialogs.clearShown();
                        dialogs.expectError(QStringLiteral("'12abc' не является числом"));
                        leave(again, 1);
                        dialogs.verifyDone();
                        EXPECT_TRUE(wnd->isVisible());
                        EXPECT_TRUE(s.editing());
                        EXPECT_EQ(grid().model()->index(1, RateColumn).data().toString(), refused);
                        EXPECT_EQ(records(), before);
                    }

                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // where the focus stands
                    settle();
                    EXPECT_FALSE(s.editing());
                    EXPECT_EQ(grid().model()->rowCount(), 3);
                    EXPECT_FALSE(grid().model()->index(1, RateColumn).data(ui::GridModel::RefusedRole).toBool());
                    EXPECT_EQ(records(), before);
                }
}

// A new row holding only what the window set on insert is dropped when the user leaves it, the window included;
// once typed into, the same ways write it.
TEST_F(LeavingGrid, ANewRowIsWrittenOnlyWhenTypedInto)
{
    const QString starting = QStringLiteral("новая книга");
    for (Order order : {Order::File, Order::Sorted})
        for (bool typed : {false, true})
            for (Leave way : {Leave::ClickOtherRow, Leave::Up, Leave::Down, Leave::NavigatorNext, Leave::TitleBar,
                              Leave::Exit}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QLatin1String(kOrderNames[int(order)]),
                                      typed ? QStringLiteral("typed into") : QStringLiteral("untouched"),
                                      QLatin1String(kLeaveNames[int(way)]))
                                 .toStdString());
                openBooks(order, Check::None);
                ui::DataSource& s = *wnd->DataSource1;
                s.setEvents({.newRecord = [&s, &starting] { s.setValue(QStringLiteral("NAME"), starting); }});
                const QList<QByteArray> before = records();
                click(1, KeyColumn);
                press(ui::Navigator::Insert);
                EXPECT_EQ(cell(1, NameColumn), starting);
                if (typed)
                    typeIntoCell(1, RateColumn, kGoodRate);
                leave(way, 1);

                EXPECT_FALSE(s.editing());
                EXPECT_EQ(dialogs.shown().join(u'|'), QString());
                EXPECT_EQ(wnd->isVisible(), way != Leave::TitleBar && way != Leave::Exit);
                const QList<QByteArray> after = records();
                if (!typed) {
                    EXPECT_EQ(after, before);
                    EXPECT_EQ(grid().model()->rowCount(), 3);
                    continue;
                }
                ASSERT_EQ(after.size(), 4);
                EXPECT_EQ(after.mid(0, 3), before);
                EXPECT_EQ(stored(4, "NAME"), starting);
                EXPECT_EQ(stored(4, "RATE"), kGoodRate);
            }
}

// Down on the last row appends a row below it; Down on that row while nobody typed into it stays there; typed into,
// Down writes it and appends the next; Up drops the untouched one.
TEST_F(LeavingGrid, DownPastTheLastRowAppendsBelowIt)
{
    for (Order order : {Order::File, Order::Sorted}) {
        SCOPED_TRACE(kOrderNames[int(order)]);
        openBooks(order, Check::None);
        grid().setAppendsPastEnd(true);
        ui::DataSource& s = *wnd->DataSource1;
        const QList<QByteArray> before = records();
        const QString lastKey = cell(2, KeyColumn);
        click(2, RateColumn);
        key(Qt::Key_Down);
        ASSERT_EQ(grid().model()->rowCount(), 4);
        EXPECT_EQ(s.state(), ui::EditState::Insert);
        EXPECT_EQ(s.currentRow(), 3);
        EXPECT_EQ(grid().currentIndex().row(), 3);
        EXPECT_EQ(cell(2, KeyColumn), lastKey);
        EXPECT_EQ(cell(3, KeyColumn), "");

        key(Qt::Key_Down);
        EXPECT_EQ(grid().model()->rowCount(), 4);
        EXPECT_EQ(s.currentRow(), 3);

        testsupport::typeText(&grid(), kGoodRate.left(1));
        ASSERT_NE(grid().openEditor(), nullptr);
        testsupport::typeText(grid().openEditor(), kGoodRate.mid(1));
        key(Qt::Key_Down);
        QList<QByteArray> after = records();
        ASSERT_EQ(after.size(), 4);
        EXPECT_EQ(after.mid(0, 3), before);
        EXPECT_EQ(stored(4, "RATE"), kGoodRate);
        EXPECT_EQ(grid().model()->rowCount(), 5);
        EXPECT_EQ(s.state(), ui::EditState::Insert);
        EXPECT_EQ(s.currentRow(), 4);

        key(Qt::Key_Up);
        EXPECT_FALSE(s.editing());
        EXPECT_EQ(grid().model()->rowCount(), 4);
        EXPECT_EQ(grid().currentIndex().row(), s.currentRow());
        EXPECT_EQ(records().size(), 4);
        EXPECT_EQ(dialogs.shown().join(u'|'), QString());
    }
}

// Tab out of a row's last cell goes to the first cell of the next row, Shift+Tab out of its first cell to the last
// cell of the one before; at the ends of the list they never go round to another record: past the last row Tab
// appends a row where the grid appends (on the new row nobody typed into, it goes to its first cell), and otherwise
// both stay. Keys typed next, and Enter, land in the cell gone to, whether Tab left a cell typed into or a cell
// only stood on; every other record stays as it was, byte for byte.
struct Tabbing {
    const char* what;
    bool appends;
    bool appendFirst; // Down past the last row first, onto a new row nobody typed into
    int row, column;  // the cell the user stands on
    bool backwards;
    int landRow, landColumn; // where the keys typed next land; row 3 is a new row
};

const Tabbing kTabbings[] = {
    {"Tab, middle row", false, false, 1, RateColumn, false, 2, KeyColumn},
    {"Tab, last row", false, false, 2, RateColumn, false, 2, RateColumn},
    {"Tab, last row, grid appends", true, false, 2, RateColumn, false, 3, KeyColumn},
    {"Tab, new row at the end", true, true, 3, RateColumn, false, 3, KeyColumn},
    {"Shift+Tab, middle row", false, false, 1, KeyColumn, true, 0, RateColumn},
    {"Shift+Tab, first row", false, false, 0, KeyColumn, true, 0, KeyColumn},
    {"Shift+Tab, first row, grid appends", true, false, 0, KeyColumn, true, 0, KeyColumn},
    {"Shift+Tab, last row, grid appends", true, false, 2, KeyColumn, true, 1, RateColumn},
};

TEST_F(LeavingGrid, TabNeverGoesRoundToAnotherRecord)
{
    const QString first = QStringLiteral("Ж"), next = QStringLiteral("Щ");
    const char* const fields[] = {"KEY", "NAME", "RATE"};
    for (const Tabbing& t : kTabbings)
        for (bool typedFirst : {false, true}) {
            if (t.appendFirst && typedFirst)
                continue; // typed into, the new row is a row as any other: the row appended after it is Tab's
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QLatin1String(t.what),
                                  typedFirst ? QStringLiteral("from a cell typed into") : QStringLiteral("from a cell"))
                             .toStdString());
            openBooks(Order::File, Check::None);
            grid().setAppendsPastEnd(t.appends);
            const QList<QByteArray> before = records();
            click(std::min(t.row, 2), t.column);
            if (t.appendFirst)
                key(Qt::Key_Down);
            ASSERT_EQ(grid().currentIndex(), grid().model()->index(t.row, t.column));
            if (typedFirst) {
                testsupport::typeText(&grid(), first);
                ASSERT_NE(grid().openEditor(), nullptr);
            }
            QWidget* at = QApplication::focusWidget();
            ASSERT_TRUE(at == &grid() || at == grid().openEditor());
            QTest::keyClick(at, t.backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            t.backwards ? Qt::ShiftModifier : Qt::NoModifier);
            settle();
            ASSERT_EQ(grid().currentIndex(), grid().model()->index(t.landRow, t.landColumn));
            typeOn(next);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            settle();

            EXPECT_FALSE(wnd->DataSource1->editing());
            EXPECT_EQ(dialogs.shown().join(u'|'), QString());
            const QList<QByteArray> after = records();
            ASSERT_EQ(after.size(), t.landRow == 3 ? 4 : 3);
            const bool startTyped = typedFirst && !(t.row == t.landRow && t.column == t.landColumn);
            for (int rec = 1; rec <= 3; ++rec) {
                if (rec - 1 != t.landRow && !(startTyped && rec - 1 == t.row)) {
                    EXPECT_EQ(after[rec - 1], before[rec - 1]) << "record " << rec;
                }
            }
            EXPECT_EQ(stored(t.landRow + 1, fields[t.landColumn]), next);
            if (startTyped) {
                EXPECT_EQ(stored(t.row + 1, fields[t.column]), first);
            }
        }
}

// Tab or Shift+Tab out of a cell whose text the field refuses: the refusal is told once and the cursor stays on that
// cell, as after a click, so the key typed next corrects it and never replaces its neighbour; Enter then stores the
// row with the corrected value.
TEST_F(LeavingGrid, KeysTypedAfterARefusalOnTabLandInTheRefusedCell)
{
    for (bool inserting : {false, true})
        for (bool backwards : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(inserting ? QStringLiteral("new row") : QStringLiteral("edited row"),
                                  backwards ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"))
                             .toStdString());
            openBooks(Order::File, Check::None, Rate::Number);
            // The rate between the key and the name, so that Tab either way stays in the row.
            grid().setColumns(ui::fieldColumns({{"KEY", "Код"}, {"RATE", "Курс"}, {"NAME", "Название"}}));
            const QList<QByteArray> before = records();
            click(1, 0);
            if (inserting)
                press(ui::Navigator::Insert);
            typeIntoCell(1, 1, QStringLiteral("12abc"));
            dialogs.expectError(QStringLiteral("'12abc' не является числом"));
            QTest::keyClick(grid().openEditor(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            settle();
            dialogs.verifyDone();
            EXPECT_EQ(dialogs.shown().join(u'|'), QStringLiteral("'12abc' не является числом"));
            EXPECT_EQ(grid().currentIndex(), grid().model()->index(1, 1)) << "the cursor left the refused cell";
            typeOn(QStringLiteral("7"));
            ASSERT_NE(grid().openEditor(), nullptr);
            QTest::keyClick(grid().openEditor(), Qt::Key_Return);
            settle();

            EXPECT_FALSE(wnd->DataSource1->editing());
            const QList<QByteArray> after = records();
            const int rec = inserting ? 4 : 2;
            ASSERT_EQ(after.size(), inserting ? 4 : 3);
            EXPECT_EQ(after[0], before[0]);
            EXPECT_EQ(after[2], before[2]);
            EXPECT_EQ(stored(rec, "RATE").toDouble(), 7.0);
            EXPECT_EQ(stored(rec, "NAME"), inserting ? QString() : QString::fromUtf8(kBooks[1].name));
            EXPECT_EQ(stored(rec, "KEY"), inserting ? QString() : QString::fromUtf8(kBooks[1].key));
        }
}

// Enter stores the row in edit wherever the cursor stands, also in a cell with no editor open: after a click on
// another cell of the row, and after Tab out of the last cell of the last row, where the cursor stays.
TEST_F(LeavingGrid, EnterInACellWithNoEditorStoresTheRow)
{
    for (bool tabAtTheEnd : {false, true}) {
        SCOPED_TRACE(tabAtTheEnd ? "Tab at the end of the last row" : "a click on another cell of the row");
        openBooks(Order::File, Check::None);
        const QList<QByteArray> before = records();
        const int row = tabAtTheEnd ? 2 : 1;
        typeIntoCell(row, RateColumn, kGoodRate);
        if (tabAtTheEnd)
            key(Qt::Key_Tab);
        else
            click(row, KeyColumn);
        ASSERT_EQ(grid().openEditor(), nullptr);
        ASSERT_TRUE(wnd->DataSource1->editing());
        ASSERT_EQ(records(), before);
        QTest::keyClick(&grid(), Qt::Key_Return);
        settle();
        EXPECT_FALSE(wnd->DataSource1->editing());
        const QList<QByteArray> after = records();
        ASSERT_EQ(after.size(), 3);
        for (int rec = 1; rec <= 3; ++rec) {
            if (rec != row + 1) {
                EXPECT_EQ(after[rec - 1], before[rec - 1]) << "record " << rec;
            }
        }
        EXPECT_EQ(stored(row + 1, "RATE"), kGoodRate);
        EXPECT_EQ(dialogs.shown().join(u'|'), QString());
    }
}

// A double-click is a pick of the row it was made on, told only once that row is a stored record: a new row nobody
// typed into is dropped and no pick is told (its neighbour is not picked in its place); a row typed into is stored
// first and picked; a value refused is told once, the row stays in edit and nothing is picked. A double-click on a
// stored row beside an untouched new row picks the record clicked, wherever dropping the new row moved it.
struct Picking {
    const char* what;
    bool inserting;
    const char* typedRate; // typed into the row's rate before the double-click; null: nothing typed
    const char* picked;    // the key of the record picked; null: no pick
    int row = 1;           // the row double-clicked (the new row stands at row 1)
};

const Picking kPickings[] = {
    {"untouched new row", true, nullptr, nullptr},
    {"new row typed into", true, "95,1234", ""},
    {"edited row", false, "95,1234", "2"},
    {"stored row", false, nullptr, "2"},
    {"refused value in a new row", true, "12abc", nullptr},
    {"refused value in an edited row", false, "12abc", nullptr},
    {"the row below an untouched new row", true, nullptr, "2", 2},
};

TEST_F(LeavingGrid, ADoubleClickPicksOnlyAStoredRecord)
{
    for (const Picking& p : kPickings) {
        SCOPED_TRACE(p.what);
        openBooks(Order::File, Check::None, Rate::Number);
        ui::DataSource& s = *wnd->DataSource1;
        QStringList picks;
        const QMetaObject::Connection heard = QObject::connect(&grid(), &QAbstractItemView::doubleClicked, wnd,
                                                               [&] { picks << s.value("KEY").toString().trimmed(); });
        const QList<QByteArray> before = records();
        click(1, KeyColumn);
        if (p.inserting)
            press(ui::Navigator::Insert);
        if (p.typedRate)
            typeIntoCell(1, RateColumn, QString::fromLatin1(p.typedRate));
        const bool refused = p.typedRate && !p.picked;
        if (refused)
            dialogs.expectError(QStringLiteral("'12abc' не является числом"));
        const QPoint at = centre(p.row, KeyColumn);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, at);
        settle();
        dialogs.verifyDone();
        QObject::disconnect(heard);

        EXPECT_EQ(picks, p.picked ? QStringList{QString::fromLatin1(p.picked)} : QStringList{});
        EXPECT_EQ(s.editing(), refused);
        const QList<QByteArray> after = records();
        if (p.picked && p.inserting && p.typedRate) {
            ASSERT_EQ(after.size(), 4);
            EXPECT_EQ(after.mid(0, 3), before);
            EXPECT_EQ(stored(4, "RATE"), p.typedRate);
        } else if (p.picked && p.typedRate) {
            EXPECT_EQ(stored(2, "RATE"), p.typedRate);
        } else {
            EXPECT_EQ(after, before);
        }
        if (refused) {
            EXPECT_EQ(dialogs.shown().join(u'|'), QStringLiteral("'12abc' не является числом"));
            EXPECT_EQ(grid().currentIndex(), grid().model()->index(1, RateColumn));
            key(Qt::Key_Escape);
        } else {
            EXPECT_EQ(dialogs.shown().join(u'|'), QString());
        }
    }
}

// A new row begun by a button ("Новый", the navigator's "+") takes the focus on its first editable cell, wherever
// the focus stood: what is typed at once lands in it.
TEST_F(LeavingGrid, KeysTypedAtOnceAfterANewRowLandInIt)
{
    for (bool navigator : {false, true}) {
        SCOPED_TRACE(navigator ? "navigator's insert" : "\"Новый\"");
        openBooks(Order::File, Check::None);
        const QList<QByteArray> before = records();
        click(1, RateColumn);
        if (navigator)
            press(ui::Navigator::Insert);
        else
            QTest::mouseClick(wnd->Button1, Qt::LeftButton);
        settle();
        ASSERT_EQ(wnd->DataSource1->state(), ui::EditState::Insert);
        EXPECT_EQ(grid().currentIndex(), grid().model()->index(1, KeyColumn));
        typeOn(QStringLiteral("К7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        const QList<QByteArray> after = records();
        ASSERT_EQ(after.size(), 4);
        EXPECT_EQ(after.mid(0, 3), before);
        EXPECT_EQ(stored(4, "KEY"), QStringLiteral("К7"));
        EXPECT_EQ(dialogs.shown().join(u'|'), QString());
    }
}

// A new row nobody typed into, begun by "Новый" or the navigator's "+", is dropped when the user goes to another row:
// by a click on any cell of a row above or below it, by Up or Down, or from a new row Down appended below the last.
// The cursor then stands on the cell gone to, in the row the record has once the new row is gone, in the column
// clicked (or stood in): it is the cell drawn as chosen, and the key typed next, with Enter, goes into that field of
// that record. No other field or record changes.
// How the user goes to the other row; a moving click is one during which the mouse moved a little.
enum class GoTo { Click, MovingClick, DoubleClick, Up, Down };

struct DropLeaving {
    const char* what;
    bool appended;     // the new row appended by Down on the last row, else inserted where row 1 stood
    GoTo way;
    int row, column;   // the cell clicked; for Up and Down the cell of the new row stood in first
    int landRow;       // the row the keys land in, once the new row is gone (the rows as before it began)
};

const DropLeaving kDropLeavings[] = {
    {"a click on a row above", false, GoTo::Click, 0, NameColumn, 0},
    {"a click on the row below", false, GoTo::Click, 2, RateColumn, 1},
    {"a click on the last row", false, GoTo::Click, 3, NameColumn, 2},
    {"a moving click on the row below", false, GoTo::MovingClick, 2, NameColumn, 1},
    {"a double click on the row below", false, GoTo::DoubleClick, 2, RateColumn, 1},
    {"Up", false, GoTo::Up, 1, NameColumn, 0},
    {"Down", false, GoTo::Down, 1, RateColumn, 1},
    {"a click above a row appended", true, GoTo::Click, 1, NameColumn, 1},
    {"Up from a row appended", true, GoTo::Up, 3, RateColumn, 2},
};

std::pair<int, int> cellOf(const QModelIndex& index)
{
    return {index.row(), index.column()};
}

TEST_F(LeavingGrid, KeysTypedAfterANewRowIsDroppedLandInTheCellGoneTo)
{
    const char* const fields[] = {"KEY", "NAME", "RATE"};
    const QString typed = QStringLiteral("Ш");
    for (const DropLeaving& d : kDropLeavings)
        for (Order order : {Order::File, Order::Sorted})
            for (bool navigator : {false, true}) {
                if (d.appended && !navigator)
                    continue; // Down begins the appended row, not a button
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QLatin1String(d.what), QLatin1String(kOrderNames[int(order)]),
                                      navigator ? QStringLiteral("navigator's insert") : QStringLiteral("\"Новый\""))
                                 .toStdString());
                openBooks(order, Check::None);
                grid().setAppendsPastEnd(d.appended);
                ui::DataSource& s = *wnd->DataSource1;
                const QList<QByteArray> before = records();
                const int landed = cell(d.landRow, KeyColumn).toInt(); // keys follow the file order
                if (d.appended) {
                    click(2, KeyColumn);
                    key(Qt::Key_Down);
                } else {
                    click(1, KeyColumn);
                    if (navigator)
                        press(ui::Navigator::Insert);
                    else
                        QTest::mouseClick(wnd->Button1, Qt::LeftButton);
                    settle();
                }
                ASSERT_EQ(s.state(), ui::EditState::Insert);
                ASSERT_EQ(grid().model()->rowCount(), 4);
                const QPoint at = centre(d.row, d.column);
                switch (d.way) {
                case GoTo::MovingClick:
                    QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseMove(grid().viewport(), at + QPoint(2, 1));
                    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, at + QPoint(2, 1));
                    settle();
                    break;
                case GoTo::DoubleClick:
                    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, at);
                    settle();
                    break;
                case GoTo::Click:
                case GoTo::Up:
                case GoTo::Down:
                    click(d.row, d.column);
                    if (d.way != GoTo::Click)
                        key(d.way == GoTo::Up ? Qt::Key_Up : Qt::Key_Down);
                    break;
                }
                ASSERT_FALSE(s.editing()) << "the new row was kept";
                ASSERT_EQ(grid().model()->rowCount(), 3);

                const std::pair goneTo(d.landRow, d.column);
                EXPECT_EQ(s.currentRow(), d.landRow);
                EXPECT_EQ(cellOf(grid().currentIndex()), goneTo);
                const QModelIndexList chosen = grid().selectionModel()->selectedIndexes();
                ASSERT_EQ(chosen.size(), 1);
                EXPECT_EQ(cellOf(chosen[0]), goneTo) << "another cell is drawn as chosen";
                typeOn(typed);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                settle();

                EXPECT_FALSE(s.editing());
                EXPECT_EQ(dialogs.shown().join(u'|'), QString());
                const QList<QByteArray> after = records();
                ASSERT_EQ(after.size(), 3);
                for (int rec = 1; rec <= 3; ++rec) {
                    if (rec != landed) {
                        EXPECT_EQ(after[rec - 1], before[rec - 1]) << "record " << rec;
                    }
                }
                const Book& book = kBooks[landed - 1];
                const char* const kept[] = {book.key, book.name, book.rate};
                for (int f = KeyColumn; f <= RateColumn; ++f)
                    EXPECT_EQ(stored(landed, fields[f]), f == d.column ? typed : QString::fromUtf8(kept[f]))
                        << fields[f];
            }
}

// Keys typed into a grid that takes no typing, or into a column that takes none, change nothing: no editor opens,
// nothing is written, and the cursor stays on the cell the user clicked; it never jumps to a row whose value begins
// with what was typed.
struct UntypableCell {
    const char* what;
    std::function<void(Twnd_books&)> make;
    int column;
    const char* typed;
};

const UntypableCell kUntypableCells[] = {
    {"grid read-only, a key column", [](Twnd_books& w) { w.DBGrid1->setReadOnly(true); }, KeyColumn, "2abc"},
    {"grid read-only, a name column", [](Twnd_books& w) { w.DBGrid1->setReadOnly(true); }, NameColumn, "Гамма"},
    {"source read-only", [](Twnd_books& w) { w.DataSource1->setReadOnly(true); }, NameColumn, "Гам"},
    {"a calculated column",
     [](Twnd_books& w) {
         QList<ui::Column> columns = ui::fieldColumns({{"KEY", "Код"}, {"NAME", "Название"}});
         columns << ui::Column::calculated(QStringLiteral("Курс"), [](const ui::RowValues& r) {
             return QVariant(QStringLiteral("к") + r[QStringLiteral("KEY")].toString().trimmed());
         });
         w.DBGrid1->setColumns(columns);
     },
     RateColumn,
     "к3"},
};

TEST_F(LeavingGrid, KeysTypedWhereNoTypingIsTakenChangeNothing)
{
    for (const UntypableCell& u : kUntypableCells) {
        SCOPED_TRACE(u.what);
        openBooks(Order::File, Check::None);
        u.make(*wnd);
        const QList<QByteArray> before = records();
        click(0, u.column);
        const QModelIndex clicked = grid().model()->index(0, u.column);
        ASSERT_EQ(grid().currentIndex(), clicked);
        typeOn(QString::fromUtf8(u.typed));

        EXPECT_EQ(grid().openEditor(), nullptr);
        EXPECT_FALSE(wnd->DataSource1->editing());
        EXPECT_EQ(cellOf(grid().currentIndex()), cellOf(clicked)) << "the keys moved the cursor";
        EXPECT_EQ(wnd->DataSource1->currentRow(), 0);
        EXPECT_EQ(records(), before);
        EXPECT_EQ(dialogs.shown().join(u'|'), QString());
        grid().setReadOnly(false);
        wnd->DataSource1->setReadOnly(false);
        grid().setColumns({});
    }
}

// A real message box takes the focus from whatever had it. Raised while a cell editor was open, it made the editor
// commit again and raise a second box; closing them left the view with an editor already deleted.
TEST(GridTypingBoxes, ARefusalWhileACellIsTypedIntoIsShownOnce)
{
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    dialogs.setBoxesTakeFocus(true);
    ui::Workstation ws{home.path(), dialogs};
    dbf::Table::create(home.path(), "books", {text("KEY", 4), text("NAME", 20), text("RATE", 10)});
    dbf::Table table = dbf::Table::open(home.path(), "books");
    table.append();
    table.field("KEY").set("1");
    table.post(); // a row below the new one, for Tab to go to
    Twnd_books* wnd = nullptr;
    ws.create(wnd);
    wnd->checkRates();
    wnd->DataSource1->open(std::make_unique<ui::TableCursor>(table));
    wnd->show();
    QApplication::setActiveWindow(wnd);
    ui::Grid& grid = *wnd->DBGrid1;
    for (Commit commit : {Commit::Enter, Commit::Tab, Commit::NavigatorPost}) {
        SCOPED_TRACE(kCommitNames[int(commit)]);
        dialogs.clearShown();
        wnd->DBNavigator1->press(ui::Navigator::Insert);
        grid.setCurrentIndex(grid.model()->index(0, RateColumn));
        grid.setFocus();
        testsupport::typeText(&grid, "a");
        ASSERT_NE(grid.openEditor(), nullptr);
        grid.openEditor()->setFocus();
        testsupport::typeText(grid.openEditor(), "bc");
        if (commit == Commit::NavigatorPost)
            QTest::mouseClick(wnd->DBNavigator1->button(ui::Navigator::Post), Qt::LeftButton);
        else
            QTest::keyClick(grid.openEditor(), commit == Commit::Enter ? Qt::Key_Return : Qt::Key_Tab);
        settle();
        EXPECT_EQ(dialogs.shown().join(u'|'), QStringLiteral("Курс 'abc' не является числом"));
        EXPECT_TRUE(wnd->DataSource1->editing());
        EXPECT_EQ(wnd->DataSource1->value("RATE").toString().trimmed(), "abc");
        wnd->DBNavigator1->press(ui::Navigator::Cancel);
        settle();
    }
    EXPECT_EQ(dbf::Table::open(home.path(), "books").recordCount(), 1);
    wnd->DataSource1->close();
}

} // namespace gridtyping

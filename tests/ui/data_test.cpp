// Data-aware widgets over a real table: the grid and the cursor follow each other, bound widgets edit and
// post into the file or cancel, calculated and lookup columns show their values, query results show and run
// again, and a large table or live query opens without its rows being read.
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/filter.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/stored_step.h"
#include "ui/table_cursor.h"
#include "ui/window.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <set>

namespace {

using dbf::types::date;
using dbf::types::floating;
using dbf::types::logical;
using dbf::types::smallInt;
using dbf::types::text;

class Twnd_pay : public ui::Window {
public:
    explicit Twnd_pay(ui::Workstation& ws) : Window(ws, "wnd_pay", "Заявки")
    {
        auto* layout = new QVBoxLayout(this);
        DataSource1 = new ui::DataSource(this);
        DBNavigator1 = make<ui::Navigator>("DBNavigator1");
        DBGrid1 = make<ui::Grid>("DBGrid1");
        DBEdit1 = make<QLineEdit>("DBEdit1");
        DBEdit2 = make<QLineEdit>("DBEdit2");
        DBCheckBox1 = make<QCheckBox>("DBCheckBox1", "Срочно");
        DBComboBox1 = make<QComboBox>("DBComboBox1");
        DBComboBox1->addItems({"RUR", "USD", "EUR"});
        dtp1 = make<QDateEdit>("dtp1");
        rg1 = make<ui::RadioGroup>("rg1", "Вид", QStringList{"ДОРН", "ЛЮМА"});
        rg1->setValues({"0", "1"});
        for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, DBGrid1, DBEdit1, DBEdit2, DBCheckBox1,
                                                         DBComboBox1, dtp1, rg1})
            layout->addWidget(w);
        DBNavigator1->setDataSource(DataSource1);
        DBGrid1->setDataSource(DataSource1);
        ui::bind(DBEdit1, *DataSource1, "NMPOL");
        ui::bind(DBEdit2, *DataSource1, "SUMZ");
        ui::bind(DBCheckBox1, *DataSource1, "SROCH");
        ui::bind(DBComboBox1, *DataSource1, "VAL");
        ui::bind(dtp1, *DataSource1, "D1");
        ui::bind(rg1, *DataSource1, "TYPE");
    }

    ui::DataSource* DataSource1;
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QLineEdit* DBEdit1;
    QLineEdit* DBEdit2;
    QCheckBox* DBCheckBox1;
    QComboBox* DBComboBox1;
    QDateEdit* dtp1;
    ui::RadioGroup* rg1;
};

struct Row {
    const char* n;
    const char* payee;
    double sum;
};
const Row kRows[] = {{"1/26", "ООО Альфа", 100.5}, {"2/26", "ИП Петров", 2000}, {"3/26", "АО Гамма", 1234567.891}};

struct DataTest : ::testing::Test {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Twnd_pay* wnd = nullptr;
    std::optional<dbf::Table> table;

    void SetUp() override
    {
        dbf::Table::create(home.path(), "pay", {text("N", 10), text("NMPOL", 40), floating("SUMZ"), text("VAL", 3),
                                                logical("SROCH"), date("D1"), smallInt("TYPE")});
        table.emplace(dbf::Table::open(home.path(), "pay"));
        for (const Row& r : kRows) {
            table->append();
            table->field("N").set(r.n);
            table->field("NMPOL").set(r.payee);
            table->field("SUMZ").set(r.sum);
            table->field("VAL").set("RUR");
            table->post();
        }
        table->first();
        ws.create(wnd);
        wnd->DataSource1->open(std::make_unique<ui::TableCursor>(*table));
        wnd->resize(700, 600);
        wnd->show();
    }
    void TearDown() override { wnd->DataSource1->close(); }

    // The stored value as another copy of the program would read it.
    QVariant stored(int recNo, const char* field)
    {
        dbf::Table other = dbf::Table::open(home.path(), "pay");
        other.go(recNo);
        return other.field(field).value();
    }
    QString cell(int row, int column) const
    {
        return wnd->DBGrid1->model()->index(row, column).data().toString();
    }
};

TEST_F(DataTest, GridSelectionMovesTheCursorAndTheCursorMovesTheGrid)
{
    ui::Grid& grid = *wnd->DBGrid1;
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(wnd->DBEdit1->text(), "ООО Альфа");

    grid.setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_EQ(table->recNo(), 3);
    EXPECT_EQ(wnd->DBEdit1->text(), "АО Гамма");

    wnd->DataSource1->prior();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 1);

    // A handler moves the table itself, then tells the source.
    table->first();
    wnd->DataSource1->refresh();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(wnd->DBEdit1->text(), "ООО Альфа");
}

TEST_F(DataTest, TypingAndPostingWritesTheTable)
{
    wnd->DataSource1->moveTo(1);
    QTest::keyClick(wnd->DBEdit1, Qt::Key_End);   // a value is shown from its start
    testsupport::typeText(wnd->DBEdit1, " и сын");
    EXPECT_EQ(wnd->DataSource1->state(), ui::EditState::Edit);
    wnd->DBEdit2->selectAll();
    testsupport::typeText(wnd->DBEdit2, "1 234,5");
    EXPECT_FALSE(wnd->DBNavigator1->button(ui::Navigator::Edit)->isEnabled());
    EXPECT_TRUE(wnd->DBNavigator1->button(ui::Navigator::Post)->isEnabled());
    wnd->DBNavigator1->press(ui::Navigator::Post);

    EXPECT_EQ(wnd->DataSource1->state(), ui::EditState::Browse);
    EXPECT_EQ(stored(2, "NMPOL"), "ИП Петров и сын");
    EXPECT_EQ(stored(2, "SUMZ"), 1234.5);
    EXPECT_EQ(cell(1, 1), "ИП Петров и сын");
    EXPECT_EQ(wnd->DBEdit2->text(), "1234,5");
}

TEST_F(DataTest, CancelLeavesTheTableAsItWas)
{
    testsupport::typeText(wnd->DBEdit1, "ЗЗЗ");
    wnd->DBNavigator1->press(ui::Navigator::Cancel);
    EXPECT_EQ(wnd->DataSource1->state(), ui::EditState::Browse);
    EXPECT_EQ(wnd->DBEdit1->text(), "ООО Альфа");
    EXPECT_EQ(stored(1, "NMPOL"), "ООО Альфа");
    EXPECT_EQ(cell(0, 1), "ООО Альфа");
}

TEST_F(DataTest, TableEventsRefusePostAndDelete)
{
    QStringList ran;
    ui::DataEvents events;
    events.beforePost = [&] { ran << "post"; throw ui::Abort(); };
    events.beforeDelete = [&] { ran << "delete"; throw ui::Abort(); };
    wnd->DataSource1->setEvents(events);
    testsupport::typeText(wnd->DBEdit1, "ЗЗЗ");
    wnd->DBNavigator1->press(ui::Navigator::Post);
    EXPECT_EQ(wnd->DataSource1->state(), ui::EditState::Edit); // the refused edit keeps what was typed
    EXPECT_EQ(wnd->DataSource1->value("NMPOL").toString(), "ЗЗЗООО Альфа");
    EXPECT_EQ(stored(1, "NMPOL"), "ООО Альфа");
    wnd->DBNavigator1->press(ui::Navigator::Cancel);

    dialogs.expectAsk(QStringLiteral("Удалить запись?"), ui::Answer::Yes);
    wnd->DBNavigator1->press(ui::Navigator::Delete);
    EXPECT_EQ(wnd->DBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(ran, (QStringList{"post", "delete"}));
}

TEST_F(DataTest, EditingACellOfTheGrid)
{
    QAbstractItemModel& m = *wnd->DBGrid1->model();
    EXPECT_TRUE(m.flags(m.index(1, 2)) & Qt::ItemIsEditable);
    ASSERT_TRUE(m.setData(m.index(1, 2), "2500,25"));
    EXPECT_EQ(wnd->DataSource1->currentRow(), 1);
    EXPECT_EQ(wnd->DBEdit2->text(), "2500,25");
    // Moving to another row posts the edit.
    wnd->DataSource1->first();
    EXPECT_EQ(stored(2, "SUMZ"), 2500.25);

    wnd->DBGrid1->setReadOnly(true);
    EXPECT_FALSE(m.flags(m.index(1, 2)) & Qt::ItemIsEditable);
}

TEST_F(DataTest, DamagedRecordShowsInItsCellOnly)
{
    {
        const dbf::Scan scan(home.path(), "pay");
        const dbf::FieldInfo& sum = scan.layout().field(2);
        QFile file(table->path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(scan.layout().headerSize() + scan.layout().recordSize() + sum.offset);
        file.write(QByteArray(sum.width, 'x'));
    }
    wnd->DataSource1->refresh();
    EXPECT_EQ(cell(1, 2), "#ОШИБКА");
    EXPECT_EQ(cell(1, 1), "ИП Петров");
    EXPECT_EQ(cell(2, 1), "АО Гамма");
    EXPECT_TRUE(testsupport::saveWindowPng(*wnd, home.file("damaged.png")));
}

TEST_F(DataTest, BadNumberIsRefusedAndTheEditStays)
{
    wnd->DBEdit2->selectAll();
    testsupport::typeText(wnd->DBEdit2, "сто");
    dialogs.expectError("Поле \"SUMZ\": 'сто' не является числом");
    wnd->DBNavigator1->press(ui::Navigator::Post);
    dialogs.verifyDone();
    EXPECT_EQ(wnd->DataSource1->state(), ui::EditState::Edit);
    wnd->DBNavigator1->press(ui::Navigator::Cancel);
    EXPECT_EQ(stored(1, "SUMZ"), 100.5);
}

// Esc in a bound edit or in the grid cancels the edit of the row, as the navigator's cancel does; with no edit
// pending it goes on to the window.
TEST_F(DataTest, EscapeCancelsTheEditOfTheRow)
{
    for (QWidget* target : std::initializer_list<QWidget*>{wnd->DBEdit1, wnd->DBGrid1}) {
        SCOPED_TRACE(target->objectName().toStdString());
        testsupport::typeText(wnd->DBEdit1, "ЗЗЗ");
        ASSERT_EQ(wnd->DataSource1->state(), ui::EditState::Edit);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(wnd->DataSource1->state(), ui::EditState::Browse);
        EXPECT_EQ(wnd->DBEdit1->text(), "ООО Альфа");
        EXPECT_EQ(stored(1, "NMPOL"), "ООО Альфа");
    }
    wnd->setCloseOnEscape(true);
    QTest::keyClick(wnd->DBEdit1, Qt::Key_Escape);
    EXPECT_FALSE(wnd->isVisible());
}

// Leaving a window stores a pending edit; one the fields refuse keeps the window open with the edit and what was
// typed, until the user corrects or cancels it.
TEST_F(DataTest, LeavingAWindowStoresItsEditOrStaysWithIt)
{
    wnd->storeEditsOnLeaving(*wnd->DataSource1);
    wnd->DBEdit2->selectAll();
    testsupport::typeText(wnd->DBEdit2, "сто");
    dialogs.expectError("Поле \"SUMZ\": 'сто' не является числом");
    wnd->hide();
    dialogs.verifyDone();
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->DataSource1->state(), ui::EditState::Edit);
    EXPECT_EQ(wnd->DBEdit2->text(), "сто");
    EXPECT_EQ(stored(1, "SUMZ"), 100.5);
    QTest::keyClick(wnd->DBEdit2, Qt::Key_Escape);
    EXPECT_EQ(wnd->DBEdit2->text(), "100,5");

    testsupport::typeText(wnd->DBEdit1, "ООО ");
    wnd->hide();
    EXPECT_FALSE(wnd->isVisible());
    EXPECT_EQ(stored(1, "NMPOL"), "ООО ООО Альфа");
    EXPECT_EQ(dialogs.shown().size(), 1);
}

// A new row given its values by a button: starting values leave it a row nobody typed into, dropped however it is
// left (the navigator's post included, as for a bare "+"); the user's values make it the user's row, stored once
// however it is left.
TEST_F(DataTest, ANewRowIsStoredWhenItsValuesAreTheUsers)
{
    ui::DataSource& source = *wnd->DataSource1;
    wnd->storeEditsOnLeaving(source);
    const auto clickFirstRow = [&] {
        const QModelIndex cell = wnd->DBGrid1->model()->index(0, 1);
        QTest::mouseClick(wnd->DBGrid1->viewport(), Qt::LeftButton, {}, wnd->DBGrid1->visualRect(cell).center());
    };
    const auto addRow = [&](ui::NewValues whose) {
        source.append([&] { source.setValue("NMPOL", "ООО Новая"); }, whose);
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the navigator's post", [&] { wnd->DBNavigator1->press(ui::Navigator::Post); }},
        {"a click on another row", clickFirstRow},
        {"the window hidden", [&] { wnd->hide(); }},
        // The next row added the same way, then taken back.
        {"another row added",
         [&] {
             addRow(ui::NewValues::Starting);
             wnd->DBNavigator1->press(ui::Navigator::Cancel);
         }},
    };
    for (const ui::NewValues whose : {ui::NewValues::Starting, ui::NewValues::Users})
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(way);
            const bool users = whose == ui::NewValues::Users;
            SCOPED_TRACE(users ? "the user's values" : "starting values");
            wnd->show();
            const qint64 before = dbf::Table::open(home.path(), "pay").recordCount();
            addRow(whose);
            EXPECT_EQ(source.modified(), users);
            leave();
            EXPECT_FALSE(source.editing());
            const qint64 after = dbf::Table::open(home.path(), "pay").recordCount();
            ASSERT_EQ(after, before + (users ? 1 : 0));
            if (users) {
                EXPECT_EQ(stored(int(after), "NMPOL"), "ООО Новая");
            }
        }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A double-click picks the row it was made on: on a new row nobody typed into it picks nothing (the row is dropped,
// its neighbour is not picked in its place); on a stored row after "+" it picks that row. Nothing is written.
TEST_F(DataTest, ADoubleClickOnAnUntouchedNewRowPicksNothing)
{
    ui::DataSource& source = *wnd->DataSource1;
    QStringList picked;
    int doubleClicks = 0;
    QObject::connect(wnd->DBGrid1, &QAbstractItemView::doubleClicked, wnd, [&] {
        ++doubleClicks;
        if (source.settleOnRecord())
            picked << source.value("NMPOL").toString().trimmed();
    });
    const auto doubleClickRow = [&](int row) {
        const QRect cell = wnd->DBGrid1->visualRect(wnd->DBGrid1->model()->index(row, 1));
        QTest::mouseClick(wnd->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(wnd->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const qint64 records = dbf::Table::open(home.path(), "pay").recordCount();
    source.moveTo(1);
    wnd->DBNavigator1->press(ui::Navigator::Insert);
    ASSERT_EQ(source.state(), ui::EditState::Insert);
    doubleClickRow(source.currentRow());
    EXPECT_EQ(doubleClicks, 0) << "the grid told of a double-click on a row it dropped";
    EXPECT_EQ(picked, QStringList());
    EXPECT_FALSE(source.editing());

    // The first click on row 0 leaves the new row; the double-click then picks row 0.
    wnd->DBNavigator1->press(ui::Navigator::Insert);
    const QRect first = wnd->DBGrid1->visualRect(wnd->DBGrid1->model()->index(0, 1));
    QTest::mouseClick(wnd->DBGrid1->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_FALSE(source.editing());
    doubleClickRow(0);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.front(), stored(1, "NMPOL").toString().trimmed());
    EXPECT_EQ(dbf::Table::open(home.path(), "pay").recordCount(), records);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A value a book picks into a record whose store is refused: an edit the pick began is taken back and the record
// stays as it was; an edit the user had begun stays with what the user typed and what was picked, for the user to
// correct or to take back, and nothing is written either way.
TEST_F(DataTest, ARefusedPickTakesBackOnlyTheEditItBegan)
{
    ui::DataSource& source = *wnd->DataSource1;
    source.setEvents({.beforePost = [this, &source] {
        if (source.value("NMPOL").toString().trimmed() == u"Отказ") {
            dialogs.message(QStringLiteral("Получатель не принят"), ui::MessageKind::Warning);
            throw ui::Abort();
        }
    }});
    source.moveTo(1);
    const qint64 records = dbf::Table::open(home.path(), "pay").recordCount();
    for (bool userEditing : {false, true}) {
        SCOPED_TRACE(userEditing ? "the user's edit" : "a record browsed");
        if (userEditing)
            source.setValue("N", QStringLiteral("2/26-а"));
        EXPECT_THROW(ui::writeRecord(source, {{"NMPOL", QStringLiteral("Отказ")}}, true), ui::Abort);
        EXPECT_EQ(source.editing(), userEditing);
        EXPECT_EQ(source.value("NMPOL").toString().trimmed(), userEditing ? "Отказ" : "ИП Петров");
        EXPECT_EQ(source.value("N").toString().trimmed(), userEditing ? "2/26-а" : "2/26");
        EXPECT_EQ(stored(2, "NMPOL").toString().trimmed(), "ИП Петров");
        EXPECT_EQ(stored(2, "N").toString().trimmed(), "2/26");
    }
    source.cancel();
    EXPECT_EQ(dbf::Table::open(home.path(), "pay").recordCount(), records);
}

// A pick that books money with the record it writes (here a unit into another record): refused by the record's
// check, or written and then undone because the disk refused to keep it, it changes no record, the booking's
// included, and tells its check with no lock held; the record's edit is as before the pick: the user's holds again
// what was typed and nothing picked, one the pick began is taken back.
TEST_F(DataTest, ABookedPickRefusedOrUndoneLeavesTheRecordsAndTheEditAsTheyWere)
{
    ui::DataSource& source = *wnd->DataSource1;
    source.setEvents({.beforePost = [this, &source] {
        if (source.value("NMPOL").toString().trimmed() == u"Отказ") {
            dialogs.messageAfterLocks(QStringLiteral("Получатель не принят"), ui::MessageKind::Warning);
            throw ui::Abort();
        }
    }});
    struct Case {
        const char* what;
        bool userEditing;
        const char* payee;
        bool diskRefuses;
    };
    const Case cases[] = {
        {"refused by its check, the user's edit", true, "Отказ", false},
        {"refused by its check, an edit the pick began", false, "Отказ", false},
        {"undone by the disk, the user's edit", true, "ООО Дельта", true},
        {"undone by the disk, an edit the pick began", false, "ООО Дельта", true},
    };
    const auto book = [this] {
        dbf::Table money = dbf::Table::open(home.path(), "pay");
        money.go(3);
        money.edit();
        money.field("SUMZ").set(money.field("SUMZ").asDouble() + 1);
        money.post();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clearShown();
        source.moveTo(1);
        if (c.userEditing)
            source.setValue("SUMZ", 2500.0);
        // The disk refuses the first sync of the commit; the rollback after it goes through.
        bool refused = !c.diskRefuses;
        dbf::detail::ioHook = [&refused](dbf::detail::IoStep s) {
            if (s == dbf::detail::IoStep::TableSync && !std::exchange(refused, true))
                throw dbf::Error("диск переполнен");
        };
        EXPECT_ANY_THROW(ui::writeBooked(source, {{"NMPOL", QString::fromUtf8(c.payee)}}, book));
        dbf::detail::ioHook = nullptr;
        EXPECT_EQ(dialogs.shown(), c.diskRefuses ? QStringList() : QStringList{"Получатель не принят"});
        EXPECT_EQ(stored(2, "NMPOL").toString().trimmed(), "ИП Петров");
        EXPECT_EQ(stored(2, "SUMZ").toDouble(), 2000);
        EXPECT_EQ(stored(3, "SUMZ").toDouble(), kRows[2].sum) << "the booking stayed";
        ASSERT_EQ(source.editing(), c.userEditing);
        EXPECT_EQ(source.value("NMPOL").toString().trimmed(), "ИП Петров");
        EXPECT_EQ(source.value("SUMZ").toDouble(), c.userEditing ? 2500 : 2000);
        source.cancel();
    }
}

// A book whose button picks a payee into the current record of the requests window and stores it there.
class Twnd_book : public ui::Window {
public:
    Twnd_book(ui::Workstation& ws, ui::DataSource& target) : Window(ws, "wnd_book", "Справочник"), target_(target)
    {
        auto* layout = new QVBoxLayout(this);
        Button1 = make<QPushButton>("Button1", "Выбрать");
        layout->addWidget(Button1);
        on(Button1, &QPushButton::clicked, [this] { ui::writeRecord(target_, {{"NMPOL", picked}}, true); });
    }

    QPushButton* Button1;
    QString picked;

private:
    ui::DataSource& target_;
};

// A book's pick refused when the record it went into is stored: once the pick is over the book is gone (a modal run
// of it ended) and the window of the record is in front, the keyboard in the edit of the field the refusal names,
// its text chosen, the record still in the user's edit. A pick stored leaves the book to itself.
TEST_F(DataTest, APickRefusedByItsRecordHandsTheKeyboardToTheRecordsWindow)
{
    ui::DataSource& source = *wnd->DataSource1;
    source.setEvents({.beforePost = [this, &source] {
        if (source.value("NMPOL").toString().trimmed() == u"Отказ") {
            source.markRefusedField("SUMZ");
            dialogs.message(QStringLiteral("Сумма не подходит получателю"), ui::MessageKind::Warning);
            throw ui::Abort();
        }
    }});
    Twnd_book book(ws, source);
    dialogs.setBoxesTakeFocus(true); // the refusal's box takes the keyboard, as on the screen
    source.moveTo(1);
    for (const bool modal : {false, true})
        for (const char* payee : {"ООО Дельта", "Отказ"}) {
            SCOPED_TRACE(modal ? "a modal book" : "a book");
            SCOPED_TRACE(payee);
            const bool refused = QString::fromUtf8(payee) == u"Отказ";
            // The user types an amount, then opens the book, which picks the payee.
            QApplication::setActiveWindow(wnd);
            QTest::mouseClick(wnd->DBEdit2, Qt::LeftButton);
            wnd->DBEdit2->selectAll();
            testsupport::typeText(wnd->DBEdit2, QStringLiteral("2000"));
            book.picked = QString::fromUtf8(payee);
            const auto pick = [&] {
                QApplication::setActiveWindow(&book);
                QTest::mouseClick(book.Button1, Qt::LeftButton);
            };
            if (modal) {
                dialogs.expectModal("wnd_book", [&](ui::Window&) {
                    pick();
                    EXPECT_EQ(book.isVisible(), !refused);
                    if (book.isVisible())
                        book.setModalResult(ui::ModalResult::Ok);
                });
                EXPECT_EQ(book.showModal(), refused ? ui::ModalResult::Cancel : ui::ModalResult::Ok);
            } else {
                book.show();
                pick();
                EXPECT_EQ(book.isVisible(), !refused);
            }
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            EXPECT_EQ(stored(2, "NMPOL").toString().trimmed(), "ООО Дельта"); // a refused pick writes nothing
            if (!refused)
                continue;
            EXPECT_TRUE(source.editing());
            EXPECT_EQ(QApplication::activeWindow(), wnd);
            EXPECT_EQ(QApplication::focusWidget(), wnd->DBEdit2);
            EXPECT_EQ(wnd->DBEdit2->selectedText(), wnd->DBEdit2->text());
            source.cancel();
        }
    book.hide();
    EXPECT_EQ(stored(2, "SUMZ").toDouble(), 2000);
}

// An edit shows its value by its display pattern and from its first character, and is wide enough for a code or
// date of its field; what is typed in the shown form is read back.
TEST_F(DataTest, BoundEditShowsItsValueWhole)
{
    auto* amount = wnd->make<QLineEdit>("DBEdit3");
    ui::bind(amount, *wnd->DataSource1, "SUMZ", "#,#.00");
    auto* number = wnd->make<QLineEdit>("DBEdit4");
    ui::bind(number, *wnd->DataSource1, "N");
    wnd->DataSource1->moveTo(2);
    EXPECT_EQ(amount->text(), QString("1\u00a0234\u00a0567,89"));
    EXPECT_EQ(wnd->DBEdit1->cursorPosition(), 0);
    EXPECT_GE(number->minimumWidth(), number->fontMetrics().horizontalAdvance("0000000000"));
    // A text field shows up to the 20 characters of an account number whole, a longer one scrolls.
    const int digits20 = wnd->DBEdit1->fontMetrics().horizontalAdvance(QString(20, u'0'));
    EXPECT_GE(wnd->DBEdit1->minimumWidth(), digits20);
    EXPECT_LT(wnd->DBEdit1->minimumWidth(), wnd->DBEdit1->fontMetrics().horizontalAdvance(QString(40, u'0')));

    amount->selectAll();
    testsupport::typeText(amount, "2 500,5");
    wnd->DataSource1->post();
    EXPECT_EQ(stored(3, "SUMZ"), 2500.5);
    EXPECT_EQ(amount->text(), "2\u00a0500,50");
}

// Default column widths fit the caption and the widest value the field shows: dates, amounts by their pattern,
// codes of the field's width.
TEST_F(DataTest, DefaultColumnWidthsShowValuesAndCaptionsWhole)
{
    table->go(1);
    table->edit();
    table->field("D1").set(QDate(2026, 12, 28));
    table->field("N").set("1234567890");
    table->post();
    ui::Column sum;
    sum.field = "SUMZ";
    sum.format = "#,#.00";
    ui::Column date;
    date.field = "D1";
    date.caption = "Дата приема документа";
    ui::Column number;
    number.field = "N";
    ui::Column kind = ui::Column::calculated("Вид", [](const ui::RowValues&) { return QString("оплачена п.п."); });
    kind.chars = 13;
    wnd->DBGrid1->setColumns({sum, date, number, kind});
    wnd->DataSource1->refresh();

    const ui::Grid& grid = *wnd->DBGrid1;
    const QFontMetrics header = grid.horizontalHeader()->fontMetrics();
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        SCOPED_TRACE(c);
        const int width = grid.columnWidth(c);
        EXPECT_GT(width, header.horizontalAdvance(grid.model()->headerData(c, Qt::Horizontal).toString()));
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            EXPECT_GT(width, grid.fontMetrics().horizontalAdvance(cell(r, c))) << cell(r, c).toStdString();
    }
}

TEST_F(DataTest, OtherBoundWidgetsWriteTheirFields)
{
    wnd->DataSource1->moveTo(2);
    wnd->DBCheckBox1->click();
    wnd->DBComboBox1->setCurrentIndex(1);
    emit wnd->DBComboBox1->activated(1);
    wnd->dtp1->setDate(QDate(2026, 3, 31));
    wnd->rg1->findChildren<QRadioButton*>()[1]->click();
    wnd->DataSource1->post();

    EXPECT_EQ(stored(3, "SROCH"), true);
    EXPECT_EQ(stored(3, "VAL"), "USD");
    EXPECT_EQ(stored(3, "D1"), QDate(2026, 3, 31));
    EXPECT_EQ(stored(3, "TYPE"), qint64(1));

    // Moving back shows the other row's values, blanks included.
    wnd->DataSource1->first();
    EXPECT_FALSE(wnd->DBCheckBox1->isChecked());
    EXPECT_EQ(wnd->DBComboBox1->currentText(), "RUR");
    EXPECT_EQ(wnd->dtp1->date(), wnd->dtp1->minimumDate());
    EXPECT_EQ(wnd->rg1->itemIndex(), -1);
}

// Items in columns fill each column from the top; a choice still works as in one column.
TEST(RadioGroupTest, ItemsInColumns)
{
    ui::RadioGroup group("Состояние", {"1", "2", "3", "4", "5"});
    group.setColumns(2);
    const auto at = [&group](int row, int column) {
        auto* grid = qobject_cast<QGridLayout*>(group.layout());
        QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
        return item ? static_cast<QRadioButton*>(item->widget())->text() : QString();
    };
    EXPECT_EQ(at(0, 0), "1");
    EXPECT_EQ(at(2, 0), "3");
    EXPECT_EQ(at(0, 1), "4");
    EXPECT_EQ(at(1, 1), "5");
    EXPECT_EQ(at(2, 1), "");

    // New items keep the columns: nine in nine columns stand in one line.
    group.setColumns(9);
    group.setItems({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    EXPECT_EQ(at(0, 0), "a");
    EXPECT_EQ(at(0, 8), "i");
    EXPECT_EQ(at(1, 0), "");
    int chosen = -2;
    QObject::connect(&group, &ui::RadioGroup::changed, [&chosen](int index) { chosen = index; });
    group.findChildren<QRadioButton*>()[4]->click();
    EXPECT_EQ(chosen, 4);
    EXPECT_EQ(group.itemIndex(), 4);
}

TEST_F(DataTest, InsertAndDeleteThroughTheNavigator)
{
    wnd->DBNavigator1->press(ui::Navigator::Insert);
    EXPECT_EQ(wnd->DBEdit1->text(), "");
    testsupport::typeText(wnd->DBEdit1, "ООО Дельта");
    wnd->DBNavigator1->press(ui::Navigator::Post);
    EXPECT_EQ(wnd->DataSource1->rowCount(), 4);
    EXPECT_EQ(wnd->DBGrid1->currentIndex().row(), 3);
    EXPECT_EQ(stored(4, "NMPOL"), "ООО Дельта");

    dialogs.expectAsk("Удалить запись?", ui::Answer::No);
    wnd->DBNavigator1->press(ui::Navigator::Delete);
    EXPECT_EQ(wnd->DataSource1->rowCount(), 4);

    wnd->DataSource1->moveTo(1);
    dialogs.expectAsk("Удалить запись?", ui::Answer::Yes);
    wnd->DBNavigator1->press(ui::Navigator::Delete);
    EXPECT_EQ(wnd->DataSource1->rowCount(), 3);
    EXPECT_EQ(wnd->DBEdit1->text(), "АО Гамма");
    EXPECT_EQ(cell(1, 1), "АО Гамма");
}

TEST_F(DataTest, ColumnsWithCaptionsFormatsCalculationsAndLookups)
{
    dbf::Table::create(home.path(), "val", {text("KOD", 3), text("NAME", 30)});
    {
        dbf::Table val = dbf::Table::open(home.path(), "val");
        for (auto [kod, name] : {std::pair{"RUR", "Рубль"}, std::pair{"USD", "Доллар США"}}) {
            val.append();
            val.field("KOD").set(kod);
            val.field("NAME").set(name);
            val.post();
        }
    }
    auto lookup = std::make_shared<ui::Lookup>(
        std::make_unique<ui::TableCursor>(dbf::Table::open(home.path(), "val")), "KOD", "NAME");

    ui::Column sum;
    sum.field = "SUMZ";
    sum.caption = "Сумма";
    sum.format = "#,#.00";
    ui::Column payee;
    payee.field = "NMPOL";
    payee.caption = "Получатель";
    payee.width = 200;
    wnd->DBGrid1->setColumns({sum, payee,
                              ui::Column::calculated(
                                  "НДС", [](const ui::RowValues& r) { return r["SUMZ"].toDouble() * 0.2; }, "0.00"),
                              ui::Column::lookup("Валюта", "VAL", lookup)});

    QAbstractItemModel& m = *wnd->DBGrid1->model();
    ASSERT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Сумма");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "НДС");
    EXPECT_EQ(cell(2, 0), QString("1\u00a0234\u00a0567,89"));
    EXPECT_EQ(cell(0, 2), "20,10");
    EXPECT_EQ(cell(1, 3), "Рубль");
    EXPECT_EQ(wnd->DBGrid1->columnWidth(1), 200);

    wnd->DBGrid1->setColumnVisible("NMPOL", false);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "НДС");
    wnd->DBGrid1->setCurrentField("SUMZ");
    EXPECT_EQ(wnd->DBGrid1->currentField(), "SUMZ");

    // The calculation follows an edit of the field it reads.
    wnd->DataSource1->setValue("SUMZ", 10.0);
    EXPECT_EQ(cell(0, 1), "2,00");
    wnd->DataSource1->cancel();
    EXPECT_EQ(cell(0, 1), "20,10");
    EXPECT_TRUE(testsupport::saveWindowPng(*wnd, home.file("wnd_pay.png")));
}

TEST_F(DataTest, LiveQueryRowsEditTheTable)
{
    wnd->DataSource1->open(std::make_unique<ui::QueryCursor>(
        sql::Query(home.path(), "select n, nmpol, sumz from pay where sumz > :least order by nmpol",
                   sql::Params().set("least", 150))));
    ui::Grid& grid = *wnd->DBGrid1;
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 1), "АО Гамма");
    EXPECT_EQ(cell(1, 1), "ИП Петров");
    EXPECT_TRUE(wnd->DataSource1->canModify());

    grid.setCurrentIndex(grid.model()->index(1, 0));
    EXPECT_EQ(wnd->DBEdit1->text(), "ИП Петров");
    QTest::keyClick(wnd->DBEdit1, Qt::Key_End);   // a value is shown from its start
    testsupport::typeText(wnd->DBEdit1, " и сын");
    wnd->DBNavigator1->press(ui::Navigator::Post);
    EXPECT_EQ(stored(2, "NMPOL"), "ИП Петров и сын");
    EXPECT_EQ(cell(1, 1), "ИП Петров и сын");
    EXPECT_EQ(cell(0, 1), "АО Гамма");

    dialogs.expectAsk("Удалить запись?", ui::Answer::Yes);
    wnd->DBNavigator1->press(ui::Navigator::Delete);
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(wnd->DBEdit1->text(), "АО Гамма");
    EXPECT_EQ(dbf::Table::open(home.path(), "pay").recordCount(), 2);
}

TEST_F(DataTest, GroupedQueryIsShownReadOnly)
{
    table->go(2);
    table->edit();
    table->field("VAL").set("USD");
    table->post();
    wnd->DataSource1->open(std::make_unique<ui::QueryCursor>(
        sql::Query(home.path(), "select val, sum(sumz) as total, count(*) as cnt from pay group by val order by val")));
    ASSERT_EQ(wnd->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "RUR");
    EXPECT_EQ(cell(0, 1), "1234668,391");
    EXPECT_EQ(cell(1, 0), "USD");
    EXPECT_EQ(cell(1, 2), "1");
    EXPECT_FALSE(wnd->DataSource1->canModify());
    EXPECT_FALSE(wnd->DBNavigator1->button(ui::Navigator::Insert)->isEnabled());
    wnd->DataSource1->last();
    EXPECT_EQ(wnd->DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(wnd->DataSource1->value("TOTAL"), 2000.0);
}

// A live query with a renamed column: rows other than the one edited still show while it is edited, and a
// refresh runs the query again, keeping its record current where the order now puts it.
TEST_F(DataTest, LiveQueryWithAliasesShowsEveryRowAndRunsAgainOnRefresh)
{
    wnd->DataSource1->open(std::make_unique<ui::QueryCursor>(
        sql::Query(home.path(), "select nmpol as payee, sumz as total from pay order by sumz desc")));
    ui::Grid& grid = *wnd->DBGrid1;
    grid.setCurrentIndex(grid.model()->index(1, 0));
    wnd->DataSource1->edit();
    wnd->DataSource1->setValue("TOTAL", 7.0);
    EXPECT_EQ(cell(0, 0), "АО Гамма");
    EXPECT_EQ(cell(2, 0), "ООО Альфа");
    EXPECT_EQ(cell(1, 0), "ИП Петров");
    wnd->DataSource1->cancel();

    table->append();
    table->field("NMPOL").set("ЗАО Дельта");
    table->field("SUMZ").set(5000.0);
    table->post();
    EXPECT_EQ(grid.model()->rowCount(), 3);   // the rows found when it ran
    wnd->DataSource1->refresh();
    ASSERT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(cell(1, 0), "ЗАО Дельта");
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(wnd->DataSource1->value("PAYEE"), "ИП Петров");
}

// A write of the current record undone behind the source's back (its transaction rolled back), over a filtered table
// and over live queries with and without an order: the write's post took the record out of the rows, which moved the
// source off it, and the rollback put it back. The source is on that record again, its values as stored, the grid on
// its row; what the write threw goes on.
TEST_F(DataTest, AWriteUndoneLeavesTheSourceOnItsRecordAsStored)
{
    const QString query = "select n, val from pay where val='RUR'";
    const std::pair<const char*, std::function<std::unique_ptr<ui::Cursor>()>> cursors[] = {
        {"a filtered table",
         [&] {
             sql::setFilter(*table, "val='RUR'");
             return std::make_unique<ui::TableCursor>(*table);
         }},
        {"a live query", [&] { return std::make_unique<ui::QueryCursor>(sql::Query(home.path(), query)); }},
        {"a live query in an order",
         [&] { return std::make_unique<ui::QueryCursor>(sql::Query(home.path(), query + " order by n")); }},
    };
    ui::DataSource& source = *wnd->DataSource1;
    for (const auto& [name, cursor] : cursors) {
        SCOPED_TRACE(name);
        source.open(cursor());
        source.moveTo(1);
        ASSERT_EQ(source.value("N"), "2/26");
        EXPECT_THROW(source.writeKeepingRecord([&] {
            dbf::Transaction tx;
            ui::writeRecord(source, {{"VAL", "USD"}}, true);
            throw std::runtime_error("refused");
        }),
                     std::runtime_error);
        EXPECT_EQ(stored(2, "VAL"), "RUR");
        EXPECT_EQ(source.rowCount(), 3);
        EXPECT_EQ(source.currentRow(), 1);
        EXPECT_EQ(wnd->DBGrid1->currentIndex().row(), 1);
        EXPECT_EQ(source.value("N"), "2/26");
        EXPECT_EQ(source.value("VAL"), "RUR");
        source.close();
        table->clearFilter();
    }
}

// A step decided on the record as stored: another copy changed the record, and removed the row before it, after the
// list was read. Refused, nothing is written and the refusal is told; failed, nothing is written and the failure goes
// on; either way the rows are read again as stored and the record stays current.
struct StepOnStored : DataTest, ::testing::WithParamInterface<bool> {};

TEST_P(StepOnStored, KeepsTheRecordCurrentWhateverEnds)
{
    const bool fails = GetParam();
    ui::DataSource& source = *wnd->DataSource1;
    source.moveTo(1);
    ASSERT_EQ(source.value("N"), "2/26");
    {
        dbf::Table other = dbf::Table::open(home.path(), "pay");
        other.go(2);
        other.edit();
        other.field("NMPOL").set("ИП Петров-Водкин");
        other.post();
        other.go(1);
        other.remove();
    }
    const auto step = [&] {
        return ui::stepOnStored(
            dialogs, source,
            [&] {
                const bool asShown = source.value("NMPOL").toString().trimmed() == u"ИП Петров";
                return asShown || fails ? QString() : QStringLiteral("изменена");
            },
            [&] {
                source.setValue("SUMZ", 1.0);
                if (fails)
                    throw std::runtime_error("refused");
            });
    };
    if (fails)
        EXPECT_THROW(step(), std::runtime_error);
    else
        EXPECT_FALSE(step());
    EXPECT_EQ(dialogs.shown(), fails ? QStringList() : QStringList{"изменена"});
    EXPECT_EQ(stored(2, "SUMZ").toDouble(), 2000.0);
    EXPECT_FALSE(source.editing());
    EXPECT_EQ(source.rowCount(), 2);
    EXPECT_EQ(source.value("N"), "2/26");
    EXPECT_EQ(source.value("NMPOL"), "ИП Петров-Водкин");
}

INSTANTIATE_TEST_SUITE_P(RefusedOrFailed, StepOnStored, ::testing::Bool());

// Counts the rows whose fields were read.
template <class Base>
class Counting : public Base {
public:
    using Base::Base;
    QVariant value(int row, int field) const override
    {
        rows.insert(row);
        return Base::value(row, field);
    }
    mutable std::set<int> rows;
};

// Records 1..100000 with N = "1".."100000" and SUMZ = 1,5 N.
struct LargeData : ::testing::Test {
    static constexpr int kRows = 100000;
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Twnd_pay* wnd = nullptr;

    void SetUp() override
    {
        dbf::Table::create(home.path(), "big", {text("N", 10), floating("SUMZ")});
        dbf::Table table = dbf::Table::open(home.path(), "big", dbf::OpenMode::Exclusive);
        for (int i = 1; i <= kRows; ++i) {
            table.append();
            table.field("N").set(QString::number(i));
            table.field("SUMZ").set(i * 1.5);
            table.post();
        }
        ws.create(wnd);
    }
    void TearDown() override { wnd->DataSource1->close(); }

    // Shows the grid over `cursor`, then goes to its last row, which must show N = lastN; only rows on screen
    // may have been read.
    template <class Base>
    void showFirstAndLast(std::unique_ptr<Counting<Base>> counting, const QString& lastN)
    {
        Counting<Base>* cursor = counting.get();
        wnd->DataSource1->open(std::move(counting));
        wnd->resize(700, 600);
        wnd->show();
        QApplication::processEvents();
        EXPECT_EQ(wnd->DBGrid1->model()->rowCount(), kRows);
        EXPECT_LT(cursor->rows.size(), 200u);

        wnd->DataSource1->last();
        QApplication::processEvents();
        EXPECT_EQ(wnd->DBGrid1->model()->index(kRows - 1, 0).data().toString(), lastN);
        EXPECT_EQ(wnd->DBGrid1->currentIndex().row(), kRows - 1);
        EXPECT_EQ(wnd->DataSource1->value(0), lastN);
        EXPECT_LT(cursor->rows.size(), 400u);
    }
};

TEST_F(LargeData, TableOpensWithoutDecodingEveryRow)
{
    showFirstAndLast(std::make_unique<Counting<ui::TableCursor>>(dbf::Table::open(home.path(), "big")),
                     QString::number(kRows));
}

TEST_F(LargeData, LiveQueryOpensWithoutReadingEveryRow)
{
    showFirstAndLast(std::make_unique<Counting<ui::QueryCursor>>(
                         sql::Query(home.path(), "select n as num, sumz from big where sumz > 0 order by sumz desc")),
                     QStringLiteral("1"));
}

} // namespace

// The requests window in its five modes: lists and their filters, buttons by mode, search, the archive
// view and its one-month limit, deletion into docdel, marks, presence files and the hidden switches.
#include "platform/dbf/scan.h"
#include "platform/text/codepage.h"
#include "requests/tw_sr.h"
#include "requests/twnd_z.h"
#include "support/gui_support.h"
#include "support/qt_printers.h"
#include "support/store_elsewhere.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/workstation.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char* n;
    const char* kvit;
    const char* payee = "";
    const char* nomdoc = "";
    const char* z = "1";
    const char* zr3 = "";
    QDate d3 = {};
};

class FakeShell : public requests::ShellLink {
public:
    QStringList calls;
    QString presenceRefusal;          // logsin fails with it, as when another copy holds the file
    std::function<void()> fillLists;  // what sbudp puts into the classification lists
    void logsin(int module) override
    {
        if (!presenceRefusal.isEmpty())
            throw std::runtime_error(presenceRefusal.toStdString());
        calls << QString("in %1").arg(module);
    }
    void logsout(int module) override { calls << QString("out %1").arg(module); }
    void sbudp(int kind) override
    {
        calls << QString("sbudp %1").arg(kind);
        if (fillLists)
            fillLists();
    }
};

class RequestsWindow : public ::testing::Test {
protected:
    RequestsWindow() : db(QDir(home.path()).filePath("db")), ws(home.path(), dialogs)
    {
        QDir().mkpath(db);
        for (const char* t : {"docz", "doc", "docdel", "etdoc"})
            tables::createTable(db, t, tables::paydocRecord);
        ws.state.db_path = db;
        ws.state.work_date = "15.03.2006";
        ws.state.user_fio = "Петрова А.А.";
        window = std::make_unique<Twnd_z>(ws);
        window->setShellLink(&shell);
        window->create();
    }
    ~RequestsWindow() override { window->hide(); }

    void add(const QString& table, std::initializer_list<Row> rows)
    {
        dbf::Table t = dbf::Table::open(db, table);
        for (const Row& r : rows) {
            t.append();
            t.field("Z").set(QString::fromUtf8(r.z));
            t.field("N").set(QString::fromUtf8(r.n));
            t.field("KVIT").set(QString::fromUtf8(r.kvit));
            t.field("NMPOL").set(QString::fromUtf8(r.payee));
            t.field("NOMDOC").set(QString::fromUtf8(r.nomdoc));
            t.field("ZR3").set(QString::fromUtf8(r.zr3));
            t.field("D3").set(r.d3);
            t.field("SUMZ").set(100.0);
            t.post();
        }
    }

    // Sets a field the rows of add() leave blank, on the first record of the table.
    void setFirst(const QString& table, const char* field, const QVariant& value)
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.first();
        t.edit();
        t.field(QString::fromLatin1(field)).set(value);
        t.post();
    }

    void open(int mode)
    {
        ws.state.req_mode = mode;
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());   // shortcut keys reach the active window only
    }

    QStringList numbers() const
    {
        QStringList out;
        for (int r = 0; r < window->DataSource1->rowCount(); ++r)
            out << window->DataSource1->value(r, window->DataSource1->fieldIndex(QStringLiteral("N"))).toString();
        return out;
    }

    QStringList column(const QString& table, const char* field) const
    {
        QStringList out;
        dbf::Scan scan(db, table);
        const int i = scan.layout().indexOf(QString::fromLatin1(field));
        scan.forEach([&](const dbf::RecordView& r) { out << r.string(i); });
        return out;
    }

    testsupport::TempHome home;
    QString db;
    testsupport::TestDialogs dialogs;
    FakeShell shell;
    ui::Workstation ws;
    std::unique_ptr<Twnd_z> window;
};

bool shown(QWidget* w) { return w->isVisibleTo(w->window()); }

QLineEdit* detailEdit(Twnd_z& w, const char* field)
{
    return w.findChild<QLineEdit*>(QStringLiteral("edit") + QString::fromLatin1(field));
}

// A value the field refuses keeps the window, its list and its mode until the user corrects or cancels it: "Выход"
// and another list are refused with the message naming the field, and nothing is written; after Esc the window
// leaves and opens again in the mode asked for, with its list, buttons and presence file.
TEST_F(RequestsWindow, RefusedValueKeepsTheWindowUntilCancelled)
{
    add("docz", {{"", ""}, {"1/06", "А"}});
    open(0);
    QLineEdit* sum = detailEdit(*window, "SUMZ");
    sum->selectAll();
    testsupport::typeText(sum, "сто");
    const QString refused = QStringLiteral("Поле \"Сумма заявки\": 'сто' не является числом");
    dialogs.expectError(refused);
    window->BitBtn3->click();   // "Сохр" refuses it and keeps the edit
    dialogs.verifyDone();
    ASSERT_TRUE(window->DataSource1->editing());

    const QString filter = window->filterText();
    const int list = window->rg1->itemIndex();
    dialogs.expectError(refused);
    window->Button1->click();   // "Выход"
    dialogs.expectError(refused);
    window->rg1->setItemIndex(list == 0 ? 1 : 0);
    dialogs.verifyDone();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->DataSource1->editing());
    EXPECT_EQ(window->rg1->itemIndex(), list);
    EXPECT_EQ(window->filterText(), filter);
    EXPECT_EQ(sum->text(), "сто");
    EXPECT_EQ(column("docz", "SUMZ"), (QStringList{"100", "100"}));

    QTest::keyClick(sum, Qt::Key_Escape);
    window->Button1->click();
    EXPECT_FALSE(window->isVisible());
    open(2);
    EXPECT_EQ(window->filterText(), "((kvit='А')and(z='1'))");
    EXPECT_EQ(numbers(), QStringList{"1/06"});
    EXPECT_TRUE(shown(window->BitBtn5));
    EXPECT_FALSE(shown(window->BitBtn16));
    EXPECT_EQ(shell.calls, (QStringList{"in 1", "out 1", "in 1"}));
    EXPECT_EQ(column("docz", "SUMZ"), (QStringList{"100", "100"}));
}

// Esc takes a typed change back, in a detail field or in the list; "Выход" then has nothing to store.
TEST_F(RequestsWindow, EscapeCancelsATypedChange)
{
    add("docz", {{"", "", "ООО Ромашка"}});
    open(0);
    QLineEdit* payee = detailEdit(*window, "NMPOL");
    for (QWidget* target : std::initializer_list<QWidget*>{payee, window->DBGrid2}) {
        SCOPED_TRACE(target->objectName().toStdString());
        testsupport::typeText(payee, "ЗАО ");
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(window->DataSource1->editing());
        EXPECT_EQ(payee->text(), "ООО Ромашка");
        EXPECT_TRUE(window->isVisible());
    }
    window->Button1->click();
    EXPECT_EQ(column("docz", "NMPOL"), QStringList{"ООО Ромашка"});
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The same user working in another copy holds the presence file: the refusal is shown and the window stays
// closed instead of standing half set up. A failure after the file was made gives the file back.
TEST_F(RequestsWindow, PresenceRefusalKeepsTheWindowClosed)
{
    add("docz", {{"", ""}});
    const QString refusal = "Не удалось создать файл " + db + "/logs/Петрова_АА.1: файл занят другой копией программы";
    shell.presenceRefusal = refusal;
    dialogs.expectError(refusal);
    open(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->DataSource1->active());

    shell.presenceRefusal.clear();
    QFile::rename(QDir(db).filePath("docz.dbf"), QDir(db).filePath("docz.bak"));
    QString missing;
    try {
        dbf::Table::open(db, "docz");
    } catch (const std::exception& e) {
        missing = QString::fromUtf8(e.what());
    }
    dialogs.expectError(missing);
    open(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(shell.calls, (QStringList{"in 1", "out 1"}));

    QFile::rename(QDir(db).filePath("docz.bak"), QDir(db).filePath("docz.dbf"));
    open(0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->titleLabel->text(), "Заявки на оплату");
    EXPECT_EQ(numbers(), QStringList{""});
}

// The classification lists show the current record's items, none for a code they do not list, and writing
// happens only on a choice of the user.
TEST_F(RequestsWindow, ClassifierBoxesFollowTheRecord)
{
    ws.state.dorn_mode = true;
    add("docz", {{"1/06", "П"}, {"2/06", "П"}});
    setFirst("docz", "ZFO", "Ц02");
    setFirst("docz", "VIDDT", "4");
    {
        dbf::Table t = dbf::Table::open(db, "docz");
        t.last();
        t.edit();
        t.field("ZFO").set("Ц09");
        t.post();
    }
    shell.fillLists = [this] {
        window->ccb2->addItems({"Ц01/Центр затрат", "Ц02/Другой центр"});
        window->ccb4->addItems({"04/Операционная", "42/Инвестиции"});
    };
    open(3);
    window->DataSource1->moveTo(0);
    EXPECT_EQ(window->ccb2->currentIndex(), 1);
    EXPECT_EQ(window->ccb4->currentIndex(), 0);
    window->DataSource1->moveTo(1);
    EXPECT_EQ(window->ccb2->currentIndex(), -1);
    EXPECT_EQ(window->ccb4->currentIndex(), -1);
    EXPECT_FALSE(window->DataSource1->editing());
    window->hide();
    EXPECT_EQ(column("docz", "ZFO"), (QStringList{"Ц02", "Ц09"}));
    EXPECT_EQ(column("docz", "VIDDT"), (QStringList{"4", ""}));
    open(4);   // no archive chosen yet: no record, no item
    EXPECT_EQ(window->ccb2->currentIndex(), -1);
}

// One double-click on the title switches the filter display once: the next list choice shows its filter.
TEST_F(RequestsWindow, TitleDoubleClickSwitchesTheFilterDisplayOnce)
{
    ws.state.dorn_mode = true;
    open(3);
    QTest::mouseDClick(window->titleLabel, Qt::LeftButton);
    window->rg1->setItemIndex(2);
    EXPECT_EQ(dialogs.shown(), QStringList{"((kvit='А')and(z='1'))"});
}

// At 1024x768 the detail panel shows codes, dates and amounts whole (the panel scrolls rather than squeezing
// them), long texts from their start, amounts as the list shows them, and every field with its caption; the
// list's columns fit their values.
TEST_F(RequestsWindow, SmallScreenShowsEveryValueWhole)
{
    ws.state.dorn_mode = ws.state.right_forecast_requests = true;
    add("docz", {{"1/06", "П", "Иванов Алексей Викторович, индивидуальный предприниматель"}});
    ws.state.work_date = "15.02.2026";
    {
        dbf::Table t = dbf::Table::open(db, "docz");
        t.first();
        t.edit();
        t.field("SUMZ").set(572998.4);
        t.field("ZFO").set("13020000");
        t.field("PROEKT").set("0102000000");
        t.field("INNPOL").set("246512340012");
        t.field("D1").set(QDate(2026, 2, 12));
        t.post();
    }
    open(3);
    QApplication::processEvents();   // the maximised size of the first show arrives first
    window->setWindowState(Qt::WindowNoState);
    window->resize(1024, 768);
    QApplication::processEvents();
    ASSERT_EQ(window->width(), 1024);
    EXPECT_GE(window->DBGrid2->viewport()->height() / window->DBGrid2->rowHeight(0), 13);
    EXPECT_TRUE(testsupport::saveWindowPng(
        *window, QDir(QCoreApplication::applicationDirPath()).filePath("requests_window_pictures/1024x768.png")));

    EXPECT_EQ(detailEdit(*window, "SUMZ")->text(), QString("572\u00a0998,40"));
    EXPECT_EQ(detailEdit(*window, "NMPOL")->cursorPosition(), 0);
    for (QLineEdit* e : window->Panel4->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(window.get()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            continue;
        SCOPED_TRACE(e->objectName().toStdString());
        if (e->text().size() <= 12) {
            EXPECT_GT(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 4) << e->text().toStdString();
        }
        bool captioned = !e->accessibleName().isEmpty();
        for (QLabel* label : window->findChildren<QLabel*>())
            captioned = captioned || (label->buddy() == e && label->isVisibleTo(window.get()));
        EXPECT_TRUE(captioned || e == detailEdit(*window, "OSN"));   // the basis sits on its own tab
    }
    const ui::Grid& grid = *window->DBGrid2;
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        const QString text = grid.model()->index(0, c).data().toString();
        if (text.size() <= 16) {
            EXPECT_GT(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
    }
}

TEST_F(RequestsWindow, EachModeOpensItsListWithItsButtons)
{
    add("docz", {{"", ""}, {"1/06", "А"}, {"2/06", "П"}, {"3/06", "П"}, {"4/06", "П", "", "", ""}});
    add("docdel", {{"9/06", "А"}});
    struct Case {
        int mode;
        const char* title;
        const char* filter;
        QStringList rows;
        bool accept, pay, entry, archivePanel, deletedNavigator;
    };
    const Case cases[] = {
        {0, "Заявки на оплату", "((kvit='')and(z='1'))", {""}, true, true, true, false, false},
        {2, "Заявки на оплату", "((kvit='А')and(z='1'))", {"1/06"}, true, false, false, false, false},
        {3, "Заявки на оплату", "((kvit='П')and(z='1'))", {"2/06", "3/06"}, false, true, false, false, false},
        {4, "Архив оплаченных заявок", "", {}, false, false, false, true, false},
        {5, "Удаленные заявки", "", {"9/06"}, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        open(c.mode);
        EXPECT_EQ(window->titleLabel->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(window->filterText(), QString::fromUtf8(c.filter));
        EXPECT_EQ(numbers(), c.rows);
        EXPECT_EQ(shown(window->rg1), c.mode <= 3);
        EXPECT_EQ(shown(window->BitBtn5), c.accept);
        for (QWidget* b : {window->BitBtn11, window->BitBtn12, window->Button12})
            EXPECT_EQ(shown(b), c.pay);
        EXPECT_EQ(shown(window->BitBtn16), c.entry);
        EXPECT_EQ(shown(window->BitBtn3), c.mode <= 3);
        EXPECT_EQ(shown(window->Panel8), c.archivePanel);
        EXPECT_EQ(shown(window->DBNavigator4), c.deletedNavigator);
        EXPECT_EQ(window->Label25->text(), c.mode == 4 ? QString() : QString("%1 шт.").arg(c.rows.size()));
        window->hide();
    }
    EXPECT_EQ(shell.calls, (QStringList{"in 1", "out 1", "in 1", "out 1", "in 1", "out 1", "in 3", "out 3", "in 1",
                                        "out 1"}));
}

TEST_F(RequestsWindow, OpenedFromThePlanPageHidesTheReportButtons)
{
    const QList<QWidget*> reports = {window->Button13, window->Button6, window->Button14, window->Button15};
    open(4);
    for (QWidget* b : reports)
        EXPECT_TRUE(shown(b)) << b->objectName().toStdString();
    window->hide();
    ws.state.from_plan_page = true;
    open(4);
    for (QWidget* b : reports)
        EXPECT_FALSE(shown(b)) << b->objectName().toStdString();
    // Once opened from the plan page they stay hidden for the run, whichever page opens the window next.
    window->hide();
    ws.state.from_plan_page = false;
    open(4);
    for (QWidget* b : reports)
        EXPECT_FALSE(shown(b)) << b->objectName().toStdString();
}

// The list rules decide which operations of the entry mode are open.
TEST_F(RequestsWindow, EntryListsEnableTheirOperations)
{
    open(0);
    EXPECT_TRUE(window->BitBtn16->isEnabled());
    EXPECT_TRUE(window->Panel4->isEnabled());
    EXPECT_FALSE(shown(window->BitBtn17));
    window->rg1->setItemIndex(2);
    EXPECT_FALSE(window->BitBtn16->isEnabled());
    EXPECT_TRUE(shown(window->BitBtn17));
    EXPECT_FALSE(window->Panel4->isEnabled());
}

// "Шрифт" gives the list the font chosen in the font dialog; a cancelled dialog keeps the font.
TEST_F(RequestsWindow, FontOfTheList)
{
    open(0);
    ASSERT_TRUE(window->Button46->isEnabled());
    dialogs.expectFont(ui::FontChoice{"DejaVu Sans", 14});
    window->Button46->click();
    EXPECT_EQ(window->DBGrid2->font().pointSize(), 14);
    dialogs.expectFont(std::nullopt);
    window->Button46->click();
    EXPECT_EQ(window->DBGrid2->font().pointSize(), 14);
}

// The business-unit button ("ВД/", "МВЗ") follows the lists like the number field; the article button does not.
TEST_F(RequestsWindow, BusinessUnitButtonFollowsTheLists)
{
    ws.state.dorn_mode = true;
    open(2);
    EXPECT_FALSE(window->vdButton->isEnabled());
    EXPECT_TRUE(window->budgetArticleButton->isEnabled());
    window->hide();
    open(0);
    EXPECT_TRUE(window->vdButton->isEnabled());
}

// Deleted requests are editable whatever list the window showed before.
TEST_F(RequestsWindow, DeletedRequestsEditableAfterAnyList)
{
    add("docdel", {{"9/06", "А"}});
    open(0);
    window->rg1->setItemIndex(0);   // "Все (3 вида)" locks the detail panel
    EXPECT_FALSE(window->Panel4->isEnabled());
    window->hide();
    open(5);
    EXPECT_TRUE(window->Panel4->isEnabled());
    EXPECT_FALSE(window->findChild<QLineEdit*>("editN")->isReadOnly());
}

TEST_F(RequestsWindow, OrganisationAndReadyLists)
{
    add("doc", {{"1/06", "O"}, {"2/06", "S"}, {"3/06", "O", "", "", ""}});
    ws.state.org_kind_set = true;
    ws.state.org_kind = 0;
    open(3);
    window->rg14->setItemIndex(2);
    EXPECT_EQ(window->filterText(), "(nomdoc='2') and ((kvit='П')and(z='1'))");
    window->rg14->setItemIndex(0);

    dialogs.expectAsk(requests::readyQuestion, ui::Answer::No);
    window->rg1->setItemIndex(4);
    EXPECT_EQ(window->filterText(), "(z='1')");
    EXPECT_EQ(numbers(), (QStringList{"1/06", "2/06"}));
    dialogs.expectAsk(requests::readyQuestion, ui::Answer::Yes);
    window->rg1->setItemIndex(3);
    window->rg1->setItemIndex(4);
    EXPECT_EQ(numbers(), QStringList{"1/06"});
}

TEST_F(RequestsWindow, SearchGoesBackwardsAndAgain)
{
    add("docz", {{"1/06", "П", "ООО \"Д'Арт\""}, {"2/06", "П", "ЗАО Ромашка"}, {"3/06", "П", "ООО \"Д'Арт\" филиал"}});
    open(3);
    window->cbf->setCurrentIndex(7);   // "Наимен.получ"
    emit window->cbf->activated(7);
    window->Edit1->setText(" Д'АРТ ");
    auto number = [this] { return window->DataSource1->value(QStringLiteral("N")).toString(); };
    window->Button4->click();
    EXPECT_EQ(number(), "3/06");
    EXPECT_EQ(window->Button4->text(), "Далее");
    window->Button4->click();
    EXPECT_EQ(number(), "1/06");
    window->Button4->click();
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
    EXPECT_EQ(window->Button4->text(), "Поиск");

    dialogs.clearShown();
    window->Edit1->setText("д'арт");   // values are compared in capitals
    window->Button4->click();
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
}

TEST_F(RequestsWindow, ArchiveViewKeepsToOneMonth)
{
    add("etdoc", {});
    tables::createTable(db, "doc0603", tables::paydocRecord);
    add("doc0603", {{"1/06", "S", "", "", "1", "", QDate(2006, 3, 12)}, {"2/06", "S", "", "", "1", "", QDate(2006, 3, 2)}});
    open(4);
    window->dp1->setDate(QDate(2006, 3, 10));
    window->dp2->setDate(QDate(2006, 4, 5));
    window->Button2->click();
    EXPECT_EQ(dialogs.shown(), (QStringList{"Просмотр архивных документов возможен только в пределах одного месяца ",
                                            "Операция завершена . Отобрано 1 заявок."}));
    EXPECT_EQ(window->dp2->date(), QDate(2006, 3, 31));
    EXPECT_EQ(numbers(), QStringList{"1/06"});

    dialogs.clearShown();
    window->dp1->setDate(QDate(2006, 5, 1));
    window->dp2->setDate(QDate(2006, 5, 31));
    window->Button2->click();
    EXPECT_EQ(dialogs.shown(), QStringList{"Операция завершена . Отобрано 0 заявок."});
}

TEST_F(RequestsWindow, DeletionCopiesNumberedRequestsIntoDocdel)
{
    ws.state.right_delete_requests = true;
    add("docz", {{"", "", "без номера"}, {"5/06", "", "с номером"}, {"", "", "из департамента", "", "1", "77"}});
    open(0);
    window->rg1->setItemIndex(0);
    auto removeRow = [this](int row) {
        window->DataSource1->moveTo(row);
        window->DBNavigator2->press(ui::Navigator::Delete);
    };
    dialogs.expectAsk("Удаляем заявку ? Номер 5/06", ui::Answer::No);
    removeRow(1);
    EXPECT_EQ(column("docz", "NMPOL").size(), 3);
    // A refused deletion stops the operation that asked for it (a return of several positions stops there).
    dialogs.expectAsk("Удаляем заявку ? Номер 5/06", ui::Answer::No);
    EXPECT_THROW(window->DataSource1->remove(), ui::Abort);
    EXPECT_EQ(column("docz", "NMPOL").size(), 3);
    EXPECT_EQ(window->DataSource1->rowCount(), 3);

    dialogs.expectAsk("Удаляем заявку ? Номер 5/06", ui::Answer::Yes);
    removeRow(1);
    dialogs.expectAsk("Удаляем заявку ? Номер ", ui::Answer::Yes);
    removeRow(0);
    dialogs.expectAsk("Удаляем заявку ? Номер ", ui::Answer::Yes);
    removeRow(0);
    EXPECT_TRUE(column("docz", "N").isEmpty());
    EXPECT_EQ(column("docdel", "NMPOL"), (QStringList{"с номером", "из департамента"}));
    EXPECT_EQ(column("docdel", "R1"), (QStringList{"--Петрова А.А.", "--Петрова А.А."}));
}

TEST_F(RequestsWindow, EntryModeStampsTheAuthor)
{
    add("docz", {{"", ""}, {"7/06", "П"}});
    for (int mode : {3, 0}) {
        open(mode);
        window->DataSource1->setValue(QStringLiteral("R3"), QString("режим %1").arg(mode));
        window->BitBtn3->click();
        window->hide();
    }
    EXPECT_EQ(column("docz", "FIOKV"), (QStringList{"Петрова А.А.", ""}));
}

TEST_F(RequestsWindow, RegisterAndForecastMarks)
{
    add("docz", {{"1/06", "П"}, {"2/06", "П"}});
    open(3);
    window->DataSource1->moveTo(0);
    window->markButton->click();
    EXPECT_EQ(column("docz", "PRINT"), (QStringList{"V", ""}));
    window->Pnotp();   // no forecast right: nothing
    EXPECT_EQ(column("docz", "PRINT"), (QStringList{"V", ""}));

    ws.state.right_forecast_requests = true;
    window->DataSource1->moveTo(1);
    window->Pnotp();
    EXPECT_EQ(column("docz", "PRINT"), (QStringList{"V", "П"}));
    EXPECT_EQ(column("docz", "FPROG"), (QStringList{"", "Петрова А."}));
    ws.state.right_forecast_requests = false;
    window->markButton->click();
    EXPECT_EQ(dialogs.lastShown(), requests::forecastRefusal);

    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(column("docz", "PRINT"), (QStringList{"", "П"})); // the forecast mark needs the forecast right
    EXPECT_EQ(dialogs.lastShown(), "У всех заявок сняты реестровые отметки");
    ws.state.right_forecast_requests = true;
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(column("docz", "PRINT"), (QStringList{"", ""}));
}

// Ctrl+Q clears the marks of the requests as stored, all of them or none, and the list stays on its request.
TEST_F(RequestsWindow, ClearingEveryMarkIsWholeAndKeepsTheRequestCurrent)
{
    add("docz", {{"1/06", "П"}, {"2/06", "П"}, {"3/06", "П"}});
    for (qint64 rec : {1, 2, 3})
        testsupport::storeElsewhere(db, "docz", rec, {{"PRINT", "V"}});
    open(3);
    window->DataSource1->moveTo(window->DataSource1->cursor()->rowOfRecord(2));
    {
        // Another copy holds request 3: nothing is cleared.
        dbf::Table other = dbf::Table::open(db, "docz");
        other.go(3);
        other.edit();
        dialogs.expectError(QStringLiteral("Запись заблокирована другим пользователем (таблица docz.dbf, запись 3)"));
        EXPECT_FALSE(window->dispatch([this] { window->Action5Execute(); }));
        other.cancel();
    }
    EXPECT_EQ(column("docz", "PRINT"), (QStringList{"V", "V", "V"}));
    EXPECT_EQ(window->DataSource1->value(QStringLiteral("N")).toString(), "2/06");

    // A forecast mark another copy set since the list was read stays for a user without the forecast right.
    testsupport::storeElsewhere(db, "docz", 1, {{"PRINT", "П"}});
    window->Action5Execute();
    EXPECT_EQ(column("docz", "PRINT"), (QStringList{"П", "", ""}));
    EXPECT_EQ(window->DataSource1->value(QStringLiteral("N")).toString(), "2/06");
}

// The archive is read-only for users without the right to delete requests: Ctrl+Q leaves its marks alone.
TEST_F(RequestsWindow, ReadOnlyArchiveKeepsItsMarks)
{
    tables::createTable(db, "doc0603", tables::paydocRecord);
    add("doc0603", {{"1/06", "S", "", "", "1", "", QDate(2006, 3, 12)}});
    setFirst("doc0603", "PRINT", "V");
    open(4);
    window->dp1->setDate(QDate(2006, 3, 1));
    window->Button2->click();
    dialogs.clearShown();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(column("doc0603", "PRINT"), QStringList{"V"});
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// typeORG.txt is a text of code page 1251, shown in the banner under the title.
TEST_F(RequestsWindow, BannerReadsTypeOrgInCodePage1251)
{
    QFile f(QDir(db).filePath("typeORG.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text::encode(u"ОАО ДОРН\r\nфилиал"));
    f.close();
    window->FormCreate();
    EXPECT_EQ(window->Memo1->toPlainText(), QString("ОАО ДОРН\nфилиал"));
}

// A scanned document goes to the desktop's viewer, saying it cannot be opened when no viewer takes it.
TEST_F(RequestsWindow, ScanGoesToTheViewer)
{
    ws.state.dorn_mode = ws.state.luma_mode = true;
    add("docz", {{"5/06", "П"}});
    setFirst("docz", "D1", QDate(2006, 3, 1));
    QDir(home.path()).mkpath("scan/06");
    QFile(home.file("scan/06/5.pdf")).open(QIODevice::WriteOnly);
    open(3);
    ASSERT_TRUE(shown(window->Button49));
    window->Button49->click();
    EXPECT_EQ(dialogs.filesShown(), QStringList{home.file("scan/06/5.pdf")});
    EXPECT_TRUE(dialogs.shown().isEmpty());
    dialogs.setNoViewer(true);
    window->Button49->click();
    EXPECT_EQ(dialogs.shown(), QStringList{"Не удалось открыть документ " + home.file("scan/06/5.pdf")});
}

// The hidden switches reveal only what the user's rights allow.
TEST_F(RequestsWindow, HiddenSwitchesFollowRights)
{
    ws.state.luma_mode = true;   // where "Замена" opens locked
    open(4);
    QTest::mouseDClick(window->titleLabel, Qt::LeftButton);
    EXPECT_FALSE(window->Button26->isEnabled());
    QTest::mouseDClick(window->labelCfo, Qt::LeftButton);
    EXPECT_TRUE(window->findChild<QLineEdit*>("editDOGFIN")->isReadOnly());
    window->hide();

    ws.state.right_archive_replace = true;
    ws.state.right_delete_requests = true;
    open(4);
    EXPECT_FALSE(window->Button26->isEnabled());
    QTest::mouseDClick(window->titleLabel, Qt::LeftButton);
    EXPECT_TRUE(window->Button26->isEnabled());
    QTest::mouseDClick(window->labelCfo, Qt::LeftButton);
    EXPECT_FALSE(window->findChild<QLineEdit*>("editDOGFIN")->isReadOnly());
}

TEST_F(RequestsWindow, PaymentTermDialogOnNumberedRequests)
{
    add("docz", {{"", "П"}, {"8/06", "П"}});
    open(3);
    window->DataSource1->moveTo(0);
    window->Action4Execute();   // no number: no dialog
    window->DataSource1->moveTo(1);
    dialogs.expectModal("w_sr", [](ui::Window& w) {
        auto& sr = static_cast<Tw_sr&>(w);
        sr.DateTimePicker1->setDate(QDate(2006, 4, 7));
        sr.Button1->click();
    });
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(column("docz", "SROKZ"), (QStringList{"", "07.04.2006"}));

    QTest::mouseDClick(window->termLabel, Qt::LeftButton);
    window->BitBtn3->click();
    EXPECT_EQ(column("docz", "SROKZ"), (QStringList{"", ""}));
}


TEST_F(RequestsWindow, CentralCompanyClassification)
{
    ws.state.dorn_mode = true;
    add("docz", {{"1/06", "П"}});
    open(3);
    EXPECT_TRUE(shell.calls.contains("sbudp 0"));
    EXPECT_TRUE(shown(window->p1));
    EXPECT_FALSE(shown(window->tbudGroup));
    EXPECT_EQ(window->DBGrid2->gridModel()->columnOf("ZR3"), -1);
    EXPECT_GE(window->DBGrid2->gridModel()->columnOf("ZFO"), 0);

    window->ccb2->addItems({"Ц01/Центр затрат", "Ц02/Другой центр"});   // as the main window fills it
    window->ccb2->setCurrentIndex(1);
    emit window->ccb2->activated(1);
    EXPECT_EQ(column("docz", "ZFO"), QStringList{"Ц02"});
    QTest::mouseDClick(window->findChild<QLineEdit*>("editZFO"), Qt::LeftButton);
    EXPECT_EQ(column("docz", "ZFO"), QStringList{""});
}

// The year's dictionaries name the classification codes in the grid: text codes and numeric activity kinds.
TEST_F(RequestsWindow, CentralCompanyDictionariesNameTheCodes)
{
    ws.state.dorn_mode = true;
    const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2006));
    QDir().mkpath(spr);
    tables::createTable(spr, "ЦФО_Казн", tables::responsibilityCentres);
    tables::createTable(spr, "VIDDT_Казн", tables::activityKinds);
    {
        dbf::Table t = dbf::Table::open(spr, "ЦФО_Казн");
        t.append();
        t.field("ZFO").set("Ц01");
        t.field("ZFON").set("Центр затрат");
        t.post();
        t.append();
        t.field("ZFO").set("0");
        t.field("ZFON").set("Все центры");
        t.post();
        dbf::Table v = dbf::Table::open(spr, "VIDDT_Казн");
        v.append();
        v.field("VIDDT").set(42);
        v.field("VIDDTN").set("Инвестиции");
        v.post();
    }
    add("docz", {{"1/06", "П"}, {"2/06", "П"}});
    setFirst("docz", "ZFO", "Ц01");
    setFirst("docz", "VIDDT", "42");
    open(3);
    const ui::GridModel& grid = *window->DBGrid2->gridModel();
    auto cell = [&](int row, const char* caption) {
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QString::fromUtf8(caption))
                return grid.data(grid.index(row, c), Qt::DisplayRole).toString();
        return QStringLiteral("нет столбца");
    };
    EXPECT_EQ(cell(0, "ЦФО наим."), "Центр затрат");
    EXPECT_EQ(cell(0, "Вид наим."), "Инвестиции");
    EXPECT_EQ(cell(1, "ЦФО наим."), "");   // a blank code names nothing, not the code "0"
}

// What the user sees of a column or a button in each working mode: the column's title or the button's hint,
// nothing where it is hidden. Every field of the record with a caption has its column under that title; a field
// without one (its payment priority, its business-unit code) is left to the detail panel. At 1024x768 the list
// scrolls sideways from the request's number and state.
TEST_F(RequestsWindow, ColumnTitlesAndHintsByWorkingMode)
{
    add("docz", {{"1/06", "П"}});
    struct Case {
        const char* name;   // a field of the grid or a button
        const char* elsewhere;
        const char* central;
    };
    const Case cases[] = {
        {"Button28", "Загрузка заявок из системы Оп.План.", nullptr},
        {"KV", "Кв", "Кв"},
        {"KVIT", " ", " "},
        {"KURSZ", "Курс з.", "Курс з."},
        {"KPPL", "КПП получ.", "КПП получ."},
        {"BNKPOL", "банк получ.", "банк получ."},
        {"BICBPOL", "БИК б.получ.", "БИК б.получ."},
        {"KABP", "К/С б.получ.", "К/С б.получ."},
        {"TPOPL", "Статус", "Статус"},
        {"SUMPP", "Общ.сумма п.п.", "Общ.сумма п.п."},
        {"SUMPR", "Сумма п.п. прописью", "Сумма п.п. прописью"},
        {"VPL", "Вид п.", "Вид п."},
        {"NMPL", "Наимен.пл.", "Наимен.пл."},
        {"INNPL", "ИНН пл.", "ИНН пл."},
        {"KPPP", "КПП плат", "КПП плат"},
        {"ACCPL", "Сч.плат", "Сч.плат"},
        {"BNKPL", "Банк плат", "Банк плат"},
        {"TBUD", "-", "-"},
        {"DOGFIN", "dogfin", "dogfin"},
        {"ZARB", "Контр.ЗОРБ", "Контр.ЗОРБ"},
        {"PR2", "PR", "PR"},
        {"ZR3", "Код заявки", nullptr},
        {"ZFO", nullptr, "ЦФО"},
        {"VIDDT", nullptr, "Вид"},
        {"FPROG", nullptr, "фсп"},
        {"OPL", nullptr, nullptr},
        {"VAYN", nullptr, nullptr},
    };
    for (bool central : {false, true}) {
        SCOPED_TRACE(central);
        ws.state.dorn_mode = central;
        open(3);
        QApplication::processEvents();   // the maximised size of the first show arrives first
        window->setWindowState(Qt::WindowNoState);
        window->resize(1024, 768);
        QApplication::processEvents();
        const ui::Grid& grid = *window->DBGrid2;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const char* expected = central ? c.central : c.elsewhere;
            QString seen;
            if (auto* button = window->findChild<QPushButton*>(QString::fromLatin1(c.name))) {
                if (shown(button))
                    seen = button->toolTip();
            } else if (const int at = grid.gridModel()->columnOf(QString::fromLatin1(c.name)); at >= 0) {
                seen = grid.model()->headerData(at, Qt::Horizontal, Qt::DisplayRole).toString();
            }
            EXPECT_EQ(seen, expected ? QString::fromUtf8(expected) : QString());
        }
        EXPECT_EQ(grid.gridModel()->columnOf("PRINT"), 0);
        EXPECT_EQ(grid.gridModel()->columnOf("N"), 1);
        EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
        window->hide();
    }
}

TEST_F(RequestsWindow, DeletedRequestsLeaveForGoodOnlyWithTheRight)
{
    add("docdel", {{"9/06", "А"}});
    open(5);
    EXPECT_FALSE(window->DBNavigator4->button(ui::Navigator::Delete)->isVisibleTo(window.get()));
    window->hide();
    ws.state.right_delete_requests = true;
    open(5);
    dialogs.expectAsk("Удаляем заявку ? Номер 9/06", ui::Answer::Yes);
    window->DBNavigator4->press(ui::Navigator::Delete);
    EXPECT_TRUE(column("docdel", "N").isEmpty());
}

TEST_F(RequestsWindow, ArchivedDocumentCopiedIntoNewRequests)
{
    ws.state.luma_mode = true;
    tables::createTable(db, "doc0603", tables::paydocRecord);
    {
        dbf::Table t = dbf::Table::open(db, "doc0603");
        t.append();
        t.field("N").set("4/06");
        t.field("D3").set(QDate(2006, 3, 5));
        t.field("SUM").set(250.0);
        t.field("ZZ").set(1);
        t.field("NMPOL").set("ООО Ромашка");
        t.field("R3").set("за март");
        t.post();
    }
    open(4);
    EXPECT_TRUE(shown(window->Button41));
    window->dp1->setDate(QDate(2006, 3, 1));
    window->dp2->setDate(QDate(2006, 3, 31));
    window->Button2->click();
    window->Button41->click();
    EXPECT_EQ(dialogs.lastShown(), "Копия документа создана в НОВЫХ");
    dbf::Table docz = dbf::Table::open(db, "docz");
    docz.first();
    EXPECT_EQ(docz.field("N").asString(), "4/06");
    EXPECT_EQ(docz.field("Z").asString(), "1");
    EXPECT_TRUE(docz.field("KVIT").isBlank());
    EXPECT_TRUE(docz.field("SUM").isBlank());
    EXPECT_TRUE(docz.field("D3").isBlank());
    EXPECT_EQ(docz.field("ZZ").asInt(), 1);
    EXPECT_EQ(docz.field("D1").asDate(), QDate(2006, 3, 15));
    EXPECT_EQ(docz.field("R1").asString(), "--Петрова А.А.");
    EXPECT_EQ(docz.field("R3").asString(), "ПОВТОРНО за март");
    EXPECT_EQ(column("doc0603", "N"), QStringList{"4/06"});
}

// At a usual screen size the list keeps most of the height: the detail panel and the button rows stay compact.
// Pictures of each case are left beside the test program, to be looked at after a run.
TEST_F(RequestsWindow, GridTakesTheFreeHeight)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("requests_window_pictures");
    QDir().mkpath(folder);
    tables::createTable(db, "doc0603", tables::paydocRecord);
    for (int i = 1; i <= 30; ++i) {
        const QByteArray n = QByteArray::number(i) + "/06";
        add("docz", {{n.constData(), "", "ООО Ромашка"}, {n.constData(), "П", "ЗАО Василёк"}});
        add("doc0603", {{n.constData(), "S", "ИП Сидоров", "", "1", "", QDate(2006, 3, 12)}});
    }
    struct Case {
        const char* picture;
        int mode;
        bool central;   // the central company's extra lines, with the forecast right
    };
    const Case cases[] = {{"mode0", 0, false}, {"mode3", 3, false}, {"mode3-central", 3, true}, {"mode4", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ws.state.dorn_mode = ws.state.right_forecast_requests = c.central;
        open(c.mode);
        if (c.mode == 4) {
            window->dp1->setDate(QDate(2006, 3, 1));
            window->Button2->click();
        }
        QApplication::processEvents();   // the maximised size of the first show arrives first
        window->setWindowState(Qt::WindowNoState);
        window->resize(1280, 800);
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.picture) + ".png");
        EXPECT_TRUE(testsupport::saveWindowPng(*window, path)) << path.toStdString();
        EXPECT_EQ(window->width(), 1280);
        ASSERT_EQ(window->DataSource1->rowCount(), 30);
        EXPECT_GE(window->DBGrid2->viewport()->height() / window->DBGrid2->rowHeight(0), 12);
        window->hide();
    }
}

// Tab goes through the fields of the detail panel line by line, as they are read.
TEST_F(RequestsWindow, TabFollowsTheDetailFieldsLineByLine)
{
    add("docz", {{"1/06", ""}});
    for (bool central : {false, true}) {
        SCOPED_TRACE(central);
        ws.state.dorn_mode = central;
        open(0);
        QList<QWidget*> fields;
        for (QLineEdit* e : window->Panel4->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (e->isVisible())
                fields << e;
        QList<QWidget*> visited;
        for (QWidget* w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain())
            if (fields.contains(w))
                visited << w;
        QList<QWidget*> read = fields;
        std::sort(read.begin(), read.end(), [](QWidget* a, QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        EXPECT_EQ(visited, read);
        window->hide();
    }
}

} // namespace

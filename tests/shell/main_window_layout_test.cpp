// The main window's page layout for each kind of user: visible buttons and pages, the first page, the hidden
// switches (which never reveal more than the rights allow), and a picture of the window for each kind.
#include "main_window_fixture.h"

#include "shell/login_window.h"
#include "tables/password.h"

#include <QFile>
#include <QMouseEvent>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace mainwindow_test;

namespace {

// "Button2 Button8" from "2 8".
QSet<QString> buttons(const char* numbers)
{
    // An empty string gives an empty set, so a case can leave its shown or hidden list blank and
    // nothing is checked for it.
    QSet<QString> set;
    for (const QString& n : QString::fromLatin1(numbers).split(u' ', Qt::SkipEmptyParts))
        set.insert(QStringLiteral("Button") + n);
    return set;
}

QSet<QString> words(const char* names)
{
    // The list is kept in a variable because both iterators must come from the same object.
    const QStringList list = QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

QSet<QString> visibleButtons(const shell::MainLayout& layout)
{
    // The layout keeps buttons and pages together in `visible`; the "Button" prefix tells them
    // apart.
    QSet<QString> set;
    for (const QString& name : layout.visible)
        if (name.startsWith(u"Button"))
            set.insert(name);
    return set;
}

QSet<QString> visiblePages(const shell::MainLayout& layout)
{
    // Whatever is not a button counts as a page, so an unexpected name in the layout makes the
    // page comparison fail instead of passing unnoticed.
    QSet<QString> set;
    for (const QString& name : layout.visible)
        if (!name.startsWith(u"Button"))
            set.insert(name);
    return set;
}

// What one kind of user must see. Visible and disabled are independent lists: the central user has
// button 25 in both, shown but greyed, while the regional user has 47 disabled without it being
// visible.
struct KindCase {
    const char* kind;
    shell::UserRecord user;
    const char* visible;   // button numbers
    const char* pages;
    const char* active;
    const char* settingsTitle;
    const char* disabled;  // button numbers
};

// The lists are complete, since whole sets are compared: a button too many fails as surely as one
// missing. Where a list runs over two literals, the first must end in a space, or "54 " and "58"
// would merge into "5458".
const KindCase kKinds[] = {
    {"central", centralUser(),
     "1 2 3 4 6 8 10 14 16 17 19 25 27 28 29 30 32 33 34 35 36 37 38 39 40 41 42 44 45 46 47 48 49 50 51 52 53 54 "
     "58 59 60 62 63 64 65 66 67 68 69",
     "TabSheet1 TabSheet2 TabSheet3 ts4", "TabSheet1", "Бюджет и Настройки", "22 23 24 25"},
    {"regional branch", regionalUser(),
     "1 2 8 12 14 18 21 22 23 24 25 27 28 31 33 35 36 37 38 39 40 41 44 45 46 48 49 50 51 52 53 54 57 59 60 62 63 "
     "66 67",
     "TabSheet1 TabSheet2 TabSheet3 ts4", "TabSheet1", "Бюджет и Настройки", "47"},
    {"engineering subsidiary", subsidiaryUser(),
     "1 4 6 7 9 14 25 27 28 30 32 33 35 36 37 38 39 40 41 44 45 46 48 49 50 51 52 53 54 59 60 62 63 64 65 66 67 69",
     "TabSheet1 TabSheet2 TabSheet3 ts4", "TabSheet1", "Бюджет и Настройки", "22 23 24 25"},
    {"branch workstation", branchUser(),
     "1 6 12 13 14 15 20 25 27 28 33 35 36 37 38 39 40 41 44 45 46 48 49 50 51 52 53 54 57 59 60 62 63 66 67", "TS6",
     "TS6", "Бюджет и Настройки", "47"},
    {"planning user with plan input only", planInputUser(),
     "1 25 35 43 44 45 46 48 49 50 51 52 53 54 57 59 60 62 63 66 67", "TabSheet1 TabSheet2 TabSheet3 ts5", "ts5",
     "Настройки", "47"},
    {"planning user with the finance workstation", planFinanceUser(),
     "1 14 25 27 35 36 37 38 39 40 41 43 44 45 46 48 49 50 51 52 53 54 57 59 60 62 63 66 67",
     "TabSheet1 TabSheet2 TabSheet3 ts5", "ts5", "Настройки", "47"},
    {"planning user with order status only", user({37}),
     "1 14 25 27 35 36 37 38 39 40 41 44 45 46 48 49 50 51 52 53 54 57 59 60 62 63 66 67",
     "TabSheet1 TabSheet2 TabSheet3 ts5", "ts5", "Настройки", "47"},
};

} // namespace

// mainLayout works from the user record alone, so the rules are checked here without creating a
// window or any tables.
TEST(MainLayout, EachKindOfUser)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.kind);
        const shell::MainLayout layout = shell::mainLayout(c.user);
        EXPECT_EQ(visibleButtons(layout), buttons(c.visible));
        EXPECT_EQ(visiblePages(layout), words(c.pages));
        EXPECT_EQ(layout.activePage, QString::fromLatin1(c.active));
        // The title is Cyrillic and needs UTF-8 decoding; the page and button names are plain
        // ASCII, for which Latin-1 is enough.
        EXPECT_EQ(layout.settingsPageTitle, QString::fromUtf8(c.settingsTitle));
        EXPECT_EQ(layout.disabled, buttons(c.disabled));
    }
}

TEST(MainLayout, ButtonsByRightsAndModes)
{
    // Each case looks at the effect of a few rights. Only the listed buttons are checked, so a new
    // button elsewhere in the layout does not disturb these cases.
    struct Case {
        const char* what;
        shell::UserRecord user;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {
        {"F13 shows the budget and its execution report together", user({13}), "17 19 42", ""},
        {"without F13 neither", user({}), "", "17 19 42"},
        {"F21 with F35: no taxpayer control, no deals", user({21, 35, 40}), "32 69", "58 68"},
        {"bills viewer VKS 9 sees the payment schedule", user({}, QStringLiteral("9")), "47", ""},
        {"no bills access hides the first-generation lists", user({}), "25", "22 23 24"},
        {"transfer to accounting needs the centre and F34", user({34}), "", "34"},
        {"the unloads are hidden at start", user({8, 21}), "", "70"},
        {"the presence list follows F33", user({33}), "29", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const shell::MainLayout layout = shell::mainLayout(c.user);
        for (const QString& name : buttons(c.shown))
            EXPECT_TRUE(layout.visible.contains(name)) << name.toStdString();
        for (const QString& name : buttons(c.hidden))
            EXPECT_FALSE(layout.visible.contains(name)) << name.toStdString();
    }
}

TEST(MainLayout, HiddenSwitchesRevealOnlyWhatRightsAllow)
{
    // Names that each hidden switch may bring back: the header, the bottom panel and Label4. They
    // are compared as lists, so their order counts as well as their content.
    struct Case {
        const char* what;
        shell::UserRecord user;
        QStringList header, panel4, label4;
    };
    const Case cases[] = {
        {"central user with every right", user({8, 12, 14, 15, 21, 34}), {"Button70"}, {"Button34"}, {}},
        {"user without the archive and transfer rights", user({21}), {}, {}, {}},
        {"branch with settings and databases only",
         user({12, 15, 35}, {}, QStringLiteral("3")),
         {},
         {},
         {"Button55", "Button61", "TabSheet1", "TabSheet2", "TabSheet3"}},
        {"branch with users only",
         user({14, 35}, {}, QStringLiteral("3")),
         {},
         {},
         {"Button56", "TabSheet1", "TabSheet2", "TabSheet3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const shell::MainLayout layout = shell::mainLayout(c.user);
        EXPECT_EQ(layout.headerReveals, c.header);
        EXPECT_EQ(layout.panel4Reveals, c.panel4);
        EXPECT_EQ(layout.label4Reveals, c.label4);
    }
}

TEST(MainWindow, LaysOutPagesAndButtons)
{
    Bench bench;
    // addParts has no branch for wnd_padm, so the label is added by hand. It must exist before
    // layoutPages, which rewrites its text for a branch user; the other text set first makes that
    // change visible.
    QLabel& deps = bench.standIn(QStringLiteral("wnd_padm")).add<QLabel>(QStringLiteral("Label9"));
    deps.setText(QStringLiteral("Доступ к плану Департамента"));
    bench.main->layoutPages(branchUser());
    EXPECT_EQ(deps.text(), QStringLiteral("АРМ филиала"));
    Twnd_main& w = *bench.main;
    EXPECT_TRUE(w.pageVisible(u"TS6"));
    for (const char* page : {"TabSheet1", "TabSheet2", "TabSheet3", "ts4", "ts5"})
        EXPECT_FALSE(w.pageVisible(QString::fromLatin1(page))) << page;
    EXPECT_EQ(w.PageControl1->currentWidget(), w.page(u"TS6"));
    // The main window is not shown in this test, so isVisible would be false for every button.
    // isHidden reports whether the button itself was hidden, whatever the state of its parents or
    // its page.
    EXPECT_TRUE(w.button(u"Button55")->isHidden());
    EXPECT_FALSE(w.button(u"Button48")->isHidden());

    // The double-click on "Дополнительные операции и настройки" brings back the pages and what the rights allow.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the results can be checked at once
    // without running an event loop.
    QApplication::sendEvent(w.Label4, &dbl);
    EXPECT_TRUE(w.pageVisible(u"TabSheet1"));
    EXPECT_TRUE(w.pageVisible(u"TabSheet3"));
    // The double-click restores the three TabSheet pages for a branch; ts4 is not among the names
    // Label4 reveals and stays hidden.
    EXPECT_FALSE(w.pageVisible(u"ts4"));
    EXPECT_FALSE(w.button(u"Button55")->isHidden());
    EXPECT_TRUE(w.button(u"Button56")->isHidden()); // no F14
    EXPECT_FALSE(w.button(u"Button61")->isHidden());
}

TEST(MainWindow, HeaderDoubleClickShowsFoldersAndRevealsUnloads)
{
    Bench bench;
    // Two of the three lines of the expected message come from the working state: the plan folder
    // and the organisation type. The database folder of the bench is the first line.
    bench.ws->state.inplan_dir = QStringLiteral("/plan/inplan");
    bench.ws->state.org_type_text = QStringLiteral("ДОРН");
    bench.main->layoutPages(centralUser());
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(bench.main->Panel1, &dbl);
    EXPECT_EQ(bench.dialogs.lastShown(), bench.db + QStringLiteral("\n/plan/inplan\nДОРН"));
    EXPECT_FALSE(bench.main->button(u"Button70")->isHidden());

    // A second bench with F21 alone. The same double-click must leave the unloads button hidden,
    // because F8 is missing.
    Bench without;
    without.main->layoutPages(user({21}));
    // sendEvent does not take ownership of the event, so the one on the stack can be sent a second
    // time.
    QApplication::sendEvent(without.main->Panel1, &dbl);
    EXPECT_TRUE(without.main->button(u"Button70")->isHidden());
}

TEST(MainWindow, BottomPanelClickRevealsTransferOnlyWithItsRight)
{
    // Button34 starts hidden even for a user with F34 alone, as the rights table above expects, so
    // its appearance in the first pass comes from the click. The second pass shows that the click
    // gives nothing without the right.
    for (const bool right : {true, false}) {
        Bench bench;
        bench.main->layoutPages(right ? user({34}) : user({}));
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bench.main->Panel4, &click);
        EXPECT_EQ(!bench.main->button(u"Button34")->isHidden(), right);
    }
}

TEST(MainWindow, PlanPageTitleAndOpenersWithoutWindowsDisabled)
{
    Bench bench;
    bench.main->layoutPages(planInputUser());
    EXPECT_EQ(bench.main->pageTitle(u"TabSheet3"), QStringLiteral("Настройки"));
    EXPECT_EQ(bench.main->PageControl1->currentWidget(), bench.main->page(u"ts5"));
    // Nothing is built but the main window: every opener waits for its window, the window's own actions work.
    for (const shell::MainButton& b : shell::mainButtons()) {
        // Openers depend on windows that this bench lacks, whereas Action buttons are handled by
        // the main window itself and must stay usable. The loop covers hidden buttons too, since
        // enabled and visible are separate states.
        const bool own = b.opening == shell::Opening::Action;
        EXPECT_EQ(bench.main->button(QString::fromLatin1(b.name))->isEnabled(), own) << b.name;
    }
}

TEST(MainWindow, OpenerEnabledOnceItsWindowsExist)
{
    Bench bench;
    // The windows are created before layoutPages because the enabled states are read after that
    // call. Button2 and Button14 share wnd_z, so one window serves both.
    bench.standIn(QStringLiteral("wnd_z"));
    bench.standIn(QStringLiteral("wg_plan"));
    bench.main->layoutPages(user({1, 38, 39}));
    EXPECT_TRUE(bench.main->button(u"Button2")->isEnabled());
    EXPECT_TRUE(bench.main->button(u"Button14")->isEnabled());
    EXPECT_FALSE(bench.main->button(u"Button35")->isEnabled()); // plan input needs wg_inplan too
    EXPECT_FALSE(bench.main->button(u"Button4")->isEnabled());
    EXPECT_TRUE(bench.main->button(u"Button53")->isEnabled()); // the transfer is the main window's own
}

TEST(MainWindow, PicturesForEachKindOfUser)
{
    // Beside the test program, to be looked at after a run.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("main_window_pictures"));
    QDir().mkpath(folder);
    const struct {
        const char* file;
        shell::UserRecord user;
    } kinds[] = {
        {"central", centralUser()},          {"regional", regionalUser()},   {"subsidiary", subsidiaryUser()},
        {"branch", branchUser()},            {"planning", planInputUser()},
    };
    for (const auto& kind : kinds) {
        Bench bench;
        // With a window behind every opener, no button is greyed merely because its target is
        // absent, and the pictures show the effect of the rights.
        bench.standInAll();
        // No login runs here, so the date and the user's name are filled in directly to give the
        // header its usual look.
        bench.ws->state.work_date = QStringLiteral("14.12.2026");
        bench.main->userLabel->setText(QStringLiteral("Иванов И.И."));
        bench.main->layoutPages(kind.user);
        bench.main->resize(1100, 620);
        const QString path = QDir(folder).filePath(QString::fromLatin1(kind.file) + QStringLiteral(".png"));
        // Only the saving is checked; whether the picture looks right is left to the person who
        // opens it.
        EXPECT_TRUE(testsupport::saveWindowPng(*bench.main, path)) << path.toStdString();
    }
}

TEST(MainWindow, ShowRunsTheLoginThenLaysOutForThatUser)
{
    Bench bench;
    tables::createTable(bench.db, QStringLiteral("nms"), tables::userRecord);
    {
        // The block closes the users table before the login window reads it.
        dbf::Table users = dbf::Table::open(bench.db, QStringLiteral("nms"));
        users.append();
        users.field("KOD").set("FIL");
        users.field("FIO").set("Филиал");
        // P holds the hash, while the login window below is given the password as typed, so the
        // test passes through the real password comparison.
        users.field("P").set(QString::fromLatin1(tables::hashPassword(QStringLiteral("ПАРОЛЬ"))));
        // F35 together with department 12 makes this a branch user. That is why the test ends by
        // expecting TS6 as the current page and TabSheet1 hidden.
        users.field("F35").set(true);
        users.field("DEPS").set("12");
        users.post();
    }
    bench.ws->create(bench.ws->wnd_p);
    // The handler must be registered before show(), because the login is modal and runs inside
    // that call. It plays the user: fills in both fields and presses the button.
    bench.dialogs.expectModal(QStringLiteral("wnd_p"), [](ui::Window& w) {
        auto& login = static_cast<Twnd_p&>(w);
        login.Edit1->setText(QStringLiteral("FIL"));
        login.Edit2->setText(QStringLiteral("ПАРОЛЬ"));
        login.BitBtn1->click();
    });
    bench.main->show();
    EXPECT_FALSE(bench.ws->quitRequested());
    EXPECT_EQ(bench.ws->state.user_login, QStringLiteral("FIL"));
    EXPECT_EQ(bench.main->userLabel->text(), QStringLiteral("Филиал"));
    EXPECT_EQ(bench.main->PageControl1->currentWidget(), bench.main->page(u"TS6"));
    EXPECT_FALSE(bench.main->pageVisible(u"TabSheet1"));
}

TEST(MainWindow, CancelledLoginEndsTheProgram)
{
    Bench bench;
    bench.ws->create(bench.ws->wnd_p);
    // Closing the window without entering anything stands for a cancelled login. The main window
    // must then ask to quit instead of laying out its pages.
    bench.dialogs.expectModal(QStringLiteral("wnd_p"), [](ui::Window& w) { w.close(); });
    bench.main->show();
    EXPECT_TRUE(bench.ws->quitRequested());
}

TEST(MainWindow, MissingSettingsRecordStopsAtCreation)
{
    // Bench cannot be used, as its constructor writes the settings table whose absence is tested.
    // The workstation is built by hand over an empty folder.
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws(home.path(), dialogs);
    dialogs.expectError(QStringLiteral("Нет доступа к Базам Данных.Работа программы завершена"));
    ws.create(ws.wnd_main);
    EXPECT_TRUE(ws.quitRequested());
    // The output folders are made even though the start is broken off.
    EXPECT_TRUE(QDir(home.path()).exists(QStringLiteral("out_sbud/kor")));
}

namespace {

// Overwrites the settings table with bytes no engine reads; returns the engine's error for it.
QString damageSettings(const QString& db)
{
    // resolve turns the table name into the path of its file, so the helper damages the very file
    // that the program will open.
    QFile f(dbf::Table::resolve(db, QStringLiteral("data")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a table");
    // Closing flushes the bytes to disk; otherwise the open below could still find an empty file.
    f.close();
    try {
        // The engine is asked for its own message, which the tests then expect in the dialog. They
        // therefore need no change when the engine words the error differently.
        dbf::Table::open(db, QStringLiteral("data"));
    } catch (const dbf::Error& e) {
        return e.text();
    }
    return {};
}

} // namespace

TEST(MainWindow, UnreadableSettingsEndTheProgramBeforeAnyMenu)
{
    // Damaged after the start: the show fails before the login, and no menu may be left without one.
    Bench bench;
    // The login window exists but no modal run is announced to the dialogs, because the show must
    // fail before it gets that far.
    bench.ws->create(bench.ws->wnd_p);
    bench.dialogs.expectError(damageSettings(bench.db));
    bench.main->show();
    EXPECT_TRUE(bench.ws->quitRequested());
    // An empty user name confirms that nobody was logged in by the time the program gave up.
    EXPECT_TRUE(bench.ws->state.user_fio.isEmpty());

    // Damaged before the start: the program ends at the main window's creation.
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    const QString db = QDir(home.path()).filePath(QStringLiteral("db"));
    QDir().mkpath(db);
    tables::createTable(db, QStringLiteral("data"), tables::settingsRecord);
    // The argument is evaluated first, so the file is damaged and the error announced before the
    // workstation and its main window are created.
    dialogs.expectError(damageSettings(db));
    ui::Workstation ws(home.path(), dialogs);
    ws.create(ws.wnd_main);
    EXPECT_TRUE(ws.quitRequested());
}

TEST(MainWindow, RightsShowTheButtonsOfModuleWindows)
{
    // F18 shows the rouble orders' send button, F19 the reconciliation's "В архив"; the login hides them otherwise.
    for (const bool rights : {true, false}) {
        SCOPED_TRACE(rights);
        Bench bench;
        // Both windows must be built before layoutPages, which reaches into them to show or hide
        // these buttons. The references stay valid because the same widgets are kept throughout.
        QWidget& send = *bench.standIn(QStringLiteral("wnd_rpp")).findChild<QWidget*>(QStringLiteral("BitBtn5"));
        QWidget& archive = *bench.standIn(QStringLiteral("wnd_kv")).findChild<QWidget*>(QStringLiteral("BitBtn4"));
        bench.main->layoutPages(rights ? user({18, 19}) : user({}));
        EXPECT_EQ(send.isHidden(), !rights);
        EXPECT_EQ(archive.isHidden(), !rights);
    }
}

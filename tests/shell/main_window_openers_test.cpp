// Each opener of the main window: the mode variables it sets, the target's components it changes, and how it
// shows the target (modal or not).
#include "main_window_fixture.h"

#include "budget/twnd_bud.h"
#include "ui/data_source.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using namespace mainwindow_test;

namespace {

using Check = std::function<void(Bench&)>;

// One press of a main window button. `button` and `target` are object names, `modal` tells how the
// target is run, and `check` looks at the state and the components after the press. It may be
// empty when showing the window is all that matters. `dorn` switches on the central company mode
// for that case.
struct OpenerCase {
    const char* button;
    const char* target;
    bool modal;
    Check check;
    bool dorn = false;
};

// The grid's visible columns, in order.
QString visibleColumns(Bench& b)
{
    // Reads the columns from the grid's model, so the result reflects what the opener changed and
    // not the list the fixture put in.
    QStringList shown;
    for (const ui::Column& c : b.of("wnd_fc").findChild<ui::Grid*>("DBGrid1")->gridModel()->columns())
        if (c.visible)
            shown << c.field;
    return shown.join(u' ');
}

QWidget& part(Bench& b, const char* window, const char* name)
{
    // The component must exist: findChild returns null for an unknown name and the result is
    // dereferenced at once. Asking for QWidget finds a component of whatever widget class it has.
    return *b.of(QString::fromLatin1(window)).findChild<QWidget*>(QString::fromLatin1(name));
}

// Mode variables are preset to the opposite of what the openers set, so that every assignment shows.
void presetState(ui::WorkingState& st)
{
    // Numbers such as 9 and 7 are values no case below expects, so a mode left unset cannot pass
    // for one that was set.
    st.req_mode = 9;
    st.bud_pick_allowed = false;
    st.from_plan_page = true;
    st.acc_pick_to_order = true;
    st.acc_edit = false;
    st.pick_caller = 7;
    st.pos_archive = false;
    st.bud_mode = 0;
    st.bud_receipts = true;
    st.dgv_for_request = true;
    st.dgv_archive = true;
    st.cpty_view_only = false;
    st.spr_kind = 0;
    st.vks_list_state = 9;
    st.fc_receipts = false;
}

// The same names occur on both sides: "Button16" as the first field is the main window's button,
// while part(b, "wnd_z", "Button16") is a component of the requests window. Several buttons share
// a target and differ only in the modes they set, which is why each has its own check.
const OpenerCase kCases[] = {
    {"Button2", "wnd_z", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.req_mode, 0);
         EXPECT_TRUE(b.ws->state.bud_pick_allowed);
         EXPECT_FALSE(b.ws->state.from_plan_page);
         EXPECT_TRUE(part(b, "wnd_z", "p1").isEnabled());
         EXPECT_TRUE(part(b, "wnd_z", "Button21").isHidden());
     }},
    {"Button8", "wnd_z", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.req_mode, 2);
         EXPECT_FALSE(b.ws->state.bud_pick_allowed);
         EXPECT_FALSE(part(b, "wnd_z", "p1").isEnabled());
     }},
    {"Button3", "wnd_z", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.req_mode, 3);
         EXPECT_FALSE(part(b, "wnd_z", "p1").isEnabled());
         EXPECT_TRUE(part(b, "wnd_z", "Button21").isHidden());
     }},
    {"Button16", "wnd_z", false,
     [](Bench& b) {
         // Mode 4 is shared by Button16, Button38 and Button51. The plan page flag separates the
         // first two, being false here and true for Button38.
         EXPECT_EQ(b.ws->state.req_mode, 4);
         EXPECT_TRUE(b.ws->state.bud_pick_allowed);
         EXPECT_FALSE(b.ws->state.from_plan_page);
         EXPECT_TRUE(part(b, "wnd_z", "Button16").isHidden());
         EXPECT_FALSE(part(b, "wnd_z", "Button21").isHidden()); // "ФинДеп" in the central company mode
     },
     true},
    {"Button16", "wnd_z", false, [](Bench& b) { EXPECT_TRUE(part(b, "wnd_z", "Button21").isHidden()); }},
    {"Button14", "wnd_z", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.req_mode, 5);
         EXPECT_FALSE(part(b, "wnd_z", "Button16").isHidden());
         EXPECT_TRUE(part(b, "wnd_z", "Button21").isHidden());
         EXPECT_FALSE(part(b, "wnd_z", "p1").isEnabled());
     }},
    {"Button38", "wnd_z", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.req_mode, 4);
         EXPECT_TRUE(b.ws->state.from_plan_page);
     }},
    {"Button51", "wnd_z", false,
     [](Bench& b) {
         // The same mode 4 as Button16, but with the request tools disabled one by one, including
         // the panel p1.
         EXPECT_EQ(b.ws->state.req_mode, 4);
         for (const char* name : {"Button13", "Button6", "Button42", "Button5", "Button25", "Button14", "Button15",
                                  "Button41", "p1"})
             EXPECT_FALSE(part(b, "wnd_z", name).isEnabled()) << name;
     }},
    {"Button60", "wnd_z", false,
     [](Bench& b) {
         // Mode 5 as for Button14; in addition the navigator and Panel4 are disabled.
         EXPECT_EQ(b.ws->state.req_mode, 5);
         EXPECT_FALSE(part(b, "wnd_z", "DBNavigator4").isEnabled());
         EXPECT_FALSE(part(b, "wnd_z", "Panel4").isEnabled());
     }},
    {"Button4", "wnd_rpp", false, [](Bench& b) { EXPECT_TRUE(b.ws->state.acc_pick_to_order); }},
    {"Button26", "wnd_dgv", false,
     [](Bench& b) {
         EXPECT_FALSE(b.ws->state.dgv_for_request);
         EXPECT_FALSE(b.ws->state.dgv_archive);
     }},
    {"Button28", "Wnd_k", false, [](Bench& b) { EXPECT_TRUE(b.ws->state.cpty_view_only); }},
    {"Button33", "wnd_spr", false, [](Bench& b) { EXPECT_EQ(b.ws->state.spr_kind, 10); }},
    {"Button6", "wnd_acc", false,
     [](Bench& b) {
         EXPECT_FALSE(b.ws->state.acc_pick_to_order);
         EXPECT_TRUE(b.ws->state.acc_edit);
         // Index 0 is the first of the three items the fixture gives rg1, "все", so the list opens
         // unfiltered.
         EXPECT_EQ(b.of("wnd_acc").findChild<ui::RadioGroup*>("rg1")->itemIndex(), 0);
         EXPECT_TRUE(part(b, "wnd_acc", "Button2").isEnabled());
     }},
    {"Button54", "wnd_acc", false,
     [](Bench& b) {
         EXPECT_TRUE(b.ws->state.acc_edit);
         EXPECT_EQ(b.of("wnd_acc").findChild<ui::RadioGroup*>("rg1")->itemIndex(), 0);
         // The state matches that of Button6; the difference lies in the components, with Button2
         // disabled and Button3 hidden.
         EXPECT_FALSE(part(b, "wnd_acc", "Button2").isEnabled());
         EXPECT_TRUE(part(b, "wnd_acc", "Button3").isHidden());
     }},
    {"Button48", "wnd_vn", false,
     [](Bench& b) {
         EXPECT_TRUE(part(b, "wnd_vn", "DBNavigator1").isHidden());
     }},
    {"Button18", "wnd_pos", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.pick_caller, 0);
         EXPECT_FALSE(b.ws->state.pos_archive);
     }},
    {"Button21", "wnd_pos", false, [](Bench& b) { EXPECT_TRUE(b.ws->state.pos_archive); }},
    {"Button52", "wnd_pos", false, [](Bench& b) { EXPECT_TRUE(b.ws->state.pos_archive); }},
    {"Button39", "wnd_pos", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.pick_caller, 0);
         EXPECT_TRUE(b.ws->state.pos_archive);
         // Button21 and Button52 also set the archive flag, but here the caption is checked as
         // well.
         EXPECT_EQ(b.of("wnd_pos").findChild<QLabel*>("Panel1")->text(), QStringLiteral("Архив Поступлений"));
     }},
    {"Button17", "wnd_bud", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.bud_mode, 1);
         EXPECT_FALSE(b.ws->state.bud_receipts);
         EXPECT_FALSE(b.ws->state.from_plan_page);
     }},
    {"Button19", "wnd_bud", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.bud_mode, 1);
         EXPECT_TRUE(b.ws->state.bud_receipts);
     }},
    {"Button36", "wnd_bud", false,
     [](Bench& b) {
         // Button36 and Button37 repeat the pair Button17 and Button19, expenses and receipts,
         // with the plan page flag set.
         EXPECT_TRUE(b.ws->state.from_plan_page);
         EXPECT_FALSE(b.ws->state.bud_receipts);
     }},
    {"Button37", "wnd_bud", false,
     [](Bench& b) {
         EXPECT_TRUE(b.ws->state.from_plan_page);
         EXPECT_TRUE(b.ws->state.bud_receipts);
     }},
    {"Button42", "w_bqel", true,
     [](Bench& b) {
         // The expected text is the current year followed by "1": during 2026 it is "20261".
         EXPECT_EQ(b.of("w_bqel").findChild<QComboBox*>("edit2")->currentText(),
                   QString::number(QDate::currentDate().year()) + u'1');
     }},
    {"Button40", "w_bqel", true,
     [](Bench& b) { EXPECT_TRUE(b.of("w_bqel").findChild<QComboBox*>("edit2")->currentText().endsWith(u'1')); }},
    {"Button22", "wnd_vks", false,
     [](Bench& b) {
         // The preset 9 must be replaced by the state of the list asked for, 0 here and 3 for
         // Button25, and the caption must follow it.
         EXPECT_EQ(b.ws->state.vks_list_state, 0);
         EXPECT_EQ(b.of("wnd_vks").findChild<QLabel*>("Panel7")->text(), QStringLiteral("Недооформленные"));
     }},
    {"Button25", "wnd_vks", false,
     [](Bench& b) {
         EXPECT_EQ(b.ws->state.vks_list_state, 3);
         EXPECT_EQ(b.of("wnd_vks").findChild<QLabel*>("Panel7")->text(), QStringLiteral("Архивы"));
     }},
    {"Button49", "wnd_fc", false,
     [](Bench& b) {
         EXPECT_FALSE(b.ws->state.fc_receipts);
         // Panel3 is 800 pixels wide in the fixture. Here Panel4 gets 20 less than half of that
         // and leaves room for Panel5; for Button50, which hides Panel5, it gets 20 less than the
         // whole.
         EXPECT_EQ(part(b, "wnd_fc", "Panel4").width(), 380);
         EXPECT_FALSE(part(b, "wnd_fc", "Panel5").isHidden());
         // 13 of the fixture's 25 columns stay visible, DEB among them. The receipts list of
         // Button50 shows KRE in its place and 14 columns altogether.
         EXPECT_EQ(visibleColumns(b), QStringLiteral("DK DATA NUM DEB INNPOL PAC POL PBIC OSN NAZN DPP PKS PBN"));
     }},
    {"Button50", "wnd_fc", false,
     [](Bench& b) {
         EXPECT_TRUE(b.ws->state.fc_receipts);
         EXPECT_EQ(part(b, "wnd_fc", "Panel4").width(), 780);
         EXPECT_TRUE(part(b, "wnd_fc", "Panel5").isHidden());
         EXPECT_EQ(visibleColumns(b), QStringLiteral("DK DATA NUM KRE OSN NAZN DPP KPP R2 NMPL R3 R4 R5 R6"));
     }},
    {"Button68", "w_finn", true, {}},
    {"Button69", "w_pri", true, {}},
    {"Button41", "wg_ac", true, {}},
};

} // namespace

TEST(MainWindowOpeners, SetModesAndShowTheirWindow)
{
    for (const OpenerCase& c : kCases) {
        SCOPED_TRACE(std::string(c.button) + (c.dorn ? " in the central company mode" : ""));
        Bench bench;
        bench.standInAll();
        // The rights are broad enough to enable every button in the table, so that one user serves
        // all the cases.
        bench.main->layoutPages(user({1, 2, 3, 4, 6, 8, 9, 10, 11, 13, 14, 20, 24, 30, 38, 39}, QStringLiteral("1")));
        // Comes after layoutPages, so the presets stand untouched up to the click.
        presetState(bench.ws->state);
        bench.ws->state.dorn_mode = c.dorn;
        const QString target = QString::fromLatin1(c.target);
        // Must precede the click: a modal window runs and ends inside click(), and the handler is
        // what ends it.
        if (c.modal)
            bench.dialogs.expectModal(target, [](ui::Window& w) { w.setModalResult(ui::ModalResult::Ok); });
        QPushButton* button = bench.main->button(QString::fromLatin1(c.button));
        // click() does nothing on a disabled button. Stopping here names the real cause, before
        // the checks below fail for a window that was not opened.
        ASSERT_TRUE(button->isEnabled());
        button->click();
        bench.dialogs.verifyDone();
        StandIn& shown = bench.of(target);
        EXPECT_EQ(shown.shows, 1);
        // A modal window has already closed when click() returns, while an ordinary one stays
        // open.
        EXPECT_EQ(shown.isVisible(), !c.modal);
        // An empty std::function tests as false, and calling it would throw.
        if (c.check)
            c.check(bench);
        EXPECT_TRUE(bench.dialogs.shown().isEmpty()) << bench.dialogs.lastShown().toStdString();
    }
}

TEST(MainWindowOpeners, EveryWindowOpenerShowsItsTarget)
{
    // The openers that only show their window: each shows exactly its own.
    for (const shell::MainButton& b : shell::mainButtons()) {
        if (b.opening != shell::Opening::Show)
            continue;
        SCOPED_TRACE(b.name);
        Bench bench;
        bench.standInAll();
        bench.main->layoutPages(user({}));
        // Routing only: the modes that disable some of these buttons are tested with the layout.
        QPushButton* button = bench.main->button(QString::fromLatin1(b.name));
        // The user has no rights, so the button may be disabled, and click() would then be
        // ignored.
        button->setEnabled(true);
        button->click();
        int shownWindows = 0;
        // Counts over all the targets, so an opener that brings up a second window as well is
        // caught, not only one that shows the wrong window.
        for (const QString& name : allTargets())
            shownWindows += bench.of(name).isVisible() ? 1 : 0;
        EXPECT_EQ(shownWindows, 1);
        EXPECT_TRUE(bench.of(QString::fromLatin1(b.target)).isVisible());
    }
}

TEST(MainWindowOpeners, ArchiveOfExpensesKeepsRequestToolsOffForTheRun)
{
    Bench bench;
    bench.standInAll();
    bench.main->layoutPages(branchUser());
    bench.main->button(u"Button51")->click();
    // The window is hidden between the two presses so that the second one opens it afresh, as a
    // user would after closing it.
    bench.of("wnd_z").hide();
    bench.main->button(u"Button60")->click();
    // Button51 disabled this tool. Opening through Button60 afterwards must not give it back.
    EXPECT_FALSE(part(bench, "wnd_z", "Button13").isEnabled());
    EXPECT_FALSE(part(bench, "wnd_z", "p1").isEnabled());
}

// The settlement accounts list takes "По умолчанию" and the status switch away; the full accounts list opened
// after it gives them back.
TEST(MainWindowOpeners, AccountsListAfterSettlementAccountsHasItsButtonsBack)
{
    Bench bench;
    bench.standInAll();
    bench.main->layoutPages(centralUser());
    // Leaves Button2 disabled and Button3 hidden in the shared accounts window, the state that
    // Button6 has to undo.
    bench.main->button(u"Button54")->click();
    bench.of("wnd_acc").hide();
    bench.main->button(u"Button6")->click();
    EXPECT_TRUE(part(bench, "wnd_acc", "Button2").isEnabled());
    EXPECT_FALSE(part(bench, "wnd_acc", "Button3").isHidden());
}

// The requests window sets itself up for its mode when it is shown: opened in another mode while it is open,
// it is shown anew.
TEST(MainWindowOpeners, RequestsWindowOpenAlreadyComesUpInTheModeAsked)
{
    Bench bench;
    bench.standInAll();
    bench.main->layoutPages(user({1, 2, 3}));
    bench.main->button(u"Button2")->click();
    // The window is still open in mode 0 at this point; it is deliberately not hidden first.
    bench.main->button(u"Button8")->click();
    EXPECT_EQ(bench.ws->state.req_mode, 2);
    // One showing per press. A count of 1 would mean that the mode variable had changed while the
    // window kept its set-up for the earlier mode.
    EXPECT_EQ(bench.of("wnd_z").shows, 2);
    EXPECT_TRUE(bench.of("wnd_z").isVisible());
}

TEST(MainWindowOpeners, MissingComponentOfTargetIsReportedByName)
{
    Bench bench;
    StandIn* bare = nullptr;
    // Created without standIn, so addParts does not run and the window has the right name but none
    // of its components.
    bench.ws->create(bare).setObjectName(QStringLiteral("wnd_z"));
    bench.main->layoutPages(user({1}));
    bench.dialogs.expectError(QStringLiteral("В окне wnd_z нет элемента p1"));
    bench.main->button(u"Button2")->click();
    // The error breaks off the opening, so a half-prepared window does not appear.
    EXPECT_FALSE(bare->isVisible());
}

TEST(MainWindowOpeners, ExitEndsTheProgram)
{
    Bench bench;
    bench.main->layoutPages(user({}));
    bench.main->button(u"Button1")->click();
    EXPECT_TRUE(bench.ws->quitRequested());
}

// "Бюджет" opens the budget window in work mode on the business date's quarter; "Дох.бюджет" while it is open
// brings it up again on the receipts budget.
TEST(MainWindowOpeners, BudgetOpensInWorkModeAndAgainOnReceipts)
{
    Bench bench;
    // August falls in the third quarter, hence the table names ending in 20263: b20263 for the
    // expenses budget and bp20263 for the receipts.
    bench.ws->state.work_date = QStringLiteral("15.08.2026");
    for (const char* table : {"b20263", "bp20263"})
        tables::createTable(bench.db, QString::fromLatin1(table), tables::budgetRow);
    // The real budget window takes the place of a StandIn here, because the test reads its caption
    // and the view it shows.
    Twnd_bud& bud = bench.ws->create(bench.ws->wnd_bud);
    bench.main->layoutPages(user({}));
    for (const char* name : {"Button17", "Button19"})
        bench.main->button(QString::fromLatin1(name))->setEnabled(true);
    bench.main->button(u"Button17")->click();
    ASSERT_TRUE(bud.isVisible());
    EXPECT_EQ(bench.ws->state.bud_mode, 1);
    EXPECT_EQ(bud.Panel1->text(), "Справочник статей бюджета b20263");
    EXPECT_EQ(bud.shownView(), bud.Qve1);
    // Pressed while the window is still open on the expenses budget: both the caption and the view
    // must change over to the receipts table.
    bench.main->button(u"Button19")->click();
    EXPECT_EQ(bud.Panel1->text(), "Справочник статей бюджета bp20263");
    EXPECT_EQ(bud.shownView(), bud.Qv11);
    bud.hide();
}

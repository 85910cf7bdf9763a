// The department requests window opened from the main window: its look per state, new requests and copies,
// deletion and the hand-back through the mailbox, sending with the plan check, withdrawal, two copies at once,
// the pickers, search and filter.
#include "requests_window.h"

#include "planning/pickers.h"
#include "planning/tw_mz.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"
#include "std_string.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace plantest;
using planning::Action;
using planning::Request;

namespace {

// A null value and a blank text both come out as an empty string, so the checks need not tell them
// apart.
QString windowField(const Request& r, const char* f) { return r.value(QString::fromLatin1(f)).toString().trimmed(); }

// windowLook works from the state and a few flags alone, so the whole table is checked without
// opening a window.
TEST(WindowLook, StatesInBothModes)
{
    using enum Action;
    struct Case {
        std::optional<int> stat;
        bool reception;
        const char* label;
        const char* colour;
        bool editPanels;
        QList<Action> actions;
    };
    // State 2 looks the same in both modes. An unknown state and no state at all are treated
    // alike: the department can still create and print, while reception is offered nothing.
    const Case cases[] = {
        {1, false, "НОВАЯ", "yellow", true, {New, Copy, Print, Delete, Defer, Send, Approval}},
        {1, true, "НОВАЯ", "yellow", true, {Delete, Defer, Accept}},
        {2, false, "НА СОГЛАСОВАНИЕ", "fuchsia", false, {New, Copy, Print, Cancel}},
        {2, true, "НА СОГЛАСОВАНИЕ", "fuchsia", false, {New, Copy, Print, Cancel}},
        {3, false, "ПРИЕМ К ОПЛАТЕ", "aqua", false, {New, Copy, Print, Cancel, Include, Register}},
        {3, true, "ПРИЕМ К ОПЛАТЕ", "aqua", false, {Return, Accept}},
        {4, false, "В ОПЛАТЕ", "lime", false, {New, Copy, Print, Include, Register}},
        {5, true, "ОПЛАЧЕНА", "silver", false, {New, Copy, Print, TotalPaid}},
        {6, false, "ОТКАЗ", "red", false, {New, Copy, Print}},
        {7, false, "ОТЛОЖЕНА", "purple", false, {New, Copy, Print, TotalPaid, Renew}},
        {9, false, "НЕИЗВЕСТНО", "red", false, {New, Print}},
        {std::nullopt, false, "НЕИЗВЕСТНО", "red", false, {New, Print}},
        {9, true, "ЗАЯВОК НЕТ", "red", false, {}},
        {std::nullopt, true, "ЗАЯВОК НЕТ", "red", false, {}},
    };
    for (const Case& c : cases) {
        const planning::Look look = planning::windowLook({c.stat, c.reception});
        // The -1 for a missing state is used only in the text of a failing check; windowLook
        // itself gets the empty optional.
        const std::string what = std::to_string(c.stat.value_or(-1)) + (c.reception ? " reception" : " department");
        EXPECT_EQ(str(look.label), c.label) << what;
        EXPECT_EQ(str(look.colour), c.colour) << what;
        EXPECT_EQ(look.editPanels, c.editPanels) << what;
        // Both lists are sorted as copies, so the order in which actions are written in the table
        // or returned does not matter.
        QList<Action> actions = look.actions;
        QList<Action> expected = c.actions;
        std::sort(actions.begin(), actions.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(actions, expected) << what;
    }
    // A new request of the department's own, one received for approval and one the treasury returned.
    EXPECT_EQ(str(planning::windowLook({1, false, true}).label), "ПОЛУЧЕНА НА СОГЛАСОВАНИЕ");
    // The third flag marks a request received for approval. It is still in state 1, but unlike the
    // department's own new request it cannot be edited or deferred.
    EXPECT_FALSE(planning::windowLook({1, false, true}).editPanels);
    EXPECT_FALSE(planning::windowLook({1, false, true}).offers(Action::Defer));
    EXPECT_EQ(str(planning::windowLook({1, false, false, true}).label), "ВОЗВРАТ из Казначейства");
    EXPECT_TRUE(planning::windowLook({1, false, false, true}).statePanelOlive);
    EXPECT_TRUE(planning::windowLook({3, true}).statePanel);
    EXPECT_TRUE(planning::windowLook({5, false, false, false, false, true}).statePanelOlive);
}


// The table of requests appears with the first showing of the window, and each new request takes
// the next number of its department.
TEST_F(RequestsWindow, FirstShowingMakesTheTableAndNewRequestsAreNumbered)
{
    run("DEP2", [&](Tw_mz& w) {
        EXPECT_TRUE(dbf::Table::exists(f.plan, "docdpz2"));
        EXPECT_EQ(str(w.LabelState->text()), "НЕИЗВЕСТНО");
        // isVisibleTo asks whether the button would be seen with the window shown, so the answer
        // does not depend on the window being on screen.
        EXPECT_FALSE(w.Button17->isVisibleTo(&w));
        w.Button15->click();
        w.Button15->click();
        EXPECT_EQ(str(w.ln->text()), "2");
        EXPECT_EQ(str(w.LabelState->text()), "НОВАЯ");
        // The window stands on the request made last, number 2.
        EXPECT_EQ(str(windowField(currentOf(w), "NUM")), "101/09/2");
    });
    // Read back from the table after the window is done, so these checks cover what was stored and
    // not what the screen held.
    const QList<Request> rows = requests();
    ASSERT_EQ(rows.size(), 2);
    const Request& r = rows[0];
    EXPECT_EQ(str(windowField(r, "NUM")), "101/09/1");
    EXPECT_EQ(str(windowField(r, "ORG")), "101-09-1a0s0");
    EXPECT_EQ(r.value("DZ").toDate(), QDate(2009, 3, 15));
    EXPECT_EQ(r.value("STAT").toInt(), 1);
    EXPECT_EQ(r.value("TIPP").toInt(), 2);
    EXPECT_EQ(r.value("ND1").toInt(), 2);
    EXPECT_EQ(str(windowField(r, "FIOZ")), "Департамент строительства");
    EXPECT_EQ(r.value("KURSZ").toDouble(), 1.0);
    // The counter holds the last number given out, not the next one.
    EXPECT_EQ(str(f.counter("2")), "2");
}

TEST_F(RequestsWindow, UserWithoutDepartmentPicksOne)
{
    // Registered before run(), because the department is asked for while the requests window is
    // being opened.
    dialogs.expectModal("wg_dep", [](ui::Window& w) {
        auto& picker = static_cast<Twg_dep&>(w);
        // The box is hidden when a department is picked and visible when the same window picks a
        // budget article, as FieldHandlersAndPickers checks.
        EXPECT_FALSE(picker.cb1->isVisibleTo(&picker));
        picker.DataSource1->moveTo(1);   // ordered by code: 101, 121, 122
        picker.DBGrid1DblClick();
    });
    run("BOSS", [&](Tw_mz& w) {
        EXPECT_EQ(w.mz_cur_dep, 21);
        EXPECT_EQ(str(w.mz_cur_dep_name), "Дирекция");
    });
}

// 9999 is the last number a counter can give. Creating the request then has to fail before
// anything is written, or a request without a number would stay in the table.
TEST_F(RequestsWindow, NumberRefusedWritesNothing)
{
    dbf::Table dep = dbf::Table::open(f.db, "dep");
    dep.first();
    dep.edit();
    dep.field("R2").set(QStringLiteral("9999"));
    dep.post();
    run("DEP2", [&](Tw_mz& w) {
        dialogs.expectError("Счетчик заявок департамента 2 исчерпан (9999). Номер не выдан");
        w.Button15->click();
    });
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(RequestsWindow, SendingChecksThenPlanThenState)
{
    // The total of 1001 is 1000 on the main article and 1 on article Z9 of position 2. Z9 has no
    // plan, so the overrun is exactly that 1,00.
    ready("2", 1000, {{"NS2", "Z9"}, {"ND2", 2}, {"SUMZ2", 1.0}, {"SUMZ", 1001.0}});
    run("DEP2", [&](Tw_mz& w) {
        w.Button18->click();
        EXPECT_EQ(str(w.LabelState->text()), "НОВАЯ");
    });
    // Position 2 has no plan: its account shows, and the send is refused.
    QStringList shown = dialogs.shown();
    EXPECT_TRUE(shown.contains("В плановом бюджете не найдена статья 2 Z9"));
    EXPECT_TRUE(shown.contains("Операция отменяется. Перерасход по бюджету составляет  -1,00руб."));
    EXPECT_EQ(str(dialogs.lastShown()), "Для оформления заявки обратитесь в Дирекцию экон.план. и бюдж.");
    Request r = requests()[0];
    // The refused attempt still leaves its traces in the request: the mark in SR2 and the number
    // it was given.
    EXPECT_EQ(str(windowField(r, "SR2")), "!");
    EXPECT_EQ(str(windowField(r, "NUM")), "101/09/1");   // numbered at the first send

    // Without position 2 it fits the plan: sent.
    dbf::Table t = dbf::Table::open(f.plan, f.requests("2"));
    t.first();
    t.edit();
    t.field("NS2").set(QVariant());
    t.field("ND2").set(QVariant());
    t.field("SUMZ2").set(0.0);
    t.field("SUMZ").set(1000.0);
    // Filled on purpose, so that the check for an empty SSOGL proves that sending clears it.
    t.field("SSOGL").set(QStringLiteral("старое"));
    t.post();
    dialogs.clearShown();
    run("DEP2", [&](Tw_mz& w) {
        w.Button18->click();
        EXPECT_EQ(str(w.LabelState->text()), "ПРИЕМ К ОПЛАТЕ");
    });
    r = requests()[0];
    EXPECT_EQ(r.value("STAT").toInt(), 3);
    EXPECT_EQ(str(windowField(r, "SSOGL")), "");
    // A second attempt keeps the number from the first instead of taking another from the counter.
    EXPECT_EQ(str(windowField(r, "NUM")), "101/09/1");
    EXPECT_TRUE(logLines().contains("в Казн|2 101/09/1 1000")) << str(logLines().join(";"));
    // The remainder in the log is the plan less this request: 3000 - 1000 = 2000.
    EXPECT_TRUE(logLines().contains("БДДС|2 1000 3000,00 0,00 0,00 0,00 ост.2000,00")) << str(logLines().join(";"));
}

// Completeness is checked before a number is given out: NUM stays blank here, while a request
// refused by the plan check already has its number.
TEST_F(RequestsWindow, IncompleteRequestIsNotSent)
{
    ready("2", 1000, {{"FBOS", ""}});
    run("DEP2", [&](Tw_mz& w) { w.Button18->click(); });
    EXPECT_TRUE(dialogs.shown().contains("Не указан Руководитель"));
    EXPECT_EQ(str(dialogs.lastShown()), "Заявка оформлена неполностью.Операция отменяется");
    EXPECT_EQ(requests()[0].value("STAT").toInt(), 1);
    EXPECT_EQ(str(windowField(requests()[0], "NUM")), "");
}

// Covers three outcomes of an overrun: department 21 is let through with a note in SR2, department
// 22 is refused, and with the right set on the workstation department 22 gets through as well.
TEST_F(RequestsWindow, OverrunAdmittedForListedDepartmentsAndTheRight)
{
    ready("21", 500);
    run("DEP21", [&](Tw_mz& w) { w.Button18->click(); });
    EXPECT_EQ(requests("21")[0].value("STAT").toInt(), 3);
    EXPECT_EQ(str(windowField(requests("21")[0], "SR2")), "ДОПУЩЕНА С ПЕРЕРАСХОДОМ");
    EXPECT_TRUE(dialogs.shown().contains("Заявка с перерасходом допущена в Казначейство"));

    ready("22", 500);
    run("DEP22", [&](Tw_mz& w) {
        w.Button18->click();
        w.Button18->click();
    });
    EXPECT_EQ(requests("22")[0].value("STAT").toInt(), 1);
    // Each refused attempt adds its own mark, so two clicks leave two.
    EXPECT_EQ(str(windowField(requests("22")[0], "SR2")), "! !");

    // With the right, the message of the main article is spared, that of position 2 is not; the request goes.
    ws->state.right_budget_overrun = true;
    // This is the second request of department 22, hence index 1 below. The first one stays
    // refused.
    ready("22", 500, {{"NS2", "B"}, {"ND2", 22}, {"SUMZ2", 10.0}, {"SUMZ", 510.0}});
    dialogs.clearShown();
    run("DEP22", [&](Tw_mz& w) { w.Button18->click(); });
    EXPECT_EQ(dialogs.shown().count("Операция отменяется. Перерасход по бюджету составляет  -200,00руб."), 0);
    EXPECT_EQ(dialogs.shown().count("Операция отменяется. Перерасход по бюджету составляет  -10,00руб."), 1);
    EXPECT_EQ(requests("22")[1].value("STAT").toInt(), 3);
}

// Goes round the states: 3 back to 1 by withdrawal, 1 to 7 by deferral, and 7 to 1 again by
// renewal.
TEST_F(RequestsWindow, WithdrawalDeferralAndRenewal)
{
    ready("2", 10, {{"STAT", 3}, {"NUM", "101/09/5"}, {"SR2", "x"}});
    run("DEP2", [&](Tw_mz& w) {
        w.Button20->click();
        EXPECT_EQ(str(w.LabelState->text()), "НОВАЯ");
        w.Button34->click();
        EXPECT_EQ(str(w.LabelState->text()), "ОТЛОЖЕНА");
    });
    EXPECT_EQ(requests()[0].value("STAT").toInt(), 7);
    EXPECT_EQ(str(windowField(requests()[0], "SR2")), "");
    EXPECT_TRUE(logLines().contains("отм сам|2 101/09/5 10"));
    // The clock stays moved until the end of the test, so the renewal has another day to write
    // into DZ than the request had before.
    text::ScopedClock later(QDate(2009, 4, 2));
    run("DEP2", [&](Tw_mz& w) { w.Button35->click(); });
    EXPECT_EQ(requests()[0].value("STAT").toInt(), 1);
    EXPECT_EQ(requests()[0].value("DZ").toDate(), QDate(2009, 4, 2));
}

// The mailbox record is matched by the sending department as well as by number. With only a record
// of department 3 under the same number, the withdrawal is refused and the state stays 2.
TEST_F(RequestsWindow, TakeBackFromApprovalFindsOnlyTheOwnMailboxRecord)
{
    ready("2", 10, {{"STAT", 2}, {"NUM", "101/09/7"}, {"DO", QDate(2009, 3, 14)}, {"NDO", 4}, {"SR2", "ПЕРЕДАНО В"}});
    // Another department's request of the same number is not ours.
    append(f.planDb, tables::approvalMailboxName, {{"NUM", "101/09/7"}, {"NSO", "3"}, {"NDO", 4}, {"STAT", 1}});
    run("DEP2", [&](Tw_mz& w) { w.Button20->click(); });
    EXPECT_TRUE(dialogs.lastShown().startsWith("Эта Заявка уже принята в обработку\n"));
    EXPECT_EQ(requests()[0].value("STAT").toInt(), 2);

    // Now the department's own record is there too, so the same click succeeds.
    append(f.planDb, tables::approvalMailboxName, {{"NUM", "101/09/7"}, {"NSO", "2"}, {"NDO", 4}, {"STAT", 1}});
    run("DEP2", [&](Tw_mz& w) { w.Button20->click(); });
    EXPECT_EQ(str(dialogs.lastShown()), "Заявка возвращена в подразделение в список НОВЫЕ");
    const Request r = requests()[0];
    EXPECT_EQ(r.value("STAT").toInt(), 1);
    for (const char* cleared : {"SR2", "DO", "NSO", "NDO"})
        EXPECT_TRUE(r.value(cleared).isNull() || windowField(r, cleared).isEmpty()) << cleared;
    // Only the own record was taken out; the one of department 3 is still waiting.
    ASSERT_EQ(mailbox().size(), 1);
    EXPECT_EQ(str(windowField(mailbox()[0], "NSO")), "3");
    EXPECT_TRUE(logLines().contains("отм сам СОГЛ|2 101/09/7 10"));
}

TEST_F(RequestsWindow, CopyOfAPaidRequest)
{
    // The paid request carries an old date and TIPP 0, so that 15 March and 2 in the copy can only
    // have been set anew.
    ready("2", 10, {{"STAT", 5}, {"NUM", "101/09/3"}, {"SUMO", 10.0}, {"NUMPP", "45"}, {"DFIN", QDate(2009, 3, 1)},
                    {"P", "V"}, {"SR2", ",77"}, {"SR4", ",1"}, {"SPRPP", "x"}, {"SSOGL", "ОПЛАЧЕНО"},
                    {"DZ", QDate(2009, 1, 2)}, {"TIPP", 0}});
    run("DEP2", [&](Tw_mz& w) {
        w.Button17->click();
        EXPECT_EQ(str(w.LabelState->text()), "НОВАЯ");
    });
    EXPECT_EQ(str(dialogs.lastShown()), "В новых заявках создана копия текущей заявки");
    const QList<Request> rows = requests();
    ASSERT_EQ(rows.size(), 2);
    const Request& c = rows[1];
    EXPECT_EQ(c.value("STAT").toInt(), 1);
    // Number 3 was written straight into the table without touching the counter, so the copy gets
    // number 1.
    EXPECT_EQ(str(windowField(c, "NUM")), "101/09/1");
    EXPECT_EQ(str(windowField(c, "ORG")), "101-09-1a0s0");
    EXPECT_EQ(c.value("DZ").toDate(), QDate(2009, 3, 15));
    EXPECT_EQ(c.value("TIPP").toInt(), 2);
    // Whatever belongs to the approval and payment of the source must not pass to the copy, or a
    // new request would look partly paid.
    for (const char* cleared : {"P", "DO", "DP", "DPP", "DFIN", "NUMPP", "NSO", "NDO", "SSOGL", "SPRPP", "SR2", "SUMO",
                                "SR4"})
        EXPECT_TRUE(c.value(cleared).isNull() || windowField(c, cleared).isEmpty()) << cleared;
    // The content of the request is compared with the source row value by value.
    for (const char* kept : {"FBOS", "SDOL", "FISP", "INN", "OSN", "SDOG", "SAKT", "SSHET", "NS1", "SUMZ1", "DS"})
        EXPECT_EQ(c.value(kept), rows[0].value(kept)) << kept;
}

// Handing a request back copies it to the mailbox and deletes it here. Stopped between the two,
// the move has to be undone, or the request would exist in both places or go out twice.
TEST_F(RequestsWindow, ReceivedRequestIsHandedBackOnceEvenWhenStopped)
{
    ready("2", 10, {{"NUM", "104/09/9"}, {"NSO", "5"}, {"NDO", 2}, {"DO", QDate(2009, 3, 14)}});
    run("DEP2", [&](Tw_mz& w) {
        dialogs.expectError("stopped");
        // The move stopped at its second write to a table (the request's deletion mark, after its copy).
        int writes = 0;
        dbf::detail::ioHook = [&](dbf::detail::IoStep s) {
            if (s == dbf::detail::IoStep::TableWrite && ++writes == 3)
                throw std::runtime_error("stopped");
        };
        w.Button16->click();
        // The hook is global and refers to the local counter, so it must be gone before this
        // callback ends.
        dbf::detail::ioHook = nullptr;
        EXPECT_TRUE(mailbox().isEmpty());   // the stopped move took its copy back
        EXPECT_EQ(requests().size(), 1);
        // The rollback left the request in place, so the same button can simply be pressed again.
        w.Button16->click();
        EXPECT_EQ(str(w.LabelState->text()), "НЕИЗВЕСТНО");
        w.Button17->click();   // nothing left to copy
    });
    // The copy attempt on the empty list showed no message, as the one about the return is still
    // the last.
    EXPECT_EQ(str(dialogs.lastShown()), "Заявка возвращена в исходное подразделение ");
    EXPECT_TRUE(requests().isEmpty());
    ASSERT_EQ(mailbox().size(), 1);
    // A returned request goes back with both department numbers negated: 5 becomes -5 and 2
    // becomes -2.
    EXPECT_EQ(str(windowField(mailbox()[0], "NSO")), "-5");
    EXPECT_EQ(mailbox()[0].value("NDO").toInt(), -2);
}

// The window opens on the last row, so the first click meets the request in state 3. The other two
// rows are reached by moving the cursor.
TEST_F(RequestsWindow, DeletionAndCopyRefusals)
{
    ready("2", 10, {{"NUM", "104/09/9"}, {"NSO", "5"}});
    ready("2", 10, {{"NUM", "101/09/1"}});
    ready("2", 10, {{"STAT", 3}, {"NUM", "101/09/2"}});
    run("DEP2", [&](Tw_mz& w) {
        w.Button16->click();   // state 3
        EXPECT_EQ(str(dialogs.lastShown()), "Для удаления заявки ее предварительно нужно вернуть в состояние НОВАЯ");
        w.DataSource1->moveTo(1);
        dialogs.expectAsk("Удаляем Заявку 101/09/1", ui::Answer::No);
        w.Button16->click();
        // The question comes a second time, which shows that the answer No left the request where
        // it was.
        dialogs.expectAsk("Удаляем Заявку 101/09/1", ui::Answer::Yes);
        w.Button16->click();
        // Row 0 came from department 5, and such a request cannot be copied.
        w.DataSource1->moveTo(0);
        w.Button17->click();
        EXPECT_TRUE(dialogs.lastShown().startsWith("Эта заявка передана Вам на согласование из другого подразделения."));
    });
    ASSERT_EQ(requests().size(), 2);
    // The refused copy took no number from the counter.
    EXPECT_EQ(str(f.counter("2")), "");
}

TEST_F(RequestsWindow, StaleScreenOfASecondCopy)
{
    ready("2", 100, {{"NUM", "101/09/1"}});
    // The second copy gets dialogs of its own, so that its messages are not mixed with those of
    // the first.
    testsupport::TestDialogs otherDialogs;
    auto other = makeWorkstation(otherDialogs);
    other->state.mz_dep_no = "2";
    other->state.mz_dep_name = "Департамент строительства";
    other->state.user_login = "DEP2";
    Tw_mz& second = static_cast<Tw_mz&>(*other->window(u"w_mz"));
    second.show();
    run("DEP2", [&](Tw_mz& w) {
        w.Button18->click();   // sent to the treasury while the second copy still shows it new
        EXPECT_EQ(str(second.LabelState->text()), "НОВАЯ");
        // The second copy still offers deferral, but the stored state is compared first. The
        // action is refused and the window then shows the real state.
        second.Button34->click();
        EXPECT_EQ(str(otherDialogs.lastShown()), "Состояние заявки изменилось. Операция отменяется");
        EXPECT_EQ(str(second.LabelState->text()), "ПРИЕМ К ОПЛАТЕ");
        w.Button20->click();   // withdrawn: the second copy still shows it at the treasury
        otherDialogs.clearShown();
        second.Button20->click();
        EXPECT_EQ(str(otherDialogs.lastShown()), "Состояние заявки изменилось. Операция отменяется");
        EXPECT_EQ(str(second.LabelState->text()), "НОВАЯ");
    });
    EXPECT_EQ(requests().size(), 1);
    EXPECT_EQ(requests()[0].value("STAT").toInt(), 1);
    // A copy holding the record refuses the other's change.
    dbf::Table holder = dbf::Table::open(f.plan, f.requests("2"));
    holder.first();
    holder.edit();
    second.Button34->click();
    EXPECT_EQ(str(otherDialogs.lastShown()), "Запись заблокирована другим пользователем");
    // Ends the editing without writing anything, so the final check still finds state 1.
    holder.cancel();
    second.hide();
    EXPECT_EQ(requests()[0].value("STAT").toInt(), 1);
}

TEST_F(RequestsWindow, FieldHandlersAndPickers)
{
    f.planRow(2, "B2", 10);
    // One employee of the department and one of another: the picker must list just the first,
    // which its row count of 1 confirms.
    append(f.plan, tables::planEmployeesName, {{"DEP", 2}, {"FIO", "Смирнов П.И."}, {"DOL", "Директор"}});
    append(f.plan, tables::planEmployeesName, {{"DEP", 3}, {"FIO", "Чужой"}, {"DOL", "Чужой"}});
    append(f.plan, tables::contractTemplatesName, {{"DEP", "2"}, {"NDOG", "15"}, {"DDOG", "12.01.2009"}});
    append(f.plan, tables::contractTemplatesName, {{"DEP", "2"}, {"NDOG", "7-КС"}, {"DDOG", ""}});
    run("DEP2", [&](Tw_mz& w) {
        w.Button15->click();
        w.DataSource1->setValue("SUMZ", 250.0);
        // On leaving the total, the sum of position 1 is filled from it, but only while that is
        // blank: 250 is copied, and a later 300 does not replace it.
        w.DBEdit9Exit();
        EXPECT_EQ(w.DataSource1->value("SUMZ1").toDouble(), 250.0);
        w.DataSource1->setValue("SUMZ", 300.0);
        w.DBEdit9Exit();   // position 1 set already
        EXPECT_EQ(w.DataSource1->value("SUMZ1").toDouble(), 250.0);
        // A change of this box clears the rate, which a new request starts with at 1.
        w.dbc1Change();
        EXPECT_TRUE(w.DataSource1->value("KURSZ").isNull());

        dialogs.expectModal("wg_d", [](ui::Window& p) {
            auto& d = static_cast<Twg_d&>(p);
            EXPECT_EQ(d.DataSource1->rowCount(), 1);
            d.DBGrid1DblClick();
        });
        w.Button2->click();
        EXPECT_EQ(str(w.DataSource1->value("FBOS").toString()), "Смирнов П.И.");
        EXPECT_EQ(str(w.DataSource1->value("SDOL").toString()), "Директор");

        dialogs.expectModal("wg_s", [](ui::Window& p) {
            auto& s = static_cast<Twg_s&>(p);
            // Typing 7 leads to contract 7-КС, not to the first template, 15.
            testsupport::typeText(s.Edit1, "7");
            s.Button1->click();
        });
        w.Button26->click();
        EXPECT_EQ(str(w.DataSource1->value("SDOG").toString()), "7-КС");

        // The index counts from zero, so this is the third position. It cannot be filled while the
        // second has no article.
        w.positionButton[2]->click();
        EXPECT_EQ(str(dialogs.lastShown()), "Сначала укажите 2 статью бюджета");
        dialogs.expectModal("wg_dep", [](ui::Window& p) { p.close(); });   // Esc: nothing picked
        w.positionButton[0]->click();
        EXPECT_TRUE(w.DataSource1->value("NS1").isNull());
        dialogs.expectModal("wg_dep", [](ui::Window& p) {
            auto& d = static_cast<Twg_dep&>(p);
            EXPECT_TRUE(d.cb1->isVisibleTo(&d));
            ASSERT_EQ(d.DataSource1->rowCount(), 2);   // A1 and B2, by code
            d.DataSource1->moveTo(1);
            d.DBGrid1DblClick();
        });
        w.positionButton[0]->click();
        EXPECT_EQ(str(w.DataSource1->value("NS1").toString()), "B2");
        // Picks the first row without moving the cursor, which is A1, as the rows are ordered by
        // code.
        dialogs.expectModal("wg_dep", [](ui::Window& p) { static_cast<Twg_dep&>(p).DBGrid1DblClick(); });
        w.positionButton[1]->click();
        EXPECT_EQ(str(w.DataSource1->value("NS2").toString()), "A1");
        EXPECT_EQ(w.DataSource1->value("ND2").toInt(), 2);
        // Clearing the article of position 2 takes its department with it, while position 1 keeps
        // its department when its article is cleared.
        w.clearOnDoubleClick("NS2");
        EXPECT_TRUE(w.DataSource1->value("ND2").isNull());
        w.clearOnDoubleClick("NS1");
        EXPECT_EQ(w.DataSource1->value("ND1").toInt(), 2);
    });
}

TEST_F(RequestsWindow, SearchAndFilter)
{
    // The apostrophe is there for the last filter below, where it must be taken as part of the
    // text and not end a quoted value.
    ready("2", 10, {{"NUM", "101/09/1"}, {"INN", "12'34"}});
    ready("2", 20, {{"NUM", "101/10/2"}, {"STAT", 3}});
    ready("2", 30, {{"NUM", "102/09/3"}, {"NUMPP", "abc"}});
    run("DEP2", [&](Tw_mz& w) {
        w.cbp->setCurrentIndex(2);   // NUMPP, upper-cased before comparing
        // The typed text is trimmed but keeps its case, while the stored value is upper-cased. So
        // abc is not found even though the table holds exactly that, and ABC is.
        w.Edit1->setText(" abc ");
        w.Button23->click();
        EXPECT_EQ(str(dialogs.lastShown()), "Не найдено");
        EXPECT_EQ(str(w.Edit1->text()), "abc");
        w.Edit1->setText("ABC");
        w.Button23->click();
        EXPECT_EQ(w.DataSource1->currentRow(), 2);
        EXPECT_EQ(str(w.Button23->text()), "Далее");

        w.cbp->setCurrentIndex(3);   // SUMO, blank: "0,00"
        w.Edit1->setText("0,00");
        w.Button23->click();
        // None of the requests has a paid sum, so each would match. The search goes on from row 2
        // towards the start and stops at row 1.
        EXPECT_EQ(w.DataSource1->currentRow(), 1);

        w.Button36->click();
        EXPECT_EQ(str(dialogs.lastShown()), "Для сумм фильтрация не применяется. Воспользуйтесь операцией ПОИСК");
        w.cbp->setCurrentIndex(0);
        w.Edit1->setText("101");
        // The handler is called directly because a click does nothing on a disabled button, and
        // the button is disabled while a filter is on.
        w.Button36Click();
        EXPECT_EQ(str(w.ln->text()), "2");
        w.Edit1->setText("101/09");
        w.Button36Click();
        // The new filter replaces the earlier one: 101 matched two numbers, 101/09 only the first.
        EXPECT_EQ(str(w.ln->text()), "1");
        EXPECT_FALSE(w.Button36->isEnabled());
        // Choosing another state list lifts the filter and enables the button again. Only the
        // request in state 3 is listed.
        w.rgz->setItemIndex(3);   // "на приеме", the filter undone
        EXPECT_EQ(str(w.ln->text()), "1");
        EXPECT_TRUE(w.Button36->isEnabled());
        w.rgz->setItemIndex(0);
        w.cbp->setCurrentIndex(5);
        w.Edit1->setText("12'3");
        w.Button36Click();
        EXPECT_EQ(str(w.ln->text()), "1");
    });
}

} // namespace

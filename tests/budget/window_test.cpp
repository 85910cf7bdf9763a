// The budget window in work mode: the quarter it opens, the level filter, what each mode, working mode and right
// shows, the searches, the central filter and the presence file and lock question of its opening and closing.
#include "window_fixture.h"

#include "platform/sql/error.h"
#include "platform/sql/query.h"
#include "support/message_of.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using budgettest::BudgetWindow;

TEST(BudgetWindow, WorkModeListsTheBusinessQuarterByLevel)
{
    BudgetWindow f;
    f.openWork();
    EXPECT_EQ(f.w.Panel1->text(), "Справочник статей бюджета b20263");
    EXPECT_EQ(f.ws.state.bud_table_work, "b20263");
    EXPECT_EQ(f.w.shownView(), f.w.Qve1);
    EXPECT_EQ(f.w.rg1->itemIndex(), budget::kEveryRowItem);
    EXPECT_EQ(f.listed().size(), 7);
    f.w.rg1->setItemIndex(1);   // "7"
    EXPECT_EQ(f.listed(), (QStringList{"1-00-00-00-00-00-00-00-00", "1-01-00-00-00-00-00-00-00",
                                       "1-02-00-00-00-00-00-00-00", "1-02-09-00-00-00-00-00-00"}));
    // A department typed keeps the leaves of that business unit only.
    f.w.Edit7->setText("2");
    f.w.rg1->setItemIndex(budget::kEditableItem);
    EXPECT_EQ(f.listed(), (QStringList{"1-01-02-00-00-00-00-00-00", "1-02-09-00-00-00-00-00-00"}));
    f.w.cb9->setChecked(true);
    EXPECT_EQ(f.listed(), (QStringList{"1-02-09-00-00-00-00-00-00"}));

    f.write({{8, "2-00-00-00-00-00-00-00-00", {}}}, "bp20263");
    f.openWork(true);   // receipts: the twin table of the quarter
    EXPECT_EQ(f.w.Panel1->text(), "Справочник статей бюджета bp20263");
    EXPECT_EQ(f.w.shownView(), f.w.Qv11);
}

TEST(BudgetWindow, ControlsByModeWorkingModeAndRights)
{
    struct Case {
        const char* name;
        int mode;
        bool central, branch, receipts, edit;
        std::vector<const char*> shown, hidden;
        bool insert;   // the navigator's insert and delete
    };
    const Case cases[] = {
        {"work_classic", 1, false, false, false, true,
         {"Panel3", "Panel6", "rg1", "Button45", "Button36", "Edit7", "Button16", "Button15", "Button3", "CheckBox1",
          "Button21", "rb1", "Button4"},
         {"Panel7", "Panel9", "Button40", "Button37", "Button29", "enterButton", "planFromExcelButton", "Button25"},
         true},
        {"work_classic_read_only", 1, false, false, false, false, {"Button3"}, {"Panel9"}, false},
        {"work_receipts", 1, false, false, true, true, {"Button3", "Button45"}, {"CheckBox1", "Button21"}, true},
        {"work_central", 1, true, false, false, true,
         {"Panel9", "enterButton", "Button40", "Button29", "Button30", "Button10", "Button26", "Button25", "dts1"},
         {"Button45", "Button36", "Edit7", "rb1", "Button4", "rg2", "Button37", "Button6"}, true},
        {"work_branch", 1, true, true, false, false, {"Button37", "Button38", "Panel9"},
         {"Button16", "Button15", "Button29", "Button30", "Button10"}, false},
        {"pick_classic", 0, false, false, false, false, {}, {"Panel3", "Panel6", "Panel7", "rg1", "Panel9"}, false},
        {"posting_choice", 2, false, false, false, true, {"Panel7", "rg2", "rg0", "Button12"},
         {"Panel3", "Panel6", "rg1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BudgetWindow f;
        auto& st = f.ws.state;
        st.dorn_mode = c.central;
        st.vayn_mode = c.branch;
        st.right_edit_budget = c.edit;
        st.budget_table = f.table;
        st.bud_mode = c.mode;
        st.bud_receipts = c.receipts;
        if (c.receipts)
            f.write({}, "bp20263");
        f.w.reopen();
        for (const char* name : c.shown)
            EXPECT_FALSE(f.w.findChild<QWidget*>(name)->isHidden()) << name;
        for (const char* name : c.hidden)
            EXPECT_TRUE(f.w.findChild<QWidget*>(name)->isHidden()) << name;
        EXPECT_EQ(!f.w.dbn1->button(ui::Navigator::Insert)->isHidden(), c.insert);
        EXPECT_EQ(!f.w.dbn1->button(ui::Navigator::Delete)->isHidden(), c.insert);
        // The writes of the window's own need the right; the roll-up does not; "Ввод" never works.
        EXPECT_EQ(f.w.Button16->isEnabled(), c.edit);
        EXPECT_EQ(f.w.Button23->isEnabled(), c.edit);
        EXPECT_TRUE(f.w.Button3->isEnabled());
        EXPECT_FALSE(f.w.enterButton->isEnabled());
        EXPECT_TRUE(f.w.Button36->isEnabled());   // "Сводный отчет"
        EXPECT_EQ(f.w.shownView()->readOnly(), !c.edit);
    }
}

TEST(BudgetWindow, PlanPageLayout)
{
    BudgetWindow f;
    f.ws.state.from_plan_page = true;
    f.openWork();
    for (const char* name : {"Button6", "Button2", "Button41", "Button36", "Button33", "Button4", "CheckBox1",
                             "noZerosBox", "reportsLabel"})
        EXPECT_TRUE(f.w.findChild<QWidget*>(name)->isHidden()) << name;
    EXPECT_EQ(f.w.Button44->text(), "Отчет по исп.бюдж.");
    f.ws.state.from_plan_page = false;
    f.openWork();
    EXPECT_EQ(f.w.Button44->text(), "Свернутый отчет");
}

TEST(BudgetWindow, SearchesByCodeAndByNameInCapitals)
{
    BudgetWindow f;
    f.openWork();
    testsupport::typeText(f.w.Edit1, "10102");
    EXPECT_EQ(f.currentCode(), "10102000000000000");
    EXPECT_EQ(f.w.Edit8->text(), "10102");   // copied to the central filter's article outside the branch mode

    f.w.Edit1->clear();
    testsupport::typeText(f.w.Edit1, "ремонт");
    EXPECT_EQ(f.w.Edit1->text(), "РЕМОНТ");
    f.w.Button14->click();   // from the bottom up
    EXPECT_EQ(f.currentCode(), "10201000000000000");
    EXPECT_EQ(f.w.Button14->text(), "Далее");
    f.w.Button14->click();
    EXPECT_EQ(f.currentCode(), "10101000000000000");
    f.w.Button14->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Не найдено");
    EXPECT_EQ(f.w.Button14->text(), "Поиск");
    f.w.Button14->click();   // and again from the bottom
    EXPECT_EQ(f.currentCode(), "10201000000000000");
}

TEST(BudgetWindow, CentralFilterCountsTheLeavesFound)
{
    BudgetWindow f;
    f.ws.state.dorn_mode = true;
    f.openWork();
    EXPECT_EQ(f.w.ed10->count(), 2);
    f.w.ed10->setCurrentIndex(0);
    f.w.edChange(f.w.ed10);
    EXPECT_EQ(f.w.Edit10->text(), "1301");
    f.w.Button31->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Обнаружено статей - 2");
    EXPECT_FALSE(f.w.Button31->isEnabled());
    f.w.Qvm1->moveTo(1);
    const QString kept = f.currentCode();
    f.w.Button32->click();
    EXPECT_EQ(f.listed().size(), 7);
    EXPECT_EQ(f.currentCode(), kept);
    EXPECT_TRUE(f.w.Button31->isEnabled());
    // In the branch mode the totals stay beside the leaves found.
    f.ws.state.vayn_mode = true;
    f.openWork();
    f.w.Edit10->setText("1302");
    f.w.Button31->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Обнаружено статей - 4");
}

TEST(BudgetWindow, OpeningAndClosing)
{
    BudgetWindow f;
    f.openWork();
    EXPECT_EQ(f.shell.lockQuestions, 1);
    f.w.hide();
    EXPECT_EQ(f.shell.out, (QList<int>{4}));
    EXPECT_FALSE(f.ws.state.bud_receipts);
    // No lock question in the central mode; a quarter table that is missing keeps the window closed and gives the
    // presence file back.
    f.ws.state.dorn_mode = true;
    f.ws.state.work_date = "15.11.2026";
    f.dialogs.expectError(testsupport::messageOf<sql::Error>([&] { sql::Query(f.db, "select * from b20264 order by tpb "); }));
    f.openWork();
    EXPECT_FALSE(f.w.isVisible());
    EXPECT_EQ(f.shell.lockQuestions, 1);
    EXPECT_EQ(f.shell.out, (QList<int>{4, 4}));
}

TEST(BudgetWindow, BusinessUnitAndDepartmentThroughTheSharedPicker)
{
    BudgetWindow f;
    f.ws.state.right_edit_budget = true;
    picktest::Caller& picker = f.window("s_v");
    f.openWork();
    f.w.Button16->click();
    EXPECT_EQ(f.ws.state.ref_pick_mode, 20);
    EXPECT_TRUE(picker.isVisible());
    f.w.Button15->click();
    EXPECT_EQ(f.ws.state.ref_pick_mode, 30);
    picker.hide();
}

TEST(BudgetWindow, RowsFollowTheRulesOfTheirView)
{
    BudgetWindow f;
    f.ws.state.right_edit_budget = true;
    f.openWork();
    // A new classic row starts with zero amounts; a code of another length is told and stored all the same.
    f.w.Qve1->insert();
    EXPECT_EQ(f.w.Qve1->value("SM1T").toDouble(), 0.0);
    EXPECT_TRUE(f.w.Qve1->value("SM1T").isValid());
    f.w.Qve1->setValue("TPB", "1010900000000000");
    f.w.Qve1->setValue("t", 0);
    f.w.Qve1->post();
    EXPECT_EQ(f.dialogs.lastShown(), "Код статьи указан неверно: 1010900000000000");
    EXPECT_EQ(f.rowCount(), 8);
    // The structure check walks the view in its order, where the new row now stands; past it, it stops at the leaf
    // without an organisation code.
    f.dialogs.expectAsk("статья 1010900000000000 введена неверно - нет соответствующей статьи соседнего уровня "
                        "10109000000000000 6\r\n Продолжаем проверку ?",
                        ui::Answer::Yes);
    f.w.Button11->click();
    EXPECT_EQ(f.dialogs.lastShown(),
              "Укажите в бюджете КОД ОРГАНИЗАЦИИ , к которой относится эта статья ");
    // In the central mode "SAVE" follows an edit of the row, and the hidden "план" moves the quarter's plan.
    f.ws.state.dorn_mode = true;
    f.openWork();
    f.w.Qvm1->setValue("NMB", "Расходы всего");
    EXPECT_TRUE(f.w.Button18->isEnabled());
    f.w.Button18->click();
    EXPECT_FALSE(f.w.Button18->isEnabled());
    EXPECT_EQ(f.stored("1-00-00-00-00-00-00-00-00", "NMB").toString(), "Расходы всего");
    f.w.Panel1DblClick();
    EXPECT_FALSE(f.w.Panel8->isHidden());
    f.w.Button23->click();
    EXPECT_EQ(f.stored("1-01-01-00-00-00-00-00-00", "SB").toDouble(), 10.0);
    EXPECT_EQ(f.stored("1-01-01-00-00-00-00-00-00", "SO").toDouble(), 0.0);
}

TEST(BudgetWindow, ClassicListThatCannotOpenSaysTheDatabaseIsBusy)
{
    BudgetWindow f;
    f.ws.state.bud_mode = 0;
    f.ws.state.budget_table = "b20264";   // no such table
    f.w.setListQuery(f.w.Qve2, {"select * from b20264 order by tpb", {}});
    f.w.reopen();
    EXPECT_EQ(f.dialogs.lastShown(), "База данных занята. Закройте окно бюджета и повторите попытку");
    EXPECT_TRUE(f.w.isVisible());
    EXPECT_FALSE(f.w.Qve2->active());
}

// "Расчет " from the budget window: the choice of where it runs, the totals on the shared table, and the local
// copy that leaves the shared table untouched until the window hides.
#include "budget/branch_openers.h"
#include "platform/files/local_folder.h"
#include "ui/radio_group.h"
#include "window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using budgettest::BudgetWindow;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Runs "Расчет " choosing item `where` of the dialog, after checking the item it preselected.
void calculate(BudgetWindow& f, int preselected, int where)
{
    f.dialogs.expectModal("wnd_rb", [&f, preselected, where](ui::Window&) {
        EXPECT_EQ(f.ws.wnd_rb->rg1->itemIndex(), preselected);
        f.ws.wnd_rb->rg1->setItemIndex(where);
        f.ws.wnd_rb->Button1->click();
    });
    f.w.Button3->click();
}

} // namespace

TEST(BudgetRollup, OnTheServerTheSharedTotalsChange)
{
    BudgetWindow f;
    f.ws.state.vayn_mode = true;   // the branch calculates on the server by default
    f.openWork();
    calculate(f, 0, 0);
    EXPECT_TRUE(f.dialogs.lastShown().startsWith("Время обработки запроса "));
    EXPECT_DOUBLE_EQ(f.stored("1-00-00-00-00-00-00-00-00", "S1T").toDouble(), 3 * 25000.5);
    EXPECT_DOUBLE_EQ(f.stored("1-01-00-00-00-00-00-00-00", "SO").toDouble(), 20.0);
    // The expenses view shows the section totals after the run.
    EXPECT_EQ(f.listed(), (QStringList{"1-00-00-00-00-00-00-00-00", "1-02-09-00-00-00-00-00-00"}));
    EXPECT_DOUBLE_EQ(f.w.Qve1->value("S1T").toDouble(), 3 * 25000.5);
}

TEST(BudgetRollup, LocalCopyLeavesTheSharedTableAsItWas)
{
    BudgetWindow f;
    f.openWork();
    const QByteArray shared = fileBytes(f.db + "/b20263.dbf");
    calculate(f, 1, 1);
    EXPECT_EQ(fileBytes(f.db + "/b20263.dbf"), shared);
    EXPECT_EQ(f.w.Panel1->text(), "Справочник статей бюджета b20263 ЛОКАЛЬНАЯ КОПИЯ !");
    EXPECT_TRUE(f.w.Button3->isHidden());
    EXPECT_EQ(f.dialogs.lastShown(), "Внимание ! Вы работаете с локальной копией бюджета ! После формирования "
                                     "отчетов перезайдите в модуль для доступа к обшему бюджету системы ");
    EXPECT_DOUBLE_EQ(f.w.Qve1->value("S1T").toDouble(), 3 * 25000.5);   // the view reads the copy
    const QString copy = files::localFolder();
    EXPECT_DOUBLE_EQ(f.stored("1-00-00-00-00-00-00-00-00", "S1T").toDouble(), 0.0);
    EXPECT_EQ(f.w.viewFolder(), copy);
    // Edits go to the copy until the window hides; then the window reads the shared table again.
    f.w.hide();
    EXPECT_EQ(f.w.viewFolder(), f.db);
    f.openWork();
    EXPECT_FALSE(f.w.Button3->isHidden());
    EXPECT_EQ(f.w.Panel1->text(), "Справочник статей бюджета b20263");
    // Cancel in the dialog changes nothing.
    f.dialogs.expectModal("wnd_rb", [&f](ui::Window&) { f.ws.wnd_rb->Button2->click(); });
    f.w.Button3->click();
    EXPECT_EQ(fileBytes(f.db + "/b20263.dbf"), shared);
}

// The report windows opened after "Расчет " take the quarter of the table on view, whatever the caption ends with.
TEST(BudgetRollup, ReportsKeepTheQuarterAfterTheRun)
{
    const struct {
        const char* where;
        int item;
    } cases[] = {{"on the server", 0}, {"on a local copy", 1}};
    for (const auto& c : cases) {
        BudgetWindow f;
        f.openWork();
        calculate(f, 1, c.item);
        EXPECT_EQ(budget::quarterOnView(f.w), "20263") << c.where;
    }
}

TEST(BudgetRollup, CentralModeTakesTheFilterEditsAndGivesNoLocalWarning)
{
    BudgetWindow f;
    f.ws.state.dorn_mode = true;
    f.openWork();
    f.w.Edit10->setText("1302");
    calculate(f, 1, 0);
    EXPECT_DOUBLE_EQ(f.stored("1-00-00-00-00-00-00-00-00", "S1T").toDouble(), 25000.5);
    EXPECT_EQ(f.stored("1-00-00-00-00-00-00-00-00", "DEP").toString(), "");
    calculate(f, 1, 1);
    EXPECT_TRUE(f.dialogs.lastShown().startsWith("Время обработки запроса "));
}

// The settlement accounts list: dates and amounts as the grid shows them, the total of rouble balances only,
// and the turnover history of the picked account opened without re-pointing the accounts window.
#include "plan_folder.h"
#include "planning/twg_ac.h"
#include "shell/main_window.h"
#include "statements/tw_ac.h"
#include "statements/twnd_acc.h"
#include "support/gui_support.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/workstation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// accountDateText turns a year-first text round and puts 20 before the year, so 26-12-14 becomes
// 14-12-2026. An empty text still gets the separators and the century, hence --20.
TEST(SettlementAccounts, DatesAndAmounts)
{
    struct Date {
        const char* dt;
        const char* shown;
    } dates[] = {{"26-12-14", "14-12-2026"}, {"", "--20"}, {"09-01-05", "05-01-2009"}};
    for (const Date& d : dates)
        EXPECT_EQ(planning::accountDateText(QString::fromLatin1(d.dt)), QString::fromLatin1(d.shown)) << d.dt;
    // A blank text and one that is only partly a number give no value at all, which is not the
    // same as zero. Point and comma both work as the decimal sign.
    struct Amount {
        const char* text;
        std::optional<double> value;
    } amounts[] = {{"1500.25", 1500.25}, {"1500,25", 1500.25}, {" ", std::nullopt}, {"12a", std::nullopt}};
    for (const Amount& a : amounts)
        EXPECT_EQ(planning::accountAmount(QString::fromLatin1(a.text)), a.value) << a.text;
}

struct AccountsWindow : ::testing::Test {
    plantest::PlanFolder f;
    testsupport::TestDialogs dialogs;
    // Made only after the tables are filled, and destroyed first, while the folder and the dialogs
    // it was given still exist.
    std::unique_ptr<ui::Workstation> ws;

    AccountsWindow()
    {
        tables::createTable(f.db, QStringLiteral("koracc"), tables::accountRecord);
        tables::createTable(f.db, QStringLiteral("arxkacc"), tables::accountHistory);
        // Only 1000.50 and 20 make up the expected rouble total of 1020,50: the 700 is in dollars
        // and the third sum is not a number.
        account("Рублевый", "40702810000000000001", "RUR", "26-12-14", "1000.50");
        account("Долларовый", "40702840000000000002", "USD", "26-12-13", "700");
        account("Второй рублевый", "40702810000000000003", "", "", "испорчено");
        account("Третий", "40702810000000000004", "RUR", "26-12-12", "20");
        ws = std::make_unique<ui::Workstation>(f.home.path(), dialogs);
        ws->create(ws->wnd_main);
        ws->state.db_path = f.db;
        ws->create(ws->wnd_acc);
        ws->create(ws->w_ac);
        Twg_ac* wg = nullptr;
        ws->create(wg);
        shell::UserRecord u;
        ws->wnd_main->layoutPages(u);
    }

    void account(const char* name, const char* acc, const char* val, const char* dt, const char* sum3)
    {
        plantest::append(f.db, QStringLiteral("koracc"),
                         {{"NAME", QString::fromUtf8(name)},
                          {"ACC", QString::fromLatin1(acc)},
                          {"VAL", QString::fromLatin1(val)},
                          {"DT", QString::fromLatin1(dt)},
                          {"SUM3", QString::fromUtf8(sum3)}});
    }
};

TEST_F(AccountsWindow, RoubleTotalAndTheHistoryOfThePickedAccount)
{
    // Shown beforehand, so that the isHidden check at the end proves the call below hid it.
    ws->wnd_main->button(u"Button6")->show();
    // The expectation is registered before Button41Click opens the window, because the callback
    // runs while that modal window is up.
    dialogs.expectModal(QStringLiteral("wg_ac"), [&](ui::Window& window) {
        auto& w = static_cast<Twg_ac&>(window);
        EXPECT_EQ(w.Label2->text(), u"Общий остаток средств на р.с. 1\u00A0020,50 руб");
        const ui::GridModel* grid = w.DBGrid1->gridModel();
        ASSERT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(grid->data(grid->index(0, 1), Qt::DisplayRole).toString(), u"14-12-2026");
        EXPECT_EQ(grid->data(grid->index(2, 1), Qt::DisplayRole).toString(), u"--20");
        EXPECT_EQ(grid->data(grid->index(2, 5), Qt::DisplayRole).toString(), QString());
        // Row 1, counted from zero, is the dollar account. A history that ignored the cursor would
        // show the first account instead.
        w.DataSource1->moveTo(1);
        dialogs.expectModal(QStringLiteral("w_ac"), [&](ui::Window& history) {
            EXPECT_EQ(static_cast<Tw_ac&>(history).DBEdit1->text(), u"40702840000000000002");
            history.hide();
        });
        w.DBGrid1DblClick();
        w.Button1->click();
    });
    ws->wnd_main->Button41Click();
    // The checks above sit in callbacks, so a window that never opened would skip them silently
    // without this call.
    dialogs.verifyDone();
    EXPECT_TRUE(ws->wnd_main->button(u"Button6")->isHidden());
    // The history came up without activating the data source of wnd_acc, and w_ac keeps no account
    // once it is closed.
    EXPECT_FALSE(ws->wnd_acc->DataSource1->active());
    EXPECT_TRUE(ws->w_ac->DBEdit1->text().isEmpty());
}

} // namespace

// The budget window's buttons that open the windows of budget reporting, pressed as a user presses them in the
// work mode of an ordinary (not central) treasury.
#include "budget_reports/tw_bin.h"
#include "window_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(BudgetOpeners, LoadButtonShowsTheLoadWindowForTheOpenQuarter)
{
    budgettest::BudgetWindow f;
    Tw_bin& load = f.ws.create(f.ws.w_bin);
    f.openWork();
    ASSERT_FALSE(f.w.Button41->isHidden());
    ASSERT_TRUE(f.w.Button41->isEnabled());
    f.w.Button41->click();
    EXPECT_TRUE(load.isVisible());
    EXPECT_EQ(load.Panel1->text(), QStringLiteral("Данные будут загружены в Справочник статей бюджета b20263"));
    load.hide();
}

} // namespace

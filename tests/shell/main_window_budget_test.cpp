// The main window's budget posting as other windows call it: switched off by the requests window's
// "Откл.бюджет", the kind of posting given as its text.
#include "main_window_fixture.h"

#include <QCheckBox>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace mainwindow_test;

TEST(MainWindowBudget, PostingSwitchedOffOrBooked)
{
    Bench b;
    QCheckBox& cbb = b.standIn(QStringLiteral("wnd_z")).add<QCheckBox>(QStringLiteral("cbb"));
    const auto post = [&](const QString& kind) {
        return b.main->addbddg(1, QStringLiteral("b20241"), 0, 1, 0, QStringLiteral("20101010000000000"), {}, {}, {},
                               QStringLiteral("01"), {}, {}, kind, true, 100, 1);
    };
    cbb.setChecked(true);
    EXPECT_TRUE(post(QStringLiteral("1")));   // nothing looked at: there is no budget table at all
    EXPECT_TRUE(b.dialogs.shown().isEmpty());

    cbb.setChecked(false);
    EXPECT_FALSE(post(QStringLiteral("3")));
    EXPECT_EQ(b.dialogs.shown(),
              QStringList{"Ошибка доступа к базе данных бюджета . Данные не изменились. Повторите операцию"});
    EXPECT_THROW(post(QStringLiteral("4")), std::invalid_argument);
}

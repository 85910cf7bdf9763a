// The plan load dialog: the refusal while a parameter is missing, and the confirmation that only answers
// "В разработке".
#include "budget_reports/tw_plan.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The dialog alone over an empty home folder. ws is declared before w because it creates the
// window.
struct PlanDialog : ::testing::Test {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Tw_plan* w = &ws.create(ws.w_plan);

    // Gives each parameter a value, so a test can take one away or confirm at once. The workbook
    // is only named here; no such file is made.
    void fill()
    {
        dialogs.expectOpenFile(home.file(QStringLiteral("plan.xlsx")));
        w->Button3Click();
        // Index 1 is the second item, which is why the question speaks of Лист2, row 2 and column
        // 2.
        for (QComboBox* box : {w->cb1, w->cb7, w->cb2, w->cb3, w->cb5, w->cb6})
            box->setCurrentIndex(1);
        const std::pair<QComboBox*, const char*> items[] = {
            {w->cb10, "1301/Казначейство"}, {w->cb11, "5/Север"}, {w->cb12, "05/Сети"}, {w->cb13, "P1/Ремонт"}};
        for (const auto& [box, item] : items) {
            // These lists have no items of their own here, so the added one is at index 0.
            box->addItem(QString::fromUtf8(item));
            box->setCurrentIndex(0);
        }
    }
};

TEST_F(PlanDialog, RefusesWhileAParameterIsMissing)
{
    fill();
    for (QWidget* missing : std::initializer_list<QWidget*>{w->e1, w->cb13}) {
        if (auto* e = qobject_cast<QLineEdit*>(missing))
            e->clear();
        else
            static_cast<QComboBox*>(missing)->setCurrentIndex(-1);
        w->Button1Click();
        EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Указаны не все параметры для загрузки.Операция отменяется"));
        // Without this, the message of the first pass could satisfy the check in the second.
        dialogs.clearShown();
    }
}

TEST_F(PlanDialog, ConfirmsAndAnswersInDevelopment)
{
    fill();
    const QString question =
        QStringLiteral("Данные для загрузки находятся \r\nВ файле ") + home.file(QStringLiteral("plan.xlsx")) +
        QStringLiteral("\r\nНа листе Лист2\r\nНачинаются со строки 2\r\nНомера статей содержатся в столбце 2\r\n"
                       "Суммы содержатся в столбце 2\r\n\r\n"
                       "Загрузка будет произведена в бюджет РАСХОДОВ (только статьи с номером 2*)\r\nКвартал 20062\r\n"
                       "По виду планового значения  1КОР\r\n\r\nДля показателей бюджета \r\nЦФО 1301/Казначейство\r\n"
                       "МВЗ 5/Север\r\nВИД ДТ05/Сети\r\nПроект P1/Ремонт\r\n\r\nПОДТВЕРЖДАЕТЕ ЗАГРУЗКУ ?");
    dialogs.expectAsk(question, ui::Answer::No);
    w->Button1Click();
    // After "No" the question is the only thing shown: no message follows it.
    EXPECT_EQ(dialogs.shown(), QStringList{question});
    dialogs.expectAsk(question, ui::Answer::Yes);
    w->Button1Click();
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("В разработке"));
    // Neither answer leaves a file in the home folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{});
}

} // namespace

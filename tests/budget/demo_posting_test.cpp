// The demo folder lets a new user see a posting with a limit warning, an overrun question and a contract stage
// over its plan.
#include "budget/posting.h"

#include "demo.h"
#include "installation.h"
#include "platform/dbf/table.h"
#include "support/gui_support.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"
#include "ui/working_state.h"

#include <gtest/gtest.h>

TEST(DemoFolder, PostingsShowTheLimitWarningTheOverrunQuestionAndTheStage)
{
    testsupport::TempHome home;
    const QDate today(2026, 8, 20);
    newdb::makeInstallation(home.file(QStringLiteral("demo")), today, newdb::Existing::Refuse,
                            [] { return QString::fromLatin1(newdb::demoPassword); });
    newdb::addDemoData(home.file(QStringLiteral("demo")), today);
    ui::WorkingState st;
    st.db_path = home.file(QStringLiteral("demo/db"));
    st.dorn_mode = true;   // the demo user's mode
    testsupport::TestDialogs dialogs;
    const auto posting = [](const char* article, const char* zfo, const char* proekt, const char* viddt,
                            double amount) {
        return budget::Posting{.month = 2, .table = QStringLiteral("b20263"), .article = QString::fromLatin1(article),
                               .zfo = QString::fromLatin1(zfo), .proekt = QString::fromLatin1(proekt),
                               .viddt = QString::fromLatin1(viddt), .interactive = true, .amount = amount};
    };

    // The IT request waiting to be prepared takes the IT limit below zero.
    EXPECT_TRUE(budget::addbddg(st, dialogs, posting("20201000000000000", "13010000", "0101100000", "05", 48000)));
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("Внимание ! ЛИМИТ ИТ-расходы\r\nПревышен на сумму 8000,00")});

    // More than the contractors' article has left is asked about.
    dialogs.clearShown();
    dialogs.expectAsk(QStringLiteral("ПРИНИМАЕМ ? : ПЕРЕРАСХОД  -91,576тыс.руб. по статье бюджета 20102000000000000\r\n"
                                     "Остаток,руб 408424,10\r\nCумма заявки,руб 500000,00"),
                      ui::Answer::No);
    EXPECT_FALSE(budget::addbddg(st, dialogs, posting("20102000000000000", "13030000", "0101100000", "05", 500000)));

    // The substations' article is covered by the investment limit of its main article; the contract's first stage
    // is over its plan.
    dialogs.clearShown();
    dialogs.expectAsk(QStringLiteral("ПРИНИМАЕМ ? : ПЕРЕРАСХОД  -100000 по этапу 1 договора c кодом 1\r\n"
                                     "Остаток 500000\r\nCумма заявки 600000"),
                      ui::Answer::Yes);
    budget::Posting stage = posting("20301000000000000", "13020000", "0200000000", "42", 600000);
    stage.contract = QStringLiteral("1");
    stage.stage = QStringLiteral("1");
    EXPECT_TRUE(budget::addbddg(st, dialogs, stage));
    EXPECT_TRUE(dialogs.shown().at(0).startsWith(
        QStringLiteral("Заявка по инвестиционной статье 20301000000000000/13020000/0200000000/42 :")));
    EXPECT_DOUBLE_EQ(st.inv_limit_plan, 3500000);
    dbf::Table stages = dbf::Table::open(st.db_path, QStringLiteral("edgvr"));
    stages.first();
    EXPECT_EQ(stages.field("SPOD").asDouble(), 600000);
}

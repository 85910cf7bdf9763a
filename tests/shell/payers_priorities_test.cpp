// The payers book (search backwards in the names, the comment kept for the next showing, the pick into the
// receipt) and the payment priorities window.
#include "shell/tw_pri.h"
#include "shell/twnd_pl.h"

#include "pick_fixture.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/navigator.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives the payers book and the payment priorities window over tables made in a temporary folder.
// The fixture fills spl before it creates the window; its tests then call the window's handlers
// and read the outcome from the window's current row, the shown messages or the caller's table on
// disk. The priorities test starts from an empty table and acts inside a modal run.
struct Payers : ::testing::Test {
    Payers()
    {
        tables::createTable(b.db, "spl", tables::payers);
        dbf::Table t = dbf::Table::open(b.db, "spl");
        // Appended out of COMMENT order, so the order the tests meet comes from the window and not
        // from entry.
        for (auto [comment, inn, name] : {std::tuple{"ВОДОКАНАЛ", "7701000011", "МУП \"Водоканал\""},
                                          {"АБОНЕНТ", "7701000022", "ООО \"Энергосбыт-абонент\""},
                                          {"СБЫТ", "7701000033", "АО \"Энергосбыт\""}}) {
            t.append();
            t.field("COMMENT").set(comment);
            t.field("INNPL").set(inn);
            // Skips six characters of the number: 7701000011 leaves 0011, which completes a
            // twenty-digit account.
            t.field("ACCPL").set(QStringLiteral("4070281000000000%1").arg(inn + 6));
            t.field("NMPL").set(name);
            t.post();
        }
        b.ws.create(wnd);
    }
    QString current(const char* field) { return wnd->Tabpl->value(QString::fromLatin1(field)).toString(); }

    picktest::PickBench b;
    Twnd_pl* wnd = nullptr;
};

TEST_F(Payers, SearchRunsBackwardsThroughTheNames)
{
    wnd->show();
    wnd->Edit1->setText("энергосбыт");
    wnd->Button1Click();
    EXPECT_EQ(current("COMMENT"), "СБЫТ");   // comment order: АБОНЕНТ, ВОДОКАНАЛ, СБЫТ; the last match first
    EXPECT_EQ(wnd->Button1->text(), "Далее");
    wnd->Button1Click();
    EXPECT_EQ(current("COMMENT"), "АБОНЕНТ");
    // АБОНЕНТ is the top row, so nothing is left to search; the caption goes back to a new search.
    wnd->Button1Click();
    EXPECT_EQ(b.dialogs.lastShown(), "Не найдено");
    EXPECT_EQ(wnd->Button1->text(), "Поиск");
    wnd->hide();
}

TEST_F(Payers, CommentOfTheLastRowIsTheNextSearch)
{
    wnd->show();
    // Typing alone moves the row here, without Button1Click.
    testsupport::typeText(wnd->Edit1, "ВОД");
    EXPECT_EQ(current("COMMENT"), "ВОДОКАНАЛ");
    wnd->Tabpl->last();
    wnd->hide();
    EXPECT_EQ(wnd->payer_search, "СБЫТ");
    wnd->show();
    EXPECT_EQ(wnd->Edit1->text(), "СБЫТ");
    EXPECT_EQ(current("COMMENT"), "СБЫТ");
    wnd->hide();
}

TEST_F(Payers, PickWritesTheReceiptsSender)
{
    b.source("wnd_pos", "Tabpos", {"INNPL", "ACCPL", "NMPL"});
    wnd->show();
    // The first row by comment is АБОНЕНТ, though it was appended second, hence the number ending
    // in 22.
    wnd->Tabpl->first();
    wnd->DBGrid1DblClick();
    EXPECT_FALSE(wnd->isVisible());
    EXPECT_EQ(b.stored("wnd_pos", "Tabpos", "INNPL"), "7701000022");
    EXPECT_EQ(b.stored("wnd_pos", "Tabpos", "NMPL"), "ООО \"Энергосбыт-абонент\"");
}

TEST(Priorities, RowsAreEditedWhileShownAndExitEndsTheModalRun)
{
    picktest::PickBench b;
    tables::createTable(b.db, "prioritet", tables::paymentPriorities);
    Tw_pri* w = nullptr;
    b.ws.create(w);
    // Registered before showModal, because the steps run while the window is modal.
    b.dialogs.expectModal("w_pri", [](ui::Window& m) {
        auto& pri = static_cast<Tw_pri&>(m);
        pri.Qpri->insert();
        pri.Qpri->setValue("PRI", "01");
        pri.Qpri->setValue("NBAL", "10101000000000000");
        // The new row is not posted here; finding it on disk afterwards shows that leaving by this
        // button saves it.
        pri.Button1Click();
    });
    EXPECT_EQ(w->showModal(), ui::ModalResult::Ok);
    EXPECT_FALSE(w->Qpri->active());
    dbf::Table t = dbf::Table::open(b.db, "prioritet");
    ASSERT_EQ(t.recordCount(), 1);
    t.first();
    EXPECT_EQ(t.field("NBAL").asString(), "10101000000000000");
}

} // namespace

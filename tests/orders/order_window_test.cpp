// The rouble order window as a user drives it: the list by filter and organisation, the edit guard, deletion,
// blocking with its log lines, the turnover, the searches, the font and what follows the current order.
#include "order_fixture.h"

#include "shell/twnd_bc.h"
#include "tables/layouts.h"
#include "ui/grid.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ordertest;

namespace {

// Every test gets a new object, and with it a new folder with an empty doc. OrderWindow stands
// first among the bases, so the tables and windows are ready before the test part is built.
struct Window : OrderWindow, ::testing::Test {
    QStringList listed()
    {
        // Reads the list through the window's Tabp in row order, so comparing the result checks
        // both the filter and the sequence.
        QStringList numbers;
        const int n = w->Tabp->requireField("N");
        for (int row = 0; row < w->Tabp->rowCount(); ++row)
            numbers << w->Tabp->value(row, n).toString();
        return numbers;
    }
};

TEST_F(Window, ListByFilterAndOrganisation)
{
    addOrder({{"N", "1"}, {"NOMDOC", "1"}});
    addOrder({{"N", "2"}, {"NOMDOC", "2"}});
    addOrder({{"N", "3"}, {"KVIT", "S"}, {"NOMDOC", ""}});
    addOrder({{"N", "4"}, {"KVIT", "S"}, {"PRINT", "X"}, {"NOMDOC", "2"}});
    // Order 5, in dollars, and order 6, with KVIT "X", appear in none of the expected lists, not
    // even in list 0.
    addOrder({{"N", "5"}, {"VAL", "USD"}});
    addOrder({{"N", "6"}, {"KVIT", "X"}});
    // List 1 holds the new orders, 0 the new and sent ones, 2 those marked for printing, 3 the
    // sent ones. Organisation 0 does not narrow the list. Order 3 has an empty NOMDOC and is
    // expected under organisation 1, together with order 1; orders 2 and 4 belong to organisation
    // 2.
    struct Case {
        int list;
        bool orgKindSet;
        int org;
        QStringList numbers;
        bool printView;
    } cases[] = {
        {1, false, 0, {"1", "2"}, false},
        {0, false, 0, {"1", "2", "3", "4"}, false},
        {2, false, 0, {"4"}, true},
        {3, false, 0, {"3", "4"}, false},
        {0, true, 1, {"1", "3"}, false},
        {0, true, 2, {"2", "4"}, false},
        {1, true, 0, {"1", "2"}, false},
    };
    for (const Case& c : cases) {
        ws.state.org_kind_set = c.orgKindSet;
        ws.state.org_kind = c.org;
        // Cleared before each showing, so the index checked below was set by open() and is not
        // left from the previous case. Without org_kind_set it has to stay at -1.
        w->rg14->setItemIndex(-1);
        open();
        EXPECT_EQ(w->rg14->isVisibleTo(w), c.orgKindSet);
        EXPECT_EQ(w->rg14->itemIndex(), c.orgKindSet ? c.org : -1);
        // Choosing the list comes after open(), because the checks below are about the list that
        // this choice loads.
        w->rg1->setItemIndex(c.list);
        EXPECT_EQ(listed(), c.numbers) << c.list << c.org;
        EXPECT_EQ(w->rpp_print_view, c.printView);
        EXPECT_EQ(w->Tabp->currentRow(), w->Tabp->rowCount() - 1);   // on the last order
        EXPECT_EQ(w->Label1->text(), QString::number(c.numbers.size()));
    }
    // A user of the subsidiary cannot choose another organisation.
    ws.state.org_kind_set = true;
    ws.state.org_kind = 2;
    // The same reset as in the loop: organisation 2 must come from the state, and the group is
    // then shown disabled.
    w->rg14->setItemIndex(-1);
    open();
    EXPECT_FALSE(w->rg14->isEnabled());
}

// On the order page a sent or print-marked order cannot change, by typing or by a button; on the list it can.
TEST_F(Window, GuardKeepsSentAndMarkedOrders)
{
    const qint64 sent = addOrder({{"KVIT", "S"}});
    const qint64 marked = addOrder({{"PRINT", "X"}});
    const qint64 plain = addOrder();
    open();
    // List 0 is needed because the sent order is not among the new ones, and select() would fail
    // to find it.
    w->rg1->setItemIndex(0);
    orderPage();
    EXPECT_TRUE(w->rpp_edit_guard);
    const QString refusal = "П.п. отправлено в оплату или подготовлено к печати . Изменение запрещено";
    for (qint64 rec : {sent, marked}) {
        select(rec);
        // Forgets the previous refusal. Both orders give the same text, so without this the second
        // check could pass on the first message.
        dialogs.clearShown();
        run([this] { w->Button16Click(); });
        EXPECT_EQ(dialogs.lastShown(), refusal);
        // The refusal must come before the table enters editing; otherwise a later post could
        // still write the order.
        EXPECT_FALSE(w->Tabp->editing());
        EXPECT_EQ(text(rec, "GROUND"), "Оплата по счету 5");
    }
    select(plain);
    run([this] { w->Button16Click(); });
    EXPECT_TRUE(w->Tabp->editing());
    // The handler leaves the record in editing, so the test posts it before reading the text from
    // the file.
    w->Tabp->post();
    EXPECT_EQ(text(plain, "GROUND"), "Оплата по счету 5.\r\n Без НДС.");
    // Back on the list page the guard is off, and the sent order refused above now takes the same
    // addition.
    w->PageControl1->setCurrentWidget(w->TabSheet1);
    EXPECT_FALSE(w->rpp_edit_guard);
    select(sent);
    run([this] { w->Button16Click(); });
    w->Tabp->post();
    EXPECT_EQ(text(sent, "GROUND"), "Оплата по счету 5.\r\n Без НДС.");
}

TEST_F(Window, DeletionOnlyOfOwnOrdersMadeByHand)
{
    // The user's own name does not help here: Z is still "1" from the defaults, so the refusal
    // about requests is expected and not the one about ownership.
    const qint64 fromRequest = addOrder({{"r1", kUser}});
    const qint64 others = addOrder({{"Z", ""}, {"r1", "Иванов"}});
    // With r1 left empty the order belongs to nobody, and that is refused in the same words as
    // another employee's order.
    const qint64 nobodys = addOrder({{"Z", ""}});
    const qint64 own = addOrder({{"Z", ""}, {"r1", kUser}, {"N", "своя"}});
    open();
    const std::pair<qint64, QString> refusals[] = {
        {fromRequest, "Невозможно удалить : п.п. отправлено или сформировано из заявки"},
        {others, "П.П подготовлено другим сотрудником.Вам нельзя его удалить"},
        {nobodys, "П.П подготовлено другим сотрудником.Вам нельзя его удалить"},
    };
    for (const auto& [rec, refusal] : refusals) {
        select(rec);
        run([this] { w->BitBtn3Click(); });
        EXPECT_EQ(dialogs.lastShown(), refusal);
    }
    select(own);
    run([this] { w->BitBtn3Click(); });
    EXPECT_EQ(w->Tabp->rowCount(), 3);
    // The table is opened afresh to show that the record has left doc itself and not just the
    // window's list: four were added, three remain.
    dbf::Table doc = dbf::Table::open(db, "doc");
    EXPECT_EQ(doc.recordCount(), 3);
}

TEST_F(Window, BlockingAndUnblockingAreLogged)
{
    // The number and the sum are chosen for the log text: 1500.5 has to appear there as "1500,5",
    // with a comma and no padding zero.
    const qint64 own = addOrder({{"r1", kUser}, {"N", "15/24"}, {"SUM", 1500.5}});
    const qint64 others = addOrder({{"r1", "Иванов"}});
    const qint64 nobodys = addOrder();
    open();
    select(others);
    run([this] { w->Button18Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Операция ОТМЕНЯЕТСЯ . Это п.п. не Ваше. Оно принадлежит Иванов");
    select(nobodys);
    run([this] { w->Button18Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Операция ОТМЕНЯЕТСЯ . Это п.п. не Ваше. Оно еще не подготовлено никем");
    // Checked before the first successful blocking, so it proves that the two refusals wrote no
    // lines.
    EXPECT_TRUE(logged().isEmpty());

    select(own);
    run([this] { w->Button18Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Блокировка установлена");
    EXPECT_EQ(text(own, "ID"), "V");
    EXPECT_FALSE(w->numberPanel->isEnabled());   // a blocked order's details stay as they are
    // This goes through the button's own signal and not through run(), so the connection of the
    // second blocking button is tested too.
    w->BitBtn16->click();                         // blocked again: still "V", logged again
    EXPECT_EQ(text(own, "ID"), "V");
    run([this] { w->Button19Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Блокировка снята");
    EXPECT_EQ(text(own, "ID"), QString());
    EXPECT_TRUE(w->numberPanel->isEnabled());
    // Three lines in the order of the operations: two blockings, the repeated one included, and
    // one unblocking.
    EXPECT_EQ(logged(), (QStringList{"блок п.п.|15/24 1500,5", "блок п.п.|15/24 1500,5",
                                     "снятие блок п.п.|15/24 1500,5"}));
}

TEST_F(Window, TurnoverOfThePayersBankKeepsTheFilter)
{
    // Receiver's and payer's BIC are equal by default, so this 100 is the turnover inside the
    // bank. The 200 and the 50 go to another BIC.
    addOrder({{"SUM", 100.0}});
    addOrder({{"SUM", 200.0}, {"KVIT", "S"}, {"BICBPOL", "040000001"}});
    // An order without the payer's bank name is left out of the sums and counted as the one
    // unfinished order.
    addOrder({{"SUM", 7.0}, {"BNKPL", ""}});
    const qint64 current = addOrder({{"SUM", 50.0}, {"BICBPOL", "040000001"}});
    open();
    select(current);
    run([this] { w->Button27Click(); });
    const QString shown = dialogs.lastShown();
    // The total is 100 + 200 + 50 = 350. In preparation are 100 + 50 = 150, of which 100 stay
    // inside the bank; the sent order gives 200. The 7 is in none of these.
    EXPECT_TRUE(shown.startsWith("Обороты по банку без учета дат 044525225\nПАО Банк\n\nВсего на сумму 350,00\n"
                                 "вкл. на оформлении 150,00\n\tв т.ч. внутри банка 100,00\n"
                                 "вкл.отправленные    200,00\n"))
        << shown;
    EXPECT_TRUE(shown.endsWith("НЕ ВКЛ. недооформленные 1 шт.\n\nИТОГО ВНУТРИ БАНКА 100,00")) << shown;
    EXPECT_EQ(w->rg1->itemIndex(), 1);
    // The new orders of 100, 7 and 50 are still listed. The sent one was counted for the turnover
    // without entering the list.
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(Window, SearchesForwardAndBackward)
{
    addOrder({{"N", "1/24"}, {"NP", "101"}, {"SUM", 100.0}, {"GROUND", "аренда офиса"}});
    addOrder({{"N", "2/24"}, {"NP", "102"}, {"SUM", 200.0}, {"GROUND", "Аренда склада"}});
    addOrder({{"N", "3/24"}, {"NP", "103"}, {"SUM", 100.0}, {"GROUND", "связь 'офис' 50%"}});
    open();
    // Index 3 searches the text of GROUND and index 2, used further down, the sum.
    w->rg2->setItemIndex(3);
    w->Edit1->setText("аренда");
    run([this] { w->Button8Click(); });
    // open() leaves the cursor on the last order, so finding row 0 shows that a first search
    // starts from the top. "Далее" then continues below the row found.
    EXPECT_EQ(w->Tabp->currentRow(), 0);
    EXPECT_EQ(w->Edit1->text(), "АРЕНДА");
    EXPECT_EQ(w->Button8->text(), "Далее");
    run([this] { w->Button8Click(); });
    EXPECT_EQ(w->Tabp->currentRow(), 1);
    run([this] { w->Button8Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
    // Quotes and percent signs are plain characters.
    w->Button8->setText("Поиск");
    // Stands for the mouse leaving the button, which separates one search from the next in this
    // test.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w->Button8, &leave);
    w->Edit1->setText("'офис' 50%");
    run([this] { w->Button8Click(); });
    EXPECT_EQ(w->Tabp->currentRow(), 2);

    QCoreApplication::sendEvent(w->Button8, &leave);
    w->rg2->setItemIndex(2);
    w->Edit1->setText("сто");
    run([this] { w->Button8Click(); });
    EXPECT_EQ(dialogs.lastShown(), "'сто' не является числом");
    // Text that is no number stops the search before the cursor moves.
    EXPECT_EQ(w->Tabp->currentRow(), 2);
    w->Edit1->setText("100");
    run([this] { w->Button8Click(); });
    // Row 2 is current and also holds 100, yet row 0 is found: the search began at the first order
    // again.
    EXPECT_EQ(w->Tabp->currentRow(), 0);

    // The column search walks back from the last order.
    w->DBGrid1->setCurrentField("NP");
    // The spaces are trimmed, and a part of the value is enough: "10" matches 103 in the last row
    // and then, going back, 102.
    w->eEf->setText(" 10 ");
    run([this] { w->Button26Click(); });
    EXPECT_EQ(w->eEf->text(), "10");
    EXPECT_EQ(w->Tabp->currentRow(), 2);
    run([this] { w->Button26Click(); });
    EXPECT_EQ(w->Tabp->currentRow(), 1);
    w->DBGrid1->setCurrentField("SUM");
    QCoreApplication::sendEvent(w->Button26, &leave);
    // The sum is typed with a decimal comma and has to match the stored 200.0.
    w->eEf->setText("200,00");
    run([this] { w->Button26Click(); });
    EXPECT_EQ(w->Tabp->currentRow(), 1);
    run([this] { w->Button26Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
    // Running out of matches puts the first caption back, so the next click is a new search.
    EXPECT_EQ(w->Button26->text(), "Поиск");
}

TEST_F(Window, FontOfTheList)
{
    open();
    dialogs.expectFont(ui::FontChoice{"DejaVu Sans", 14});
    run([this] { w->Button28Click(); });
    EXPECT_EQ(w->DBGrid1->font().pointSize(), 14);
    // No value stands for a cancelled dialog, after which the size chosen before must remain.
    dialogs.expectFont(std::nullopt);
    run([this] { w->Button28Click(); });
    EXPECT_EQ(w->DBGrid1->font().pointSize(), 14);
}

TEST_F(Window, ControlsFollowTheCurrentOrder)
{
    // Three orders, one for each state of the controls: a tax order with P101, a number ending in
    // "-C", and an order closed by ZR1 "6".
    const qint64 tax = addOrder({{"P101", "01"}});
    const qint64 head = addOrder({{"N", "7/24-C"}});
    const qint64 locked = addOrder({{"ZR1", "6"}});
    open();
    // Set after open(), so the controls must read it when the current order changes. It makes the
    // payee's INN unavailable on the "-C" order.
    ws.state.no_summary_payee = true;
    select(tax);
    EXPECT_EQ(w->cbst->currentText(), "01");        // the boxes show what the order holds
    EXPECT_FALSE(w->Button12->isHidden());
    EXPECT_FALSE(w->ccb1->isHidden());
    EXPECT_TRUE(w->Button20->isEnabled());
    select(head);
    EXPECT_EQ(w->cbst->currentIndex(), -1);
    EXPECT_TRUE(w->Button12->isHidden());
    EXPECT_FALSE(w->Button20->isEnabled());
    EXPECT_FALSE(w->findChild<QLineEdit*>("DBEdit_INNPOL")->isEnabled());
    // The restriction touches the payee but not the tax panel, unlike the locked order, where the
    // three panels are all disabled.
    EXPECT_TRUE(w->taxPanel->isEnabled());
    select(locked);
    for (QFrame* panel : {w->numberPanel, w->partiesPanel, w->taxPanel})
        EXPECT_FALSE(panel->isEnabled());
    dialogs.clearShown();
    run([this] { w->BitBtn8Click(); });
    EXPECT_EQ(dialogs.lastShown(), "П.П. заблокировано.Доступ к справочнику запрещен.");
    // The amount becomes editable after a click on its label, and read-only again on the next order.
    select(tax);
    // Called directly because a label's click edits nothing in the table. The permission ends with
    // the move to another order.
    w->Label5Click();
    EXPECT_FALSE(w->sumEdit->isReadOnly());
    select(head);
    EXPECT_TRUE(w->sumEdit->isReadOnly());
}

// The subsidiary's check moves an old order date to the business date and stores it.
TEST_F(Window, CheckStoresTheCorrectedDate)
{
    // The date of 5 March lies before the business date of 15.03.2024 that OrderWindow sets, which
    // is what makes the check correct it.
    const qint64 rec = addOrder({{"NP", "41"}, {"SUMPR", "Сто"}, {"D4", QDate(2024, 3, 5)}});
    ws.state.luma_mode = true;
    open();
    select(rec);
    bool passed = false;
    run([&] { passed = w->checkpp(); });
    EXPECT_TRUE(passed);
    // Read from the file, so the correction has been posted and is not just shown in the window.
    EXPECT_EQ(value("doc", rec, "D4").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(Twnd_rpp::newnum("1041"), "41");
    EXPECT_EQ(w->kvartal(QDate(2024, 5, 20)).cur_quarter, "2");
}

// Showing sets the controls by the working mode and the unblocking right, checks "Код" and clears "3".
TEST_F(Window, ShowingFollowsTheWorkingMode)
{
    // The first three flags are set before the showing, the other four are the visibility expected
    // after it. The unblocking right counts in ordinary mode and, in dorn mode, shows the button
    // only together with luma. That last case also separates the two blocking buttons: the one on
    // the list is shown, the one on the panel is not.
    struct Case {
        bool dorn, luma, unblockRight;
        bool dailyRegister, unblock, blockOnList, blockOnPanel;
    } cases[] = {
        {false, false, true, true, true, true, true},
        {false, false, false, true, false, true, true},
        {true, false, true, false, false, false, false},
        {true, true, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        ws.state.dorn_mode = c.dorn;
        ws.state.luma_mode = c.luma;
        ws.state.right_unblock_orders = c.unblockRight;
        // Both boxes are set to the opposite of what showing must leave, so a showing that ignored
        // them would fail.
        w->cyin->setChecked(false);
        w->ccb2->setChecked(true);
        open();
        EXPECT_EQ(w->Button25->isVisibleTo(w), c.dailyRegister) << c.dorn << c.luma << c.unblockRight;
        EXPECT_EQ(w->Button19->isVisibleTo(w), c.unblock) << c.dorn << c.luma << c.unblockRight;
        EXPECT_EQ(w->Button18->isVisibleTo(w), c.blockOnList) << c.dorn << c.luma;
        EXPECT_EQ(w->BitBtn16->isVisibleTo(w), c.blockOnPanel) << c.dorn << c.luma;
        EXPECT_EQ(w->DBGrid2->gridModel()->columnOf("ID") >= 0, !c.dorn);
        EXPECT_TRUE(w->cyin->isChecked());
        EXPECT_FALSE(w->ccb2->isChecked());
    }
}

// " Банки" shows the banks on control modally; the heading's hidden "инн" checks the payee's INN.
TEST_F(Window, BanksOnControlAndPayeeInnCheck)
{
    // Only the last digit differs from the default 7707083893. The weighted sum of the first nine
    // digits is 267, and 267 mod 11 = 3, so a check digit of 4 is wrong.
    addOrder({{"INNPOL", "7707083894"}});
    // The folder does not have this table by default; it is created and filled before the window
    // that lists it.
    tables::createTable(db, "bc", tables::banksOnControl);
    add("bc", {{"BIC", "044525225"}, {"NMS", "НАДЕЖНЫЙ"}});
    ws.create(ws.wnd_bc);
    open();
    // The value -1 tells a callback that was not run from one that found an empty table.
    int listed = -1;
    // Registered before the click, because the modal window is shown inside Button24Click and the
    // test gets control back only afterwards.
    dialogs.expectModal("wnd_bc", [&](ui::Window& window) {
        auto& banks = static_cast<Twnd_bc&>(window);
        listed = banks.Tbc->rowCount();
        banks.Button1->click();
    });
    run([this] { w->Button24Click(); });
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(w->Button23->isHidden());
    run([this] { w->Panel1Click(); });
    EXPECT_FALSE(w->Button23->isHidden());
    dialogs.clearShown();
    run([this] { w->Button23Click(); });
    EXPECT_FALSE(dialogs.shown().isEmpty());        // the INN's own message, nothing more asked
}

} // namespace

// The order page's details: VAT phrases (the subsidiary's dialog too), the payee by account and the bank by
// BIC, the default payer and the payer picked in the accounts window.
#include "order_fixture.h"

#include "orders/order_details.h"
#include "statements/twnd_acc.h"
#include "ui/grid.h"

#include <QLineEdit>
#include <QPushButton>

using namespace ordertest;

namespace {

// A fixture for the page's buttons: openOn() puts a new order on the page, a test presses a button
// through run(), and the result is read back from the doc table by the id kept in "order". The
// page's own fields are not consulted, so a value counts only once it is stored.
struct Details : OrderWindow, ::testing::Test {
    qint64 order = 0;
    // Each call adds another order and moves the page to it, so the cases of a loop don't inherit
    // one another's details.
    void openOn(const Values& changes = {})
    {
        order = addOrder(changes);
        open();
        select(order);
    }
    // The seven payee fields in one string, so that a single comparison shows a value missing or
    // put into the wrong field.
    QString payee()
    {
        QStringList values;
        for (const char* f : {"BNKPOL", "ACCPOL", "BICBPOL", "KABP", "INNPOL", "NMPOL", "KPPL"})
            values << text(order, f);
        return values.join(u'|');
    }
};

TEST_F(Details, VatPhrasesAppendedOnEachPress)
{
    // The sum includes the VAT, so the amount is sum * rate / (100 + rate): 1200 * 20 / 120 = 200,
    // 1180 * 18 / 118 = 180, 1100 * 10 / 110 = 100.
    struct Case {
        double sum;
        int rate;
        const char* amount;
        double snds;
    } cases[] = {{1200, 20, "200,00", 200}, {1180, 18, "180,00", 180}, {1100, 10, "100,00", 100}};
    for (const Case& c : cases) {
        openOn({{"SUM", c.sum}, {"GROUND", "Оплата"}});
        run([&] { w->vatClick(c.rate); });
        // The second press repeats the phrase but not the amount: SNDS is set anew from the sum,
        // not added to.
        run([&] { w->vatClick(c.rate); });
        const QString phrase = QStringLiteral(".\r\nВ т.ч. НДС (%1%) %2 руб.").arg(c.rate).arg(QString::fromLatin1(c.amount));
        EXPECT_EQ(text(order, "GROUND"), "Оплата" + phrase + phrase);
        EXPECT_DOUBLE_EQ(value("doc", order, "SNDS").toDouble(), c.snds);
    }
    // Pressed on the last order of the loop, which already has a VAT amount of 100, so the zero
    // below shows that it is cleared. The double full stop in the expected text is the end of one
    // phrase and the start of the next.
    run([this] { w->Button6Click(); });
    run([this] { w->Button6Click(); });
    w->Tabp->post();
    // A stored text loses its closing blank, as every text field does.
    EXPECT_TRUE(text(order, "GROUND").endsWith(".\r\nНДС не облагается..\r\nНДС не облагается.")) << text(order, "GROUND");
    EXPECT_DOUBLE_EQ(value("doc", order, "SNDS").toDouble(), 0);
}

// The subsidiary types the amount: the purpose takes it as typed, SNDS rounded; a text that is no number
// changes nothing.
TEST_F(Details, SubsidiaryTypesTheVatAmount)
{
    // This mode makes vatClick ask for the amount in the w_nds dialog instead of taking the
    // calculated one.
    ws.state.luma_mode = true;
    openOn({{"SUM", 1200.0}, {"GROUND", "Оплата"}});
    // Makes the function that answers the dialog: it checks the proposed amount, types over it and
    // presses the button. The text is captured by value because the function runs later, when
    // vatClick opens the dialog.
    const auto typeInto = [](const QString& typed) {
        return [typed](ui::Window& dialog) {
            auto& nds = static_cast<Tw_nds&>(dialog);
            EXPECT_EQ(nds.e1->text(), "200,00");
            nds.e1->setText(typed);
            nds.Button1->click();
        };
    };
    dialogs.expectModal("w_nds", typeInto("183,335"));
    run([this] { w->vatClick(20); });
    EXPECT_EQ(text(order, "GROUND"), "Оплата.\r\nВ т.ч. НДС (20%) 183,335 руб.");
    // 183,335 has three decimals: the purpose keeps them all, SNDS gets 183.34.
    EXPECT_DOUBLE_EQ(value("doc", order, "SNDS").toDouble(), 183.34);
    // The dialog proposes 200,00 again, so the proposal comes from the order's sum and not from
    // the amount typed before.
    dialogs.expectModal("w_nds", typeInto("много"));
    run([this] { w->vatClick(20); });
    EXPECT_EQ(dialogs.lastShown(), "'много' не является числом");
    EXPECT_EQ(text(order, "GROUND"), "Оплата.\r\nВ т.ч. НДС (20%) 183,335 руб.");
}

TEST_F(Details, PayeeByAccountOnlyWhenOneCounterpartyHasIt)
{
    // The name has both an apostrophe and quotes, which must reach the order unchanged. R2 holds
    // the value that goes to the order's KPPL.
    const Values counterparty{{"INNPOL", "7707083893"}, {"NMPOL", "ООО \"Д'Арт\""}, {"BNKPOL", "БАНК"},
                       {"BICBPOL", "044525225"}, {"KABP", "30101810400000000225"}, {"R2", "770101001"}};
    Values one = counterparty;
    one.push_back({"ACCPOL", "40702810638050013199"});
    add("kl", one);
    Values twice = counterparty;
    twice.push_back({"ACCPOL", "40702810200000000001"});
    add("kl", twice);
    // The two records are alike in every field, yet the account is still refused: the number of
    // matches decides, not whether they differ.
    add("kl", twice);
    const QString notFound = QString::fromUtf16(orders::kNoPayeeForAccount);
    // The last account has an apostrophe inside: it must simply not be found, with the usual
    // message, and not upset the search.
    const std::pair<const char*, bool> accounts[] = {
        {"40702810638050013199", true}, {"40702810200000000001", false}, {"40702810999999999999", false},
        {"4070281'0", false}};
    for (const auto& [account, found] : accounts) {
        openOn({{"ACCPOL", account}, {"NMPOL", "прежний"}, {"KPPL", ""}});
        // Drops the messages of earlier cases, so that the checks below see only what this press
        // showed.
        dialogs.clearShown();
        run([this] { w->Button20Click(); });
        if (found) {
            EXPECT_EQ(payee(), "БАНК|40702810638050013199|044525225|30101810400000000225|7707083893|ООО \"Д'Арт\"|770101001");
            EXPECT_TRUE(dialogs.shown().isEmpty());
        } else {
            EXPECT_EQ(text(order, "NMPOL"), "прежний") << account;
            EXPECT_EQ(dialogs.lastShown(), notFound) << account;
        }
    }
}

TEST_F(Details, BankByBicOnlyWhenOneBankHasIt)
{
    // The bank's text is put together from three places: the name, the short name of the town's
    // type found in TNP by its code, and the town. With code 1 that gives "г.Москва"; the second
    // bank has no code, so its town follows the name directly. It has no KSNP either, and the
    // order gets twenty zeros.
    add("TNP", {{"TNP", "1"}, {"SHORTNAME", "г"}});
    add("BNKSEEK", {{"NEWNUM", "044525225"}, {"NAMEP", "ПАО СБЕРБАНК "}, {"TNP", "1"}, {"NNP", "Москва"},
                    {"KSNP", "30101810400000000225"}});
    add("BNKSEEK", {{"NEWNUM", "040000001"}, {"NAMEP", "РКЦ ГОРОДА"}, {"NNP", "Энск"}});
    add("BNKSEEK", {{"NEWNUM", "045000002"}, {"NAMEP", "ДВОЙНИК"}});
    add("BNKSEEK", {{"NEWNUM", "045000002"}, {"NAMEP", "ДВОЙНИК"}});
    const QString notFound = QString::fromUtf16(orders::kNoBankForBic);
    struct Case {
        const char* bic;
        const char* bank;   // empty: not found
        const char* kabp;
    } cases[] = {
        {"044525225", "ПАО СБЕРБАНК г.Москва", "30101810400000000225"},
        {"040000001", "РКЦ ГОРОДАЭнск", "00000000000000000000"},
        {"045000002", "", ""},
        {"049999999", "", ""},
    };
    for (const Case& c : cases) {
        openOn({{"BICBPOL", c.bic}, {"BNKPOL", "прежний"}, {"KABP", "1"}});
        dialogs.clearShown();
        run([this] { w->Button21Click(); });
        if (*c.bank) {
            EXPECT_EQ(text(order, "BNKPOL"), QString::fromUtf8(c.bank)) << c.bic;
            EXPECT_EQ(text(order, "KABP"), QString::fromLatin1(c.kabp)) << c.bic;
        } else {
            EXPECT_EQ(text(order, "BNKPOL"), "прежний") << c.bic;
            EXPECT_EQ(dialogs.lastShown(), notFound) << c.bic;
        }
    }
}

// "По умолчанию" takes the first active default account of koracc whatever the accounts window shows.
TEST_F(Details, DefaultPayerIsTheActiveDefaultAccount)
{
    // Each of the first two accounts fails one condition: this one is a default (R4 is 1) but
    // closed (R1 is "0"), the next is active but no default. Only the third meets both, and it
    // stands last so that taking the first record would show.
    add("koracc", {{"NAME", "Закрытый"}, {"ACC", "40702810000000000009"}, {"R4", 1}, {"R1", "0"}, {"TP", "3"},
                   {"N", 1}});
    add("koracc", {{"NAME", "Другой"}, {"ACC", "40702810000000000008"}, {"R4", 0}, {"TP", "1"}, {"N", 2}});
    add("koracc", {{"NAME", "ПАО Банк"}, {"ACC", "40702810200000000001"}, {"BIC", "044525225"},
                   {"KC", "30101810400000000225"}, {"INN", "7702070139"}, {"NMPL", "АО \"Сети\""},
                   {"KPPP", "770201001"}, {"R4", 1}, {"TP", "1"}, {"N", 99}, {"VAL", "RUR"}});
    ws.create(ws.wnd_acc);
    ws.wnd_acc->show();
    ws.wnd_acc->rg1->setItemIndex(2);                 // the window shows the closed accounts only
    ws.wnd_acc->DataSource1->last();
    openOn({{"KPPP", "770299999"}});
    // The question comes because the order already has a KPP other than the account's; "No" lets
    // the account's replace it.
    dialogs.expectAsk(QString::fromUtf16(orders::kKeepPayerKpp), ui::Answer::No);
    run([this] { w->Button7Click(); });
    EXPECT_EQ(text(order, "ACCPL"), "40702810200000000001");
    EXPECT_EQ(text(order, "BNKPL"), "ПАО Банк");
    EXPECT_EQ(text(order, "KABPL"), "30101810400000000225");
    // R2 is TP and N written together: "1" and 99 give "199".
    EXPECT_EQ(text(order, "R2"), "199");
    EXPECT_EQ(text(order, "KPPP"), "770201001");
    ws.wnd_acc->hide();

    // Kept when the user says so; no question for an empty KPP.
    openOn({{"KPPP", "770299999"}});
    dialogs.expectAsk(QString::fromUtf16(orders::kKeepPayerKpp), ui::Answer::Yes);
    run([this] { w->Button7Click(); });
    EXPECT_EQ(text(order, "KPPP"), "770299999");
    // "0" counts as an empty KPP, so no question is expected and the account's KPP is taken.
    openOn({{"KPPP", "0"}});
    run([this] { w->Button7Click(); });
    EXPECT_EQ(text(order, "KPPP"), "770201001");

    // No active default: the payer stays.
    dbf::Table accounts = dbf::Table::open(db, "koracc");
    // The third record is the only active default account; closing it leaves none to take.
    accounts.go(3);
    accounts.edit();
    accounts.field("R1").set("0");
    accounts.post();
    openOn({{"ACCPL", "прежний"}});
    run([this] { w->Button7Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Не найден действующий счет по умолчанию");
    EXPECT_EQ(text(order, "ACCPL"), "прежний");
}

// "Плательщик" lists the active rouble accounts; a double click there fills this order's payer.
TEST_F(Details, PayerPickedInTheAccountsWindow)
{
    // Of the three accounts one is in dollars and one is closed, so the list must have a single
    // row. The third has no R1 at all, which counts as active.
    add("koracc", {{"NAME", "Валютный"}, {"ACC", "40702840000000000001"}, {"VAL", "USD"}, {"R4", 0}});
    add("koracc", {{"NAME", "Закрытый"}, {"ACC", "40702810000000000009"}, {"VAL", "RUR"}, {"R1", "0"}});
    add("koracc", {{"NAME", "ПАО Банк"}, {"ACC", "40702810200000000001"}, {"VAL", "RUR"}, {"TP", "2"}, {"N", 5}});
    ws.create(ws.wnd_acc);
    openOn();
    run([this] { w->Button3Click(); });
    // The press returns with the accounts window still open, so the payer is filled later, by the
    // double click.
    ASSERT_TRUE(ws.wnd_acc->isVisible());
    ASSERT_EQ(ws.wnd_acc->DataSource1->rowCount(), 1);
    ws.wnd_acc->DBGrid1DblClick();
    EXPECT_FALSE(ws.wnd_acc->isVisible());
    EXPECT_EQ(text(order, "ACCPL"), "40702810200000000001");
    EXPECT_EQ(text(order, "R2"), "25");
}

} // namespace

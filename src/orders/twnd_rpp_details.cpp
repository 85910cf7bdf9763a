// The order page's detail buttons: the payer from the company's accounts, the payee from the books or by
// account and BIC, the KBK and OKATO directories, the tax boxes, the VAT phrases and the purchased bill.
#include "orders/twnd_rpp.h"

#include "orders/order_details.h"
#include "orders/order_rules.h"
#include "orders/tw_nds.h"
#include "platform/text/numbers.h"
#include "shell/startup.h"
#include "shell/twnd_b.h"
#include "shell/twnd_k.h"
#include "statements/twnd_acc.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// The accounts window lists the active rouble accounts; its double click writes the payer into this order.
void Twnd_rpp::Button3Click()
{
    if (!hasOrder() || !ws.wnd_acc)
        return;
    // Starting the edit runs guardEdit, which FormCreate sets as afterEdit. While the order page
    // is in use, a sent, marked or blocked order therefore meets its check here, before the
    // accounts window comes up. The order is still in edit when this handler returns.
    if (!Tabp->editing())
        Tabp->edit();
    ws.state.acc_pick_to_order = true;
    Twnd_acc& accounts = *ws.wnd_acc;
    // Going through -1 makes index 1 a change of choice even if it was already selected. The
    // rouble condition has to follow, because appendFilter adds to the filter that is in place by
    // then.
    accounts.rg1->setItemIndex(-1);
    accounts.rg1->setItemIndex(1);
    accounts.appendFilter(QStringLiteral(" and (VAL='RUR')"));
    ui::bringUp(&accounts);
}

void Twnd_rpp::Button7Click()
{
    if (!hasOrder())
        return;
    // The lookup comes before any write, so an order keeps its payer untouched when no default
    // account is found.
    const std::optional<statements::PayerAccount> account = orders::defaultPayerAccount(ws.state.db_path);
    if (!account) {
        dialogs().message(QString::fromUtf16(orders::kNoDefaultAccount), ui::MessageKind::Warning);
        return;
    }
    const QString kpp = field("KPPP").trimmed();
    // An empty KPP or "0" is replaced without a question, since the test stops before confirm. For
    // any other value the user is asked, and "yes" keeps it: with "770101001" and "yes" replaceKpp
    // is false and KPPP stays.
    const bool replaceKpp =
        kpp.isEmpty() || kpp == u"0" || !dialogs().confirm(QString::fromUtf16(orders::kKeepPayerKpp));
    // Neither write posts, so the account details and the optional KPP belong to one edit that the
    // single post below stores. R2 joins the trimmed type and the account number: TP "A " with N 3
    // gives "A3".
    writeOrder({{"BNKPL", account->NAME},
                {"ACCPL", account->ACC},
                {"BICBPL", account->BIC},
                {"KABPL", account->KC},
                {"INNPL", account->INN},
                {"NMPL", account->NMPL},
                {"R2", account->TP.trimmed() + QString::number(account->N)}},
               false);
    if (replaceKpp)
        writeOrder({{"KPPP", account->KPPP}}, false);
    Tabp->post();
}

void Twnd_rpp::Button4Click()
{
    // The counterparty window is shared, and these flags in the common state tell what a pick is
    // for. The other three are cleared so that only the order remains as the target.
    auto& st = ws.state;
    st.cpty_to_request = false;
    st.cpty_to_recon = false;
    st.cpty_to_contract = false;
    st.cpty_to_order = true;
    ui::bringUp(ws.Wnd_k);
}

void Twnd_rpp::BitBtn8Click()
{
    // The lock matters only when there is a current order; with an empty list the directory still
    // opens. Clearing cpty_to_order below undoes what Button4Click may have left set.
    if (hasOrder() && orders::detailsLocked(field("ID"), field("ZR1"))) {
        dialogs().message(QStringLiteral("П.П. заблокировано.Доступ к справочнику запрещен."), ui::MessageKind::Warning);
        return;
    }
    ws.state.cpty_to_request = false;
    ws.state.cpty_to_order = false;
    ui::bringUp(ws.Wnd_k);
}

void Twnd_rpp::BitBtn9Click()
{
    ws.state.bank_to_cpty = false;
    ui::bringUp(ws.wnd_b);
}

void Twnd_rpp::Button20Click()
{
    if (!hasOrder())
        return;
    // The search key is the payee account the order holds now, so it must be filled in first.
    // Without a match the order is left alone; with one, the payee's details are overwritten
    // together and stored at once.
    const std::optional<orders::Payee> payee = orders::payeeByAccount(ws.state.db_path, field("ACCPOL"));
    if (!payee) {
        dialogs().message(QString::fromUtf16(orders::kNoPayeeForAccount), ui::MessageKind::Warning);
        return;
    }
    writeOrder({{"BNKPOL", payee->bnkpol},
                {"ACCPOL", payee->accpol},
                {"BICBPOL", payee->bicbpol},
                {"KABP", payee->kabp},
                {"INNPOL", payee->innpol},
                {"NMPOL", payee->nmpol},
                {"KPPL", payee->kppl}},
               true);
}

void Twnd_rpp::Button21Click()
{
    if (!hasOrder())
        return;
    const std::optional<shell::BankDetails> bank = orders::bankByBic(ws.state.db_path, field("BICBPOL"));
    if (!bank) {
        dialogs().message(QString::fromUtf16(orders::kNoBankForBic), ui::MessageKind::Warning);
        return;
    }
    // Only the bank's name, BIC and KABP change here; the payee's account, INN and name stay as
    // they were.
    writeOrder({{"BNKPOL", bank->name}, {"BICBPOL", bank->bic}, {"KABP", bank->kabp}}, true);
}

void Twnd_rpp::Button17Click()
{
    // The same directory window serves this button and Button22Click: target 0 is for the KBK, 2
    // for the OKTMO. FormShow enables both buttons only when that window exists.
    ws.state.kbk_target = 0;
    ws.state.kbk_for_request = false;
    ui::bringUp(ws.window(u"wnd_kbk"));
}

void Twnd_rpp::Button22Click()
{
    ws.state.kbk_target = 2;
    ws.state.kbk_for_request = false;
    ui::bringUp(ws.window(u"wnd_kbk"));
}

void Twnd_rpp::taxBoxChosen(QComboBox* box, const QString& name)
{
    if (!hasOrder())
        return;
    // writeOrder takes plain char pointers, so this array must live until the call returns.
    const QByteArray fieldName = name.toLatin1();
    writeOrder({{fieldName.constData(), box->currentText()}}, true);
}

void Twnd_rpp::cbstChosen()
{
    if (!hasOrder())
        return;
    const QString status = cbst->currentText();
    // OPL is set only for status "01" with both modes on. Choosing another status later does not
    // reset it.
    if (status == u"01" && ws.state.dorn_mode && ws.state.luma_mode)
        writeOrder({{"P101", status}, {"OPL", QStringLiteral("3")}}, true);
    else
        writeOrder({{"P101", status}}, true);
}

// Checked, the tax document date is typed as a date; cleared, "0" can be typed.
void Twnd_rpp::cndClick()
{
    // In a Qt mask "#" accepts a digit or a sign and may stay blank, while an empty mask lifts the
    // restriction. FormCreate calls this right after ticking the box so that the two agree from
    // the start.
    p109Edit->setInputMask(cnd->isChecked() ? QStringLiteral("##.##.####") : QString());
}

void Twnd_rpp::vatClick(int rate)
{
    if (!hasOrder())
        return;
    const QString computed = orders::vatAmountText(Tabp->value(QStringLiteral("SUM")).toDouble(), rate);
    // The organisation choice counts only while rg14 is visible, because FormShow hides it when no
    // organisation kind is set and its index then says nothing.
    const bool subsidiary = ws.state.luma_mode || (rg14->isVisible() && rg14->itemIndex() == 2);
    auto* dialog = static_cast<Tw_nds*>(ws.window(u"w_nds"));
    if (subsidiary && dialog) {
        dialog->e1->setText(computed);
        dialogs().runModal(*dialog);
        const QString typed = dialog->e1->text();
        // The typed amount is checked before anything is written, so a text that is not a number
        // leaves both the purpose and SNDS unchanged.
        const std::optional<double> amount = orders::typedNumber(typed);
        if (!amount) {
            dialogs().message(orders::notNumberText(typed), ui::MessageKind::Warning);
            return;
        }
        // SNDS is rounded to two decimals, halves away from zero: 0.125 becomes 0.13. The phrase
        // is built from the text as typed.
        writeOrder({{"SNDS", text::roundHalfAway(*amount, 2)},
                    {"GROUND", orders::withVatPhrase(field("GROUND"), rate, typed)}},
                   true);
        return;
    }
    // SNDS is parsed back from the very text given to the phrase, so the field and the purpose
    // come from one rounding. This needs vatAmountText to return text that parseNumber accepts. A
    // subsidiary without the dialog window also ends up here.
    writeOrder({{"GROUND", orders::withVatPhrase(field("GROUND"), rate, computed)},
                {"SNDS", *text::parseNumber(computed)}},
               true);
}

// The two phrases without VAT leave the order in edit: the next move or store writes it.
void Twnd_rpp::Button6Click()
{
    // The amount is zeroed in the same edit as the phrase, so VAT from an earlier vatClick cannot
    // stay beside a purpose that says there is none.
    if (hasOrder())
        writeOrder({{"GROUND", orders::withNoVatPhrase(field("GROUND"))}, {"SNDS", 0.0}}, false);
}

void Twnd_rpp::Button16Click()
{
    if (hasOrder())
        writeOrder({{"GROUND", orders::withoutVatPhrase(field("GROUND"))}, {"SNDS", 0.0}}, false);
}

void Twnd_rpp::Button14Click()
{
    if (!orders::paperRegisterBuilt() || !Tabp->settleOnRecord())
        return;
    orders::PurchasedBill bill;
    // Index 0 is "свой"; any other index, including -1 for no choice, enters the bill as not own.
    bill.own = rv->itemIndex() == 0;
    bill.article = field("NBAL");
    bill.request = field("N");
    bill.number = field("NP");
    bill.orderDate = Tabp->value(QStringLiteral("D4")).toDate();
    bill.customer = field("FIOZ");
    bill.sum = Tabp->value(QStringLiteral("SUM")).toDouble();
    bill.user = ws.state.user_fio;
    bill.workDate = shell::businessDate(ws.state);
    orders::enterPurchasedBill(ws.state.db_path, bill);
    // The register window's list is closed by the entry: shown, it is prepared again and lists nothing until a
    // type is chosen, so it never shows a list that misses the new bill.
    if (ui::Window* papers = ws.window(u"wnd_vks"); papers && papers->isVisible()) {
        papers->hide();
        papers->show();
    }
    dialogs().message(QString::fromUtf16(orders::kBillEntered));
}

// The rouble order window's sending: "Отправить (Выгрузить в Кл-Банк)" and "Отменить отправку".
#include "orders/order_rules.h"
#include "orders/order_sending.h"
#include "orders/twnd_rpp.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QLineEdit>

void Twnd_rpp::BitBtn5Click()
{
    if (!hasOrder())
        return;
    if (!ws.state.right_send_orders) {
        dialogs().message(QStringLiteral("Нет права на выгрузку в банк-клиент"), ui::MessageKind::Warning);
        return;
    }
    // Pending edits are settled before the record number is taken and the order read again.
    if (!Tabp->settleOnRecord())
        return;
    // The order as stored now; one another copy took out of this list is left alone.
    const qint64 rec = doc->recNo();
    Tabp->refresh();
    // After the refresh the cursor may stand on another order or on none. The record number noted
    // before tells a neighbouring order from the one the user chose.
    if (!hasOrder() || doc->recNo() != rec) {
        dialogs().message(QStringLiteral("П.п. изменено другим пользователем и ушло из списка. Операция отменяется"),
                          ui::MessageKind::Warning);
        return;
    }
    orders::SendOptions options;
    options.shortNumber = ccb2->isChecked();
    options.code = cyin->isChecked();
    options.lumaFilter = ws.state.org_kind_set && rg14->itemIndex() == int(orders::Organisation::Luma);
    // The callback brings the order page forward first, since the VAT edit cannot take the focus
    // on a hidden page.
    options.focusVat = [this] {
        PageControl1->setCurrentWidget(TabSheet2);
        if (auto* vat = findChild<QLineEdit*>(QStringLiteral("DBEdit_SNDS")))
            vat->setFocus();
    };
    // checkpp runs only once the sending checks have passed; either refusal leaves the order
    // unsent.
    if (!orders::passesSendingChecks(ws.state, dialogs(), orders::currentOrderValues(*Tabp), options) || !checkpp())
        return;
    // The edit guard is restored when the call ends, even by an exception.
    unguarded([&] { orders::sendOrder(ws.state, dialogs(), *Tabp, options); });
}

void Twnd_rpp::BitBtn12Click()
{
    if (!Tabp->settleOnRecord())
        return;
    unguarded([this] { orders::undoSending(dialogs(), *Tabp); });
}

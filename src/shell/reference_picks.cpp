// Pick routing of the bank and counterparty books. Each target is the window's instance name and the name of
// the data source over the table the pick writes into; the pick edits the current record and posts it through
// that data source, so the target's own checks before posting run as for a typed change.
#include "shell/reference_picks.h"

#include "shell/account_key.h"
#include "shell/inn.h"
#include "ui/data_source.h"
#include "ui/pick_targets.h"
#include "ui/window.h"
#include "ui/workstation.h"

#include <QLineEdit>
#include <utility>

namespace shell {

namespace {

struct Target {
    const char* window;
    const char* source;
    const char* what;   // named in the message when the target has no record
};

constexpr Target kContract{"wnd_dgv", "Tdg", "договора"};
constexpr Target kReconciliation{"wnd_kv", "Tabz", "документа квитовки"};
constexpr Target kOrder{"wnd_rpp", "Tabp", "платежного поручения"};
constexpr Target kRequest{"wnd_z", "DataSource1", "заявки"};
constexpr Target kCounterparty{"Wnd_k", "Tabk", "контрагента"};

[[noreturn]] void refuse(ui::Workstation& ws, const QString& message)
{
    ws.dialogs().message(message, ui::MessageKind::Warning);
    throw ui::Abort();
}

ui::Window* windowOf(ui::Workstation& ws, const Target& t)
{
    return ws.window(QString::fromLatin1(t.window));
}

// The target's data source on its current record; a target not open or without records refuses the pick.
ui::DataSource& recordOf(ui::Workstation& ws, const Target& t)
{
    ui::Window* w = windowOf(ws, t);
    auto* source = w ? w->findChild<ui::DataSource*>(QString::fromLatin1(t.source)) : nullptr;
    if (!source || !source->active() || (source->isEmpty() && !source->editing()))
        refuse(ws, QStringLiteral("Нет записи %1, в которую можно записать выбранное. Операция отменяется")
                       .arg(QString::fromUtf8(t.what)));
    return *source;
}

// Into the row the book was opened for, a new one included, posted; refused, an edit begun here is taken back.
void write(ui::DataSource& record, ui::FieldValues values)
{
    ui::writeRecord(record, values, true);
}

void showInReconciliation(ui::Workstation& ws, const Counterparty& c)
{
    const std::pair<const char*, QString> edits[] = {{"Edit8", c.bank}, {"Edit10", c.account}, {"Edit6", c.bic},
                                                     {"Edit7", c.kabp}, {"Edit9", c.inn},      {"Edit11", c.name}};
    ui::Window* w = windowOf(ws, kReconciliation);
    for (const auto& [name, value] : edits)
        if (auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(name)))
            edit->setText(value);
}

bool blockedOrder(const ui::DataSource& order)
{
    const QString id = order.value(QStringLiteral("ID")).toString().trimmed();
    const QString lock = order.value(QStringLiteral("ZR1")).toString().trimmed();
    return id == u"V" || (lock.size() == 1 && lock[0] >= u'5' && lock[0] <= u'8');
}

} // namespace

bool innAccepted(ui::Workstation& ws, const QString& inn)
{
    const InnVerdict verdict = checkInn(inn.trimmed());
    for (const QString& message : verdict.messages)
        ws.dialogs().message(message, ui::MessageKind::Warning);
    return verdict.valid;
}

QString requestPayeeInn(ui::Workstation& ws)
{
    ui::Window* w = windowOf(ws, kRequest);
    auto* source = w ? w->findChild<ui::DataSource*>(QString::fromLatin1(kRequest.source)) : nullptr;
    if (!source || !source->active() || source->isEmpty())
        return {};
    return source->value(QStringLiteral("INNPOL")).toString().trimmed();
}

bool pickCounterparty(ui::Workstation& ws, const Counterparty& c)
{
    auto& st = ws.state;
    if (st.cpty_to_contract) {
        write(recordOf(ws, kContract), {{"R1", c.inn}, {"NMPOL", c.name}});
        st.cpty_to_contract = false;
        return true;
    }
    if (st.cpty_to_recon) {
        write(recordOf(ws, kReconciliation), {{"BNKPOL", c.bank}, {"ACCPOL", c.account}, {"BICBPOL", c.bic},
                                              {"KABP", c.kabp}, {"INNPOL", c.inn}, {"NMPOL", c.name}});
        showInReconciliation(ws, c);
        st.cpty_to_recon = false;
        return true;
    }
    if (!innAccepted(ws, c.inn) && !ws.dialogs().confirm(QStringLiteral("Продолжаем ?")))
        throw ui::Abort();
    if (!st.cpty_to_order && !st.cpty_to_request)
        return false;
    if (c.bic.trimmed() != QStringView(kNoBic) && !st.vayn_mode) {
        const QString failure = payeeAccountCheck(c.account, c.bic, c.kabp);
        if (!failure.isEmpty())
            refuse(ws, failure);
    }
    const Target& target = st.cpty_to_order ? kOrder : kRequest;
    write(recordOf(ws, target), {{"BNKPOL", c.bank}, {"ACCPOL", c.account}, {"BICBPOL", c.bic}, {"KABP", c.kabp},
                                 {"INNPOL", c.inn}, {"NMPOL", c.name}, {"KPPL", c.kpp}});
    if (&target == &kRequest)
        st.req_payee_edit = false;
    return true;
}

void pickBank(ui::Workstation& ws, const BankDetails& bank)
{
    const bool toCounterparty = ws.state.bank_to_cpty;
    ui::DataSource& record = recordOf(ws, toCounterparty ? kCounterparty : kOrder);
    if (!toCounterparty && blockedOrder(record))
        refuse(ws, QStringLiteral("П.П. заблокировано.Изменение реквизитов запрещено."));
    write(record, {{"BNKPOL", bank.name}, {"BICBPOL", bank.bic}, {"KABP", bank.kabp}});
}

} // namespace shell

// The routing of the department and currency book's picks, one function per target.
#include "shell/spr_picks.h"

#include "shell/currency_rates.h"
#include "shell/pick_targets.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QLineEdit>

namespace shell {

namespace {

const QString kRequests = QStringLiteral("wnd_z");
const QString kSprRequest = QStringLiteral("DataSource1");
const QString kPaymentDialog = QStringLiteral("wnd_ost");
const QString kContracts = QStringLiteral("wnd_dgv");

// Trims the value so that blanks around a stored field do not make equal units look different.
QString text(const QVariant& v)
{
    return v.toString().trimmed();
}

// The requests window's current request, when its table is open and holds one.
ui::DataSource* openRequest(const ui::Workstation& ws)
{
    // Returns null when the window does not exist, has no such component, or its list is closed or
    // empty. It shows no message, so each caller decides what a lack of a request means.
    ui::Window* w = ws.window(kRequests);
    auto* s = w ? w->findChild<ui::DataSource*>(kSprRequest) : nullptr;
    return s && s->active() && !s->isEmpty() ? s : nullptr;
}

QLineEdit& dialogEdit(const ui::Workstation& ws, const char* name)
{
    // The edit is looked up at each call, so no pointer into the dialog is kept between picks.
    return component<QLineEdit>(targetWindow(ws, kPaymentDialog), QString::fromLatin1(name));
}

// The corrected rate, refused when the stored rate is not a number.
QString rateOf(const ui::Workstation& ws, const PickedCurrency& c)
{
    // Only a missing value is refused. An empty rate, which comes from an empty R3, passes and is
    // written as empty text. refuse throws, so the dereference below always has a value.
    if (!c.skurs)
        refuse(ws, rateNotNumberText(c.r3));
    return *c.skurs;
}

// Callers run this before they write a field or change the shared state, so a refused pick leaves
// both untouched.
void requireUnit(const ui::Workstation& ws, const PickedDepartment& d)
{
    if (d.r1.trimmed().isEmpty())
        refuse(ws, QString::fromUtf16(kNoBusinessUnit));
}

// Outside central company mode a department of another business unit than the request's is written all the
// same, after a warning.
void warnOtherUnit(const ui::Workstation& ws, const PickedDepartment& d, const QString& requestUnit)
{
    // Only d.r1 is trimmed here; requestUnit must arrive trimmed, as text() gives it. The message
    // does not throw, so the pick stands.
    if (!ws.state.dorn_mode && d.r1.trimmed() != requestUnit)
        ws.dialogs().message(QString::fromUtf16(kUnitDiffers), ui::MessageKind::Warning);
}

// Kinds 11 and 12: the rouble limit of a contract head or stage from its plan.
void roubleLimitTo(ui::Workstation& ws, const PickedCurrency& c, const QString& source, bool withNote)
{
    // The currency is compared with the one chosen in the window before the record is locked, so a
    // wrong pick is refused without an edit being started.
    auto& currency = component<QComboBox>(targetWindow(ws, kContracts), QStringLiteral("cb1"));
    if (c.val.trimmed() != currency.currentText().trimmed())
        refuse(ws, QString::fromUtf16(kNotContractCurrency));
    ui::DataSource& record = currentRecord(ws, kContracts, source);
    // The plan as stored, under the lock of the edit that writes the limit: another copy may have changed it. What
    // refuses the pick is told once the edit has let the lock go.
    QString noPlan, refused;
    try {
        writeRecord(
            record,
            [&] {
                const QVariant plan = record.value(QStringLiteral("SPLAN"));
                // An invalid value means that no plan was entered. A plan of zero is a valid value
                // and goes on to roubleLimit.
                if (!plan.isValid()) {
                    noPlan = QString::fromUtf16(kNoPlanSum);
                    throw ui::Abort();
                }
                // No limit has two causes: the rate is not a number, or roubleLimit finds none for
                // this plan and rate. The message below tells them apart by whether skurs holds a
                // value.
                const std::optional<double> limit = c.skurs ? roubleLimit(plan.toDouble(), *c.skurs) : std::nullopt;
                if (!limit) {
                    refused = c.skurs ? QStringLiteral("Не указан курс валюты ") + c.val.trimmed()
                                      : rateNotNumberText(c.r3);
                    throw ui::Abort();
                }
                record.setValue(QStringLiteral("SRUR"), *limit);
                // The rate goes in front of the note already there: with rate "90.50" and R3 "old"
                // the field becomes "Курс 90.50 old". Each further pick adds another such prefix.
                if (withNote)
                    record.setValue(QStringLiteral("R3"), QStringLiteral("Курс ") + *c.skurs + u' ' +
                                                              record.value(QStringLiteral("R3")).toString());
            },
            true);
    } catch (const ui::Abort&) {
        // With both texts empty the abort did not come from the two checks above, so it is passed
        // on to the caller.
        if (noPlan.isEmpty() && refused.isEmpty())
            throw;
    }
    // At most one of the two texts is set, as each is followed by a throw. A missing plan only
    // warns and returns normally, so pickCurrency still hides the book; a refused rate throws
    // again through refuse.
    if (!noPlan.isEmpty())
        ws.dialogs().message(noPlan, ui::MessageKind::Warning);
    if (!refused.isEmpty())
        refuse(ws, refused);
}

} // namespace

void departmentToRequest(ui::Workstation& ws, const PickedDepartment& d)
{
    ui::DataSource& request = currentRecord(ws, kRequests, kSprRequest);
    // In this mode the pick only replaces the note: r1 "05", r2 "A" and dep "Sales" give "05 / A #
    // Sales". The unit is neither required nor compared, and post_org is left alone.
    if (ws.state.dep_pick_to_note) {
        writeRecord(request, {{"R3", d.r1 + QStringLiteral(" / ") + d.r2 + QStringLiteral(" # ") + d.dep}}, true);
        return;
    }
    if (!ws.state.vayn_mode)
        requireUnit(ws, d);
    // Read before the write, so the warning compares against the unit the request had at the
    // moment of the pick.
    const QString requestUnit = text(request.value(QStringLiteral("VAYN")));
    writeRecord(request, {{"FIOZ", d.dep}, {"DEP", ws.state.dorn_mode ? d.nd : d.r1}}, true);
    // Set only after the write has gone through; a write that throws leaves post_org at the
    // earlier unit.
    ws.state.post_org = d.r1;
    warnOtherUnit(ws, d, requestUnit);
}

void departmentToBill(ui::Workstation& ws, const PickedDepartment& d)
{
    // The false leaves the edit unposted, where the other targets pass true.
    writeRecord(currentRecord(ws, QStringLiteral("wnd_vks"), QStringLiteral("Qvv")), {{"DEP", d.dep}}, false);
}

void departmentToReconciliation(ui::Workstation& ws, const PickedDepartment& d)
{
    // This target writes only the shared state, no record. The check stands first so that the
    // three values change together or not at all.
    requireUnit(ws, d);
    ws.state.picked_dep_name = d.dep;
    ws.state.picked_dep_no = d.r1;
    ws.state.post_org = d.r1;
    // The requests window's request is compared only while it has one; a closed list warns of nothing.
    if (const ui::DataSource* request = openRequest(ws))
        warnOtherUnit(ws, d, text(request->value(QStringLiteral("VAYN"))));
}

void departmentToContract(ui::Workstation& ws, const PickedDepartment& d)
{
    writeRecord(currentRecord(ws, kContracts, QStringLiteral("Tdg")), {{"FIOZ", d.dep}}, true);
}

void departmentToReceipt(ui::Workstation& ws, const PickedDepartment& d)
{
    writeRecord(currentRecord(ws, QStringLiteral("wnd_pos"), QStringLiteral("Tabpos")), {{"FIOZ", d.dep}}, true);
}

void currencyToRequest(ui::Workstation& ws, const PickedCurrency& c)
{
    // The rate is settled before the request is touched, so currency and rate are written together
    // or neither is.
    const QString rate = rateOf(ws, c);
    writeRecord(currentRecord(ws, kRequests, kSprRequest), {{"VALZ", c.val}, {"KURSZ", rate}}, true);
}

void paymentCurrencyToRequest(ui::Workstation& ws, const PickedCurrency& c)
{
    // The rate of the pick is not used here, so a currency whose R3 is not a number can still be
    // chosen.
    writeRecord(currentRecord(ws, kRequests, kSprRequest), {{"VAL", c.val}, {"KURSO", QStringLiteral("0")}}, true);
}

void currencyToPaymentDialog(ui::Workstation& ws, const PickedCurrency& c)
{
    // After the second button the double click writes nothing. The rates follow later, through
    // paymentDialogRates.
    if (ws.state.ost_pick_first)
        dialogEdit(ws, "Edit3").setText(c.val.trimmed());
}

void currencyToContract(ui::Workstation& ws, const PickedCurrency& c)
{
    roubleLimitTo(ws, c, QStringLiteral("Tdg"), true);
}

void currencyToStage(ui::Workstation& ws, const PickedCurrency& c)
{
    roubleLimitTo(ws, c, QStringLiteral("qet"), false);
}

void paymentDialogRates(ui::Workstation& ws, const PickedCurrency& c)
{
    const bool first = ws.state.ost_pick_first;
    // Compared before rateOf, so a bad rate of some other currency raises no refusal.
    if (c.val.trimmed() != dialogEdit(ws, first ? "Edit3" : "Edit1").text().trimmed())
        return;
    const QString rate = rateOf(ws, c);
    if (!first) {
        dialogEdit(ws, "Edit7").setText(rate);
        return;
    }
    PaymentDialogRow row;
    row.requestCurrency = dialogEdit(ws, "Edit1").text();
    row.requestRate = dialogEdit(ws, "Edit7").text();
    row.amountToPay = dialogEdit(ws, "Edit5").text();
    row.paymentCurrency = dialogEdit(ws, "Edit3").text();
    // Without an open request requestKursz stays empty and the calculation goes on with the
    // dialog's own texts.
    if (const ui::DataSource* request = openRequest(ws))
        row.requestKursz = request->value(QStringLiteral("KURSZ")).toString();
    // The results are worked out from the collected row before any edit is changed, so no input is
    // overwritten halfway.
    const PaymentDialogRates out = paymentRatesAfterPick(row, rate);
    dialogEdit(ws, "Edit6").setText(out.paymentRate);
    dialogEdit(ws, "Edit4").setText(out.actualAmount);
    dialogEdit(ws, "Edit8").setText(out.inRequestCurrency);
}

bool pickDepartment(ui::Workstation& ws, const PickedDepartment& d)
{
    struct Route {
        int caller;
        void (*write)(ui::Workstation&, const PickedDepartment&);
    };
    static constexpr Route routes[] = {
        {0, departmentToRequest},
        {10, departmentToReconciliation},
        {20, departmentToContract},
        {100, departmentToReceipt},
    };
    const int caller = ws.state.pick_caller;
    // With no request to write to, the double click does nothing and the book stays open.
    if (caller == 0 && !openRequest(ws))
        return false;
    auto write = departmentToBill;   // any other caller: the bills registers
    for (const Route& r : routes)
        if (r.caller == caller)
            write = r.write;
    // A refusal throws out of here, so spr_search keeps its old text and the book is not hidden.
    // Caller 100 leaves the search text alone even on success.
    write(ws, d);
    if (caller != 100)
        ws.state.spr_search = d.dep;
    return true;
}

bool pickCurrency(ui::Workstation& ws, const PickedCurrency& c)
{
    struct Route {
        int kind;
        void (*write)(ui::Workstation&, const PickedCurrency&);
        bool needsRequest;   // acts only while the requests window has its list open
        bool hides;
    };
    static constexpr Route routes[] = {
        {2, currencyToRequest, true, true},
        {3, paymentCurrencyToRequest, true, true},
        {4, currencyToPaymentDialog, true, false},
        {11, currencyToContract, false, true},
        {12, currencyToStage, false, true},
    };
    for (const Route& r : routes) {
        if (r.kind != ws.state.spr_kind)
            continue;
        // The list is required only for caller 0; for another caller the target function itself
        // looks up what it needs.
        if (r.needsRequest && ws.state.pick_caller == 0 && !openRequest(ws))
            return false;
        r.write(ws, c);
        return r.hides;
    }
    return false;   // kind 10: the directory is only edited
}

} // namespace shell

// The routings of the budget window's pick, one per caller, and the checks before them.
#include "budget/budget_picks.h"

#include "budget/document_booking.h"
#include "ui/pick_targets.h"
#include "ui/workstation.h"

#include <QLineEdit>
#include <QVariant>

namespace budget {

namespace {

// Carries the article picked in the budget grid into the record or the edits of the window that
// asked for it. pickExpenseArticle and pickReceiptArticle run their checks first, choose the
// target from the modes in ws.state (receipts also look whether the offsets list is open) and hand
// the row to one pickInto routing. The offset and receipt routings also book the document's amount
// through ui::writeBooked; the others just write fields. bud_search is set last, so a refusal
// leaves the previous code in it.
const QString kOffsets = QStringLiteral("wnd_zz");
const QString kReceipts = QStringLiteral("wnd_pos");

bool startsWithDigit(const QString& s)
{
    // The empty test must come first because front() needs a character; letters and blanks in
    // front make the code fail.
    return !s.isEmpty() && s.front() >= u'0' && s.front() <= u'9';
}

void setEdit(ui::Window& w, const char* name, const QString& value)
{
    auto& edit = ui::component<QLineEdit>(w, QString::fromLatin1(name));
    edit.setText(value);
    edit.setCursorPosition(0); // a code longer than its box shows its beginning, as the grid shows it
}

// A document that holds an article already (another copy picked one for it meanwhile) books nothing more.
void refuseBookedAlready(ui::Workstation& ws, const ui::DataSource& document, const char* field, const char16_t* text)
{
    // A field holding just blanks counts as empty and lets the booking go on.
    if (document.value(QString::fromLatin1(field)).toString().trimmed().isEmpty())
        return;
    ws.dialogs().messageAfterLocks(QString::fromUtf16(text), ui::MessageKind::Warning);
    // The exception leaves through the caller's writeBooked, so neither the document nor the
    // budget row is changed.
    throw ui::Abort();
}

bool offsetsListOpen(const ui::Workstation& ws)
{
    ui::Window* w = ws.window(kOffsets);
    // The window may be absent, or present without an active list; in both cases the pick falls
    // through to pick_caller.
    auto* qz = w ? w->findChild<ui::DataSource*>(QStringLiteral("qz")) : nullptr;
    return qz && qz->active();
}

} // namespace

void pickIntoRequest(ui::Workstation& ws, const PickedRow& row)
{
    const auto& st = ws.state;
    ui::DataSource& request = ui::currentRecord(ws, QStringLiteral("wnd_z"), QStringLiteral("DataSource1"));
    // The names cross over: the request's VAYN takes the row's dep (the business unit), and its
    // DEP takes the row's vayn (the department).
    if (!st.dorn_mode) {
        ui::writeRecord(request, {{"NBAL", row.tpb}, {"NMBAL", row.nmb}, {"VAYN", row.dep}, {"DEP", row.vayn}}, false);
        return;
    }
    ui::writeRecord(request, {{"NBAL", row.tpb}, {"NMBAL", row.nmb}, {"VAYN", row.dep}}, false);
    // With vayn_mode or luma_mode on, this routing leaves the request's DEP and FIOZ as they were.
    if (!st.vayn_mode && !st.luma_mode)
        ui::writeRecord(request, {{"DEP", row.vayn}, {"FIOZ", row.departmentName}}, false);
    ui::writeRecord(request,
                    {{"ZFO", row.zfo}, {"PROEKT", row.proekt}, {"VIDDT", row.viddt}, {"TIPP", row.tipp}}, false);
}

void pickIntoTaxOrder(ui::Workstation& ws, const PickedRow& row)
{
    ui::Window& n = ui::targetWindow(ws, QStringLiteral("wnd_n"));
    setEdit(n, "Edit3", row.tpb);
    setEdit(n, "Edit7", row.nmb);
    setEdit(n, "Edit5", row.dep);
    setEdit(n, "Edit6", row.vayn);
    // Outside luma_mode the box shows code and name together: zfo "12" with cfoName "Центр" gives
    // "12 Центр".
    setEdit(n, "Edit2", ws.state.luma_mode ? row.departmentName : row.zfo + u' ' + row.cfoName);
    setEdit(n, "Edit8", row.zfo);
    setEdit(n, "Edit9", row.proekt);
    setEdit(n, "Edit10", row.viddt);
    setEdit(n, "Edit11", row.tipp);
}

void pickIntoBill(ui::Workstation& ws, const PickedRow& row)
{
    ui::writeRecord(ui::currentRecord(ws, QStringLiteral("wnd_vks"), QStringLiteral("Qvv")), {{"BUD", row.tpb}},
                    false);
}

void pickIntoOffset(ui::Workstation& ws, const PickedRow& row)
{
    ui::DataSource& offset = ui::currentRecord(ws, kOffsets, QStringLiteral("qz"));
    // KABP receives the article and is also the field the check reads, so a filled KABP is what
    // marks an offset as booked. PickedFrom passes the table and record of the row picked, so that
    // the amount goes into that row.
    ui::writeBooked(
        offset, {{"BICBPOL", row.kv}, {"KABP", row.tpb}, {"BNKPOL", row.nmb}},
        [&] { refuseBookedAlready(ws, offset, "KABP", kOffsetBookedAlready); },
        [&](const ui::StoredFields& stored) {
            bookDocument(ws.state, ws.dialogs(), BookedDocument::Offset, stored, +1, PickedFrom{row.table, row.rec});
        });
}

void pickIntoReceipt(ui::Workstation& ws, const PickedRow& row)
{
    ui::DataSource& receipt = ui::currentRecord(ws, kReceipts, QStringLiteral("Tabpos"));
    const bool central = ws.state.dorn_mode;
    // Checked under the receipt's lock; the money booked is read from the receipt as stored, typed text included.
    const auto check = [&] { refuseBookedAlready(ws, receipt, "NBAL", kExcludeFirst); };
    const auto book = [&](const ui::StoredFields& stored) {
        bookDocument(ws.state, ws.dialogs(), BookedDocument::Receipt, stored, +1, PickedFrom{row.table, row.rec});
    };
    if (central)
        ui::writeBooked(receipt,
                        {{"NBAL", row.tpb},
                         {"NMBAL", row.nmb},
                         {"FIOZ", row.departmentName},
                         {"ZFO", row.zfo},
                         {"PROEKT", row.proekt},
                         {"VIDDT", row.viddt},
                         {"TIPP", row.tipp},
                         {"VAYN", row.dep}},
                        check, book);
    else
        ui::writeBooked(receipt,
                        {{"NBAL", row.tpb}, {"VAYN", row.dep}, {"NMBAL", row.nmb}, {"FIOZ", row.departmentName}}, check,
                        book);
    // The last pick, for "По умолчанию", once it is stored.
    ui::Window& pos = ui::targetWindow(ws, kReceipts);
    setEdit(pos, "ee4", row.tpb);
    setEdit(pos, "ee5", row.nmb);
    setEdit(pos, "Edit3", row.departmentName);
    // The business unit keys the row in every mode: "По умолчанию" writes it, so that its booking lands in the row
    // the pick's did and "-" finds it there.
    setEdit(pos, "Edit8", row.dep);
    if (!central)
        return;
    setEdit(pos, "Edit4", row.zfo);
    setEdit(pos, "Edit6", row.proekt);
    setEdit(pos, "Edit5", row.viddt);
    setEdit(pos, "Edit7", row.tipp);
}

void pickExpenseArticle(ui::Workstation& ws, const PickedRow& row)
{
    auto& st = ws.state;
    if (!st.bud_pick_allowed)
        return;
    // The bill takes just the article code, so it is served before the unit-code test and a row
    // without a code is accepted for it.
    if (st.pick_caller == 1) {
        pickIntoBill(ws, row);
    } else {
        // The test is dropped just when dorn_mode and vayn_mode are both on. Returning here keeps
        // bud_search unchanged.
        if ((!st.dorn_mode || !st.vayn_mode) && !startsWithDigit(row.dep)) {
            ws.dialogs().message(QString::fromUtf16(kNoUnitCode), ui::MessageKind::Warning);
            return;
        }
        if (st.bud_pick_for_tax)
            pickIntoTaxOrder(ws, row);
        else
            pickIntoRequest(ws, row);
    }
    st.bud_search = row.tpb;
}

void pickReceiptArticle(ui::Workstation& ws, const PickedRow& row)
{
    auto& st = ws.state;
    const QString type = row.type.trimmed();
    // Types other than 0 and 9 are totals; the type is trimmed first, so padding does not turn a
    // leaf into a total.
    const bool leaf = type == u"0" || type == u"9";
    if (!leaf)
        ui::refuse(ws, QString::fromUtf16(st.dorn_mode ? kTotalRefusedCentral : kTotalRefused));
    if (!st.dorn_mode && type == u"9" && row.tpb.startsWith(u'1'))
        ui::refuse(ws, QString::fromUtf16(kOutsideRefused));
    // An open offsets list wins over pick_caller, whatever value that still holds.
    if (offsetsListOpen(ws))
        pickIntoOffset(ws, row);
    else if (st.pick_caller == 0)
        pickIntoReceipt(ws, row);
    else
        pickIntoBill(ws, row);
    st.bud_search = row.tpb;
}

} // namespace budget

// Rules of the deals with bills that need no window: the kind a deal's type gives, its twenty bill slots, the
// filters of its bill lists, and the steps that change a deal together with its bills (attach, detach, stage
// on and back), each written all or nothing under the locks of the deal and every bill.
#pragma once

#include "platform/dbf/table.h"
#include "securities/bill_register.h"

#include <QString>
#include <QStringList>

namespace securities {

// The kind of a deal is the first character of its type: "+" purchase, "-" sale, "." pledge.
enum class DealKind { Purchase, Sale, Pledge, Other };
DealKind dealKind(const QString& type);

inline constexpr int kDealSlots = 20;
inline constexpr int kSlotWidth = 7;
// The field of slot n (1..20): V1 .. V20.
QString slotField(int n);

// The codes of the attached bills, in slot order (gaps left out).
QStringList dealBillCodes(const BillField& deal);
// A deal has bills when any slot is filled (not the first alone: detaching V1 leaves the others attached).
bool dealHasBills(const BillField& deal);

// The pick list's filter of bills a deal of this kind may take; empty for another kind (the list keeps its filter).
QString billPickFilter(DealKind kind);
// The filter of the deal's bills (the bill list in view mode, the stage steps): "(id='a') or(id='b')..."; empty
// when no slot is filled.
QString dealBillsFilter(const QStringList& codes);
// The filter that looks up a slot's bill for detaching: "id = 'a'".
QString detachFilter(const QString& code);

inline const QString kNoBillsText = QStringLiteral("К сделке не прикреплены векселя (первый), операция отменяется");
inline const QString kTypeLockedText =
    QStringLiteral("Тип сделки изменять запрещено, к ней уже прикреплены векселя");

// Why a deal may not be deleted ("" when it may): it holds bills, or it is past the stage "new".
QString dealDeleteRefusal(const BillField& deal);

// Whether the deal is at the stage "new" (an empty stage counts as new): only then its header and its bills change.
bool dealIsNew(const BillField& deal);
// Whether the deal's documents change at its stage: "new" and "active".
bool dealDocumentsOpen(const BillField& deal);
// Bills are attached to a deal and detached from it at the stage "new" alone.
inline const QString kSlotsLockedText =
    QStringLiteral("Прикреплять и откреплять векселя можно только в состоянии НОВЫЙ, операция отменяется");

// Appends a new deal with identifier `id` and stage "0" to the open deal table in one post; the cursor ends on
// it. Throws dbf::Error.
void appendNewDeal(dbf::Table& deals, const QString& id);

// The steps below lock the deal (record `dealRec` of vek_s in `dbPath`) and the bills they touch, check
// everything, then write all records together. They return the refusal to show ("" when done or when the step
// does nothing); a refusal changes nothing. A record locked elsewhere or a failed write throws dbf::Error with
// every record left as it was.

// Attaches bill record `billRec` of vek_f to the first empty slot, links it by the deal's kind and empties the
// deal's totals. With every slot taken nothing changes and "" is returned.
QString attachBill(const QString& dbPath, qint64 dealRec, qint64 billRec);
// Detaches the bill of slot n (1..20): its link by the deal's kind, the slot and the deal's totals are emptied.
QString detachBill(const QString& dbPath, qint64 dealRec, int slot);
// "Векселя по сделке": the nominal and discounted value summed over the bills of the deal's slots, as stored, into
// the deal's S1 and S2; kNoBillsText when no slot holds a bill.
QString writeDealTotals(const QString& dbPath, qint64 dealRec);
// "Этап ->" and "<- Этап" with their effect on the deal's bills.
QString dealStageForward(const QString& dbPath, qint64 dealRec);
QString dealStageBack(const QString& dbPath, qint64 dealRec);

// Sums of the nominal and the discounted value over the bills a filter lists, to the kopeck.
struct BillTotals {
    double s1 = 0;
    double s2 = 0;
};
BillTotals billTotals(const QString& dbPath, const QString& filter);

} // namespace securities

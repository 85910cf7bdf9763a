// Payment of a request in parts, consolidated payments and the taking back of every step of the request cycle ("Отм").
// Each operation locks the record whose amount it changes, writes or moves the other record, and stores the locked one
// last: a failure on the way leaves both as they were.
#pragma once

#include "requests/request_lists.h"
#include "requests/request_payment.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace requests {

// Why a request cannot be split into parts (a consolidated head, a part already); nothing when it can.
std::optional<QString> partRefusal(const QString& number);
// The refusal of a number that has no room for `suffix` in the 10 characters of N; nothing when it fits.
std::optional<QString> suffixRefusal(const QString& number, const QString& suffix);

// Splits part a (the dialog's amount to pay) off the accepted request at `parentRec` of docz: the parent becomes "Д"
// with its remainder lessened, a new accepted part N + "-ч" carries -a. False after a refusal's message.
bool splitPart(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 parentRec, const PaymentChoice& choice);

// The parts check "?" of a request paid in parts: its parts in work and in the archives from the day before
// `requestDate` to today (collected into docot first), counted and summed, and whether the remainder is right.
struct PartsRequest {
    QString number;
    QDate requestDate;
    double sumz = 0;
    double sum0 = 0;
};
QString partsCheck(const ui::WorkingState& state, ui::Dialogs& dialogs, const PartsRequest& request);

// "Вернуть часть": the part at `partRec` of docz is deleted and its amount goes back into the remainder of its parent
// at `parentRec`, and its roubles into the parent's booking at the parent's rate (a correction of the budget row, which
// an article gone from the budget does not stop). False after the message when the parent or the part is gone, or
// when the budget or the schedule row stays held by another copy past the lock wait; nothing is written then.
bool returnPart(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 partRec, qint64 parentRec);

// Twnd_otk.apsv: joins the accepted request at `memberRec` of docz to the head at `headRec`: the head becomes "-C", its
// amount the total, and is stored first; then the member moves into doc as "S" "-S"; all in one transaction. False
// after the message.
bool mergeMember(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 headRec, qint64 memberRec);

// "Разъединить": the member at `memberRec` of doc goes back to docz and its amount leaves the head at `headRec`.
bool splitMember(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 headRec, qint64 memberRec);

// What "Отм" does with the current record in a mode (2 acceptance, 3 payment) and list.
enum class CancelAction {
    None,                // the button does nothing here
    RefuseMember,        // a member of a consolidated payment
    RefusePaid,          // a paid document ("S", "V")
    UndoPreparation,     // acceptance mode, "Оформлен"
    UndoAcceptance,      // acceptance mode, "К оплате"
    RefuseHead,          // ... a consolidated head: its members are separated first
    RefusePart,          // ... a part: given back by "Вернуть часть" in the payment mode
    UndoPaymentChoice,   // payment mode, "К оплате": an ordinary request back to
                         // "А"
    RefuseParentInParts, // ... but one whose parts are still in work
    ReturnPart,          // ... a part: "Вернуть часть" over its parent
    SplitHead,           // ... a consolidated head: "Разъединить" over its members
    RefuseBlocked,       // payment mode, "Готовые": an order blocked by the order
                         // window
    DocumentBack,        // ... any other document back into docz
};
struct CancelRecord {
    QString number; // N
    QString kvit;
    QString tpopl;
    QString kbk;
    QString id;
};
CancelAction cancelAction(int mode, RequestList list, const CancelRecord& record);
QString cancelRefusal(CancelAction action);
// Why the acceptance or the preparation of a request cannot be taken back while other records in work share its amount:
// a consolidated head (its members, paid), a parent paid in parts (its parts), a part (booked by its parent). None when
// nothing shares it.
CancelAction sharedAmountRefusal(const QString& kbk, const QString& paymentKind);

// Takes the accepted request at `recNo` of docz back to "А": its schedule booking given back (in the payment mode not
// when both the central and the subsidiary modes are on), D5 and D4 (acceptance mode) or D4, TPOPL and SUM (payment
// mode) emptied. A refused unbooking leaves the request as it was. A request whose amount other records share is
// refused under its lock (sharedAmountRefusal).
bool undoAcceptance(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 recNo, bool paymentMode);

// Takes the unsent document at `recNo` of doc back into docz as an accepted request; the schedule booking stays.
bool documentBack(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 recNo);

} // namespace requests

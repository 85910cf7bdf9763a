// Return of a department's request to the department ("Уд" on a request that came from the planning installation) and
// restore of a deleted request ("Восстановить"). A return is all or nothing: every position of the department request
// leaves docz for docdel and the department's own request is marked, or nothing changes.
#pragma once

#include <QString>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace requests {

// What a return needs of the request at hand, as the window shows it.
struct ReturnRequest {
    qint64 recNo = 0; // in docz
    QString zr3;      // the department request's number
    QString dogfin;   // the department's number
    QString zarb;     // the number of positions
};

enum class ReturnOutcome {
    Refused,           // nothing changed (after the message)
    Returned,          // positions in docdel, the department's request marked
    DepartmentMissing, // positions in docdel; the department's request was not
                       // found (after the message)
};

// Returns every new position of the department request with `reason`: each moves into docdel with "ВОЗВРАТ " + reason
// in front of its basis, and the department's request in docdpz<DOGFIN> of the plan folder gets the decision. Every
// deletion question is asked before anything is written; any "No" changes nothing. The positions and the department's
// request are one transaction.
ReturnOutcome returnDepartmentRequest(ui::WorkingState& state, ui::Dialogs& dialogs, const ReturnRequest& request,
                                      const QString& reason);

// Whether a request with department request number `zr3` may be deleted into docdel the ordinary way, or is returned
// through the return dialog.
bool returnsToDepartment(const ui::WorkingState& state, const QString& zr3);

// Puts the deleted request at `recNo` of docdel back into docz, its state letter and number kept, R1 "--" + user. A
// request that came from a department outside the central mode is refused. False after the message.
bool restoreDeleted(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 recNo);

inline const QString kNotNewRefusal = QStringLiteral("Заявка отправлена в обработку . Удаление запрещено");
inline const QString kDepartmentError =
    QStringLiteral("Ошибка отмены Заявки в Базе Данных Департамента.Обратитесь в тех.службу.");

} // namespace requests

// What happens when a request is stored or deleted through the requests window: pure decisions, so that the
// window and the operations that delete rows follow one rule.
#pragma once

#include <QString>

namespace requests {

// Every store in entry mode stamps the author (FIOKV := the user's display name).
bool storeStampsAuthor(int reqMode);

struct DeleteContext {
    bool silentDelete = false;   // req_silent_delete: a restored request leaves docdel, a refused ВИРС request goes
    bool confirmDelete = true;   // req_confirm_delete: off while payment, parts, taking back, consolidation run
    bool fromDocdel = false;     // the window's table is docdel itself
    QString number;              // N
    QString zr3;                 // ZR3, the department request the request came from
    bool dornMode = false;       // central company mode
};

struct DeletePlan {
    bool ask = false;            // ask deleteQuestion() first; No abandons the deletion
    bool copyToDocdel = false;   // move the row into docdel (R1 := deletedBy()) instead of deleting it
};

DeletePlan planDelete(const DeleteContext& context);

// A request another copy changed while the window showed it, refused.
inline const QString kChangedRefusal = QStringLiteral("Заявка изменена другим пользователем. Операция отменяется");

// "Удаляем заявку ? Номер " + N.
QString deleteQuestion(const QString& number);
// R1 of a deleted or restored request: "--" + the user's display name, cut to 42 characters.
QString deletedBy(const QString& userFio);

} // namespace requests

// Store and delete rules of a request.
#include "requests/request_rules.h"

namespace requests {

bool storeStampsAuthor(int reqMode)
{
    return reqMode == 0;
}

DeletePlan planDelete(const DeleteContext& c)
{
    // Moves and merges delete their source rows themselves, without a question and without a copy.
    if (c.silentDelete || !c.confirmDelete)
        return {false, false};
    if (c.fromDocdel)
        return {true, false};
    // An unnumbered request that came from no department request (or any one in central company mode)
    // was never registered anywhere: it goes without a trace.
    if (c.number.trimmed().isEmpty() && (c.zr3.trimmed().isEmpty() || c.dornMode))
        return {true, false};
    return {true, true};
}

QString deleteQuestion(const QString& number)
{
    return QStringLiteral("Удаляем заявку ? Номер ") + number;
}

QString deletedBy(const QString& userFio)
{
    return (QStringLiteral("--") + userFio).left(42);
}

} // namespace requests

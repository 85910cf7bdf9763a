// Message of a query error: the detail, the 1-based position and the query text, for the user and the log.
#include "platform/sql/error.h"

namespace sql {
namespace {

QString compose(const QString& detail, const QString& text, int position)
{
    QString s = detail;
    if (position >= 0)
        s += QStringLiteral(" (позиция %1)").arg(position + 1);
    s += QStringLiteral(": ") + text;
    return s;
}

} // namespace

Error::Error(const QString& detail, const QString& text, int position)
    : MessageError(compose(detail, text, position))
    , detail_(detail)
    , text_(text)
    , position_(position)
{
}

} // namespace sql

// Literal quoting for query and filter text.
#include "platform/sql/quote.h"

#include "platform/text/dates.h"

namespace sql {

QString quote(const QString& value)
{
    QString s = value;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString quote(const QDate& value)
{
    return quote(text::formatDate(value));
}

} // namespace sql

// Builds the text of a table engine error from the fault and where it happened.
#include "platform/dbf/error.h"

#include "platform/files/error.h"
#include "platform/text/codepage.h"

#include <QFileInfo>
#include <cerrno>

namespace dbf {

namespace {
// Joins a fault and its place into one message, while Error also keeps the parts in members of its
// own. A place that is not known is left out: an empty file or field, or a record number of 0 or
// less. Record 7 of a.dbf adds " (таблица a.dbf, запись 7)"; the folder is not shown.
QString compose(const QString& fault, const QString& file, qint64 record, const QString& field)
{
    QString s = fault;
    QStringList where;
    if (!file.isEmpty())
        where << QStringLiteral("таблица %1").arg(QFileInfo(file).fileName());
    if (record > 0)
        where << QStringLiteral("запись %1").arg(record);
    if (!field.isEmpty())
        where << QStringLiteral("поле %1").arg(text::printable(field));
    if (!where.isEmpty())
        s += QStringLiteral(" (") + where.join(QStringLiteral(", ")) + QStringLiteral(")");
    return s;
}
} // namespace

Error::Error(const QString& fault, const QString& file, qint64 record, const QString& field)
    : MessageError(compose(fault, file, record, field)), fault_(fault), file_(file), record_(record),
      field_(field)
{
}

Error diskError(const QString& fault, int err, const QString& file, qint64 record)
{
    // An error number of 0 names no cause, so EIO stands in for it.
    const QString reason = files::reasonOf(err != 0 ? err : EIO);
    Error e(fault + QStringLiteral(": ") + reason, file, record);
    // Kept apart as well, since the constructor gets the reason only inside the fault text.
    e.setReason(reason);
    return e;
}

UnfinishedOperation::UnfinishedOperation(const QString& cause)
    : Error(QStringLiteral("Не удалось завершить прерванную операцию: ") + cause), cause_(cause)
{
}

} // namespace dbf

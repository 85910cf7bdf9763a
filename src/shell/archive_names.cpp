// Archive table naming and period lists.
#include "shell/archive_names.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace shell {

QString archiveTableBase(ArchiveKind kind, QDate date)
{
    return (kind == ArchiveKind::Payments ? QStringLiteral("doc") : QStringLiteral("docp")) +
           date.toString(QStringLiteral("yyMM"));
}

QString archiveList(ArchiveKind kind, QDate start, QDate end, const std::function<void(const QString&)>& ensureTable)
{
    const QString separator = kind == ArchiveKind::Payments ? QStringLiteral(" ,") : QStringLiteral(",");
    const QDate limit = end.addDays(31);
    QString list;
    // QDate::addMonths keeps the day or clips it to the month's end, and the next step starts from there.
    for (QDate running = start; running.isValid() && running < limit; running = running.addMonths(1)) {
        const QString base = archiveTableBase(kind, running);
        if (ensureTable)
            ensureTable(base);
        list += base + separator;
    }
    list.chop(1);
    return list;
}

QStringList archiveListNames(const QString& list)
{
    QStringList names;
    for (qsizetype pos = 0; pos < list.size(); pos += 9)
        names << list.mid(pos, 8).trimmed();
    return names;
}

ArchiveViewEnd archiveViewEnd(bool check, QDate start, QDate end)
{
    if (!check || (start.year() == end.year() && start.month() == end.month()))
        return {end, false};
    return {QDate(start.year(), start.month(), start.daysInMonth()), true};
}

bool ensureArchiveTable(const QString& folder, const QString& templateName, const QString& name)
{
    if (dbf::Table::exists(folder, name))
        return false;
    // The copy is made under a name of this process and linked into place: link() refuses an existing
    // name, so a table another copy made meanwhile (and may already have written to) stays as it is.
    const QString scratch = QStringLiteral("~%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
    dbf::Table::copy(folder, templateName, folder, scratch);
    const QString from = dbf::Table::resolve(folder, scratch);
    const QString to = files::join(folder, name + QStringLiteral(".dbf"));
    const bool linked = ::link(files::nativePath(from).constData(), files::nativePath(to).constData()) == 0;
    const int linkError = errno;
    const QString scratchStem = QFileInfo(from).completeBaseName();
    for (const QFileInfo& part : QDir(folder).entryInfoList({scratchStem + QStringLiteral(".*")}, QDir::Files)) {
        // Companions (a memo file) follow the table; the scratch table itself goes.
        if (linked && part.filePath() != from)
            QFile::rename(part.filePath(), files::join(folder, name + u'.' + part.suffix()));
        else
            QFile::remove(part.filePath());
    }
    if (!linked && linkError != EEXIST)
        throw dbf::Error(QStringLiteral("Не удалось создать таблицу архива %1").arg(name), to);
    return linked;
}

} // namespace shell

// The copies of an export file: a free time stamp, the copy to the receiving system and to its archive.
#include "shell/export_copies.h"

#include "platform/files/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

bool copyTo(const QString& local, const QString& target)
{
    // An empty folder setting gives a bare name (or "/name"): that is no folder of the receiving system.
    const QFileInfo info(target);
    if (target.isEmpty() || info.isRelative() || QDir(info.absolutePath()).isRoot())
        return false;
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder) || QFile::exists(target))
        return false;
    // Whole or not at all: a disk that fills during the copy leaves no short copy to pass for the file.
    try {
        files::copyFile(local, target);
    } catch (const files::Error&) {
        return false;
    }
    return true;
}

} // namespace

ExportNames freeExportNames(const QDateTime& start, const std::function<ExportNames(const QDateTime&)>& names)
{
    for (QDateTime moment = start;; moment = moment.addSecs(1)) {
        ExportNames n = names(moment);
        if (!QFile::exists(n.file) && !QFile::exists(n.sendCopy) && !QFile::exists(n.archiveCopy))
            return n;
    }
}

ExportCopies copyExport(const ExportNames& names, bool forAccounting)
{
    ExportCopies c;
    if (copyTo(names.file, names.sendCopy)) {
        c.message += QStringLiteral("Создан файл документов\r\n");
        c.status += forAccounting ? QStringLiteral("ОК бух ") : QStringLiteral("ОК фин ");
    } else {
        c.message += QStringLiteral("ОШИБКА создания файла для вн.системы\r\n");
        c.status += QStringLiteral("ERR док ");
    }
    if (copyTo(names.file, names.archiveCopy)) {
        c.message += QStringLiteral("Создан файл архива документов\r\n");
        c.status += QStringLiteral("ОК арх ");
    } else {
        c.message += QStringLiteral("ОШИБКА создания файла архива\r\n");
        c.status += QStringLiteral("ERR арх ");
    }
    c.localKept = c.status.size() % 7 != 0;
    if (!c.localKept)
        QFile::remove(names.file);
    return c;
}

} // namespace shell

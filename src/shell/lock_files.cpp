// Finding and removing lock files of the database folder.
#include "shell/lock_files.h"

#include "platform/files/paths.h"

namespace shell {

// Finds a lock file by mask, asks the user about it and deletes it on Yes, one file per call of
// removeDbLock.
std::optional<QString> firstLockFile(const QString& dbPath)
{
    const QStringList found = files::findByMask(dbPath, QStringLiteral("*.lck"));
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QString lockFileQuestion(const QString& dbPath, const QString& fileName)
{
    return QStringLiteral("Обнаружена блокировка базы данных ") + dbPath + u'/' + fileName
        + QStringLiteral("\r\nУДАЛЯЕМ ?");
}

void removeDbLock(const QString& dbPath, ui::Dialogs& dialogs)
{
    const auto name = firstLockFile(dbPath);
    // With no lock file the question is never asked; any answer but Yes leaves the file where it
    // is.
    if (!name || !dialogs.confirm(lockFileQuestion(dbPath, *name)))
        return;
    if (!files::removeFile(files::join(dbPath, *name)))
        dialogs.message(QString::fromUtf16(kLockFileNotDeleted), ui::MessageKind::Warning);
}

} // namespace shell

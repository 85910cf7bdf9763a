// Finding lock files in the database folder.
#include "shell/lock_files.h"

#include <QDir>

namespace shell {

std::optional<QString> firstLockFile(const QString& dbPath)
{
    const QStringList found = QDir(dbPath).entryList({QStringLiteral("*.lck")},
                                                    QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QString lockFileQuestion(const QString& dbPath, const QString& fileName)
{
    return QStringLiteral("Обнаружена блокировка базы данных ") + dbPath + u'/' + fileName
        + QStringLiteral("\r\nУДАЛЯЕМ ?");
}

} // namespace shell

// Lock files (*.lck) that a database engine leaves in the database folder: finding one and removing it.
#pragma once

#include "ui/dialogs.h"

#include <QString>
#include <optional>

namespace shell {

// Name of the first lock file of the database folder, in file-name order (any letter case, hidden ones too).
std::optional<QString> firstLockFile(const QString& dbPath);

// The Yes/No question asked before the lock file is deleted.
QString lockFileQuestion(const QString& dbPath, const QString& fileName);

// Shown when the lock file could not be deleted.
inline constexpr char16_t kLockFileNotDeleted[] =
    u"Не удалось удалить блокировку базы данных. Повторите вход в модуль через 10-15 сек.";

// The lock removal of the main window: asks about the first lock file and deletes it on Yes.
void removeDbLock(const QString& dbPath, ui::Dialogs& dialogs);

} // namespace shell

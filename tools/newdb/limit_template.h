// The template of the limits window's statements, limit.xlsx of the database folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes limit.xlsx into the database folder `db` when it is missing; returns the names written. Throws
// sheet::Error.
QStringList writeLimitTemplate(const QString& db);

} // namespace newdb

// The template of the paper register's cash statement, vekvip.xlsx of the
// database folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes vekvip.xlsx into the database folder `db` when it is missing; returns
// the names written. Throws sheet::Error.
QStringList writePaperTemplate(const QString& db);

} // namespace newdb

// The templates of the payment schedule report and of the agency-contracts calendar report, gp.xlsx and
// agdg.xlsx of the database folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes each template into the database folder `db` when it is missing; returns the names written. Throws
// sheet::Error.
QStringList writeScheduleTemplates(const QString& db);

} // namespace newdb

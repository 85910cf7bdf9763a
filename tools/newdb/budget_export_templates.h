// The workbook templates of the budget window's exports: bud, budp, budqel,
// budqelp in the database folder and planz in the plan folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes the templates that are missing; returns the names written, as seen
// from the database folder. Throws sheet::Error.
QStringList writeBudgetExportTemplates(const QString& db, const QString& plan);

} // namespace newdb

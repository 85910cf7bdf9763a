// The workbook templates of the budget reports in the database folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes the templates that are missing into the database folder `db`; returns
// the names written. Throws sheet::Error.
QStringList writeBudgetReportTemplates(const QString &db);

} // namespace newdb

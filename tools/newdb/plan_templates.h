// The workbook templates of the department requests window's reports in a new installation's plan folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes fact.xlsx, rst.xlsx, plan.xlsx and pl_god.xlsx where missing in the plan folder `plan`; returns the names written, as seen from the database
// folder beside it. Throws sheet::Error.
QStringList writePlanTemplates(const QString& plan);

} // namespace newdb

// The department finance file depfin/depfin.dbf of the database folder: paid documents and receipts handed to
// the finance department, appended by the requests and receipts windows.
#pragma once

#include "platform/dbf/table.h"

#include <QString>

namespace tables {

inline const QString financeFileTemplate = QStringLiteral("finfile");
inline const QString financeFileFolder = QStringLiteral("depfin");
inline const QString financeFileName = QStringLiteral("depfin");

// The folder of the finance file in the database folder `dbPath`.
QString financeFileDir(const QString& dbPath);

// Opens depfin/depfin.dbf for appending, made first as a copy of the template finfile.dbf of `dbPath` when
// missing (once, also when two copies of the program make it at the same moment; rows another copy wrote
// are never replaced). Throws dbf::Error when the template is missing or the file cannot be made or opened.
dbf::Table openFinanceFile(const QString& dbPath);

} // namespace tables

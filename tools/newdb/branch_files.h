// The branch exchange's archiver scripts and the payee requisites template of a new installation.
#pragma once

#include <QStringList>

namespace newdb {

// Writes ARH.sh, ARH_IN.sh and plrkv.xlsx where missing in the database folder `db`; returns the names written.
// Throws dbf::Error or sheet::Error.
QStringList writeBranchFiles(const QString& db);

} // namespace newdb

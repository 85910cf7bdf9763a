// The deposit deals' files of a new installation: the bank, type and budget-article lists and the report template.
#pragma once

#include <QString>
#include <QStringList>

namespace newdb {

// Deal types a new folder offers (typedep.txt); the first is the type of a new deal.
QStringList depositTypes();

// Writes typedep.txt with the built-in types, empty typebnk.txt and typebud.txt (1251, CRLF) and the report
// template depozit.xlsx, whichever is missing in the database folder `db`; returns the names written.
// Throws sheet::Error or std::runtime_error.
QStringList writeDepositFiles(const QString& db);

} // namespace newdb

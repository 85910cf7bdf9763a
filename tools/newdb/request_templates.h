// The workbook templates of the requests window's reports in a new installation's database folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes rstz.xlsx, zpved.xlsx, otch.xlsx, akt.xlsx, akt_er.xlsx, the registers of orders, rd.xlsx, pd.xlsx,
// dep.xlsx and depp.xlsx where missing in `db`; returns the names written. Throws sheet::Error.
QStringList writeRequestTemplates(const QString& db);

} // namespace newdb

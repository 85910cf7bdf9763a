// The template of the paper register's cash statement, vekvip.xlsx, and the cash desk's installation texts,
// vekorg.txt, of the database folder.
#pragma once

#include <QStringList>

namespace newdb {

// Writes vekvip.xlsx and vekorg.txt (six empty lines, to be filled in) into the database folder `db` when they are
// missing; returns the names written. Throws sheet::Error, or std::runtime_error when vekorg.txt cannot be written.
QStringList writePaperTemplate(const QString& db);

// The demo's installation texts in vekorg.txt: the organisation in three lines, the financial director in the
// instrumental and the nominative case, the date of the power of attorney.
void writeDemoCashDeskTexts(const QString& db);

} // namespace newdb

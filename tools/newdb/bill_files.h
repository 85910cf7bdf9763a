// The bill register's files of a new installation beside its tables: the deal-kind list and the appendix
// templates of the folder vks.
#pragma once

#include <QString>
#include <QStringList>

namespace newdb {

// Deal kinds of vks_s.txt: the first character says what the deal does with a bill ("+" takes it on the
// books, "-" takes it off, "." pledges it).
QStringList dealKinds();

// Writes a list file: one line each, 1251, CRLF. Throws std::runtime_error when it cannot be written.
void writeListFile(const QString& path, const QStringList& lines);

// Writes vks_s.txt (1251, CRLF) and the templates vks/pr1.xlsx .. pr5.xlsx that are missing in the database
// folder `db`; returns the names written, relative to `db`. Throws sheet::Error or std::runtime_error.
QStringList writeBillFiles(const QString& db);

} // namespace newdb

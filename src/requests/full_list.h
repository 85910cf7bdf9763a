// The full list of requests of a period: every request whose request date lies in the period, deleted, in
// preparation, in payment or archived, collected into the work table zdoc with its state and written as the
// tab-separated text obchrees.txt of 59 columns.
#pragma once

#include <QDate>
#include <QString>

namespace requests {

// Collects into zdoc of `workFolder` from docdel, docz, doc and the payment archives of the months from three
// months before `start` to `end` (those that exist), each request with Z = "1" and D1 in [start, end], then
// writes `dbPath`/obchrees.txt in request number order. Returns the number of lines written (requests with a
// number). Throws tables::WorkTableBusy, dbf::Error, ReportError or files::Error; a failed list leaves the old file
// byte for byte.
qint64 writeFullList(const QString& dbPath, const QString& workFolder, const QDate& start, const QDate& end);

QString fullListQuestion(const QDate& start, const QDate& end);
QString fullListDoneMessage(qint64 lines, const QString& dbPath);

} // namespace requests

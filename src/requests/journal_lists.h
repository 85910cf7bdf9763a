// The journal of payment orders and the department lists of the archive panel: documents of the period
// collected into the work table zdoc, the text files journal.txt and depart.txt, and their print layouts.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace dbf {
class Table;
}
namespace report {
struct Layout;
}
namespace sql {
class Query;
}

namespace requests {

// Orders dated (D4) in the period in preparation ('O') or sent ('S'), wherever the document lies now: the
// payment archives from two months before `from`, doc, docz (sent only) and docdel; then rows without an order
// number or from an account other than "40702810…" go, and the rest get their journal values. Throws dbf::Error.
void collectJournal(const QString& dbPath, dbf::Table& zdoc, const QDate& from, const QDate& to);
// journal.txt from the rows of zdoc in order-number order (the query qvs).
QByteArray journalText(sql::Query& qvs);
QString journalQuestion(const QDate& from, const QDate& to);
report::Layout journalLayout(const QDate& from, const QDate& to, const QDateTime& now);

// The payments (by payment date) or receipts (by crediting date) of the period's archives into zdoc, each
// department's per-article and currency totals after them unless `withoutTotals`.
void collectDepartments(const QString& dbPath, dbf::Table& zdoc, const QDate& from, const QDate& to, bool receipts,
                        bool dorn, bool withoutTotals);
QString departmentQuestion(const QDate& from, const QDate& to);

// One department's statement: its rows (qvr) and currency sums.
struct DepartmentSums {
    QString name, rur, usd, eur; // sums "#,#.00"
};
DepartmentSums departmentSums(const QString& localFolder, const QString& department);
QString departmentRowsQuery(); // qvr's text; the department is the parameter "dep"
QByteArray departText(sql::Query& qvr, const DepartmentSums& d, const QDate& from, const QDate& to,
                      const QString& userFio);
QString departmentTitle(bool receipts);
report::Layout departmentLayout(const DepartmentSums& d, const QDate& from, const QDate& to, bool receipts,
                                const QString& userFio, const QDateTime& now);
// The department's workbook in db/excel: to-date "ddmmyy" + "R" or "P" + the department, every character a
// file name cannot hold as "_".
QString departmentSheetName(const QDate& to, bool receipts, const QString& department);

} // namespace requests

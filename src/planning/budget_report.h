// The department budget-execution report: the parameters chosen, the collection
// of plan rows and request positions into the work table tbd (and of every
// department's paid requests into docdall), and the workbook.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace planning {

struct ReportParams {
    int year = 0;
    QString quarter;       // "1".."4", "1+2", "1+2+3", "1+2+3+4"
    bool prepared = false; // states 3 and 4
    bool approval = false; // state 2
    QString articleFilter; // as entered
    QString innFilter;     // as entered
    bool withoutZeros = true;
    bool allDepartments = false;
};

// The last quarter of a choice; 0 for an unknown one.
int lastQuarter(const QString& choice);
// The months (1..12) a choice spans.
QList<int> monthsOf(const QString& choice);

// One row of tbd.
struct ReportRow {
    QString tpb;
    QString nmb;
    double sk1 = 0;
    double sk2 = 0;
    double so = 0;
    bool header = false; // SR1 "1"; else "2"
    QString sr2;
    QString sr3;
    QDate do1;
    QString numz;
    QString inn;
    QString klient;
};

} // namespace planning

// Moved in memory as bytes when a list of rows grows.
Q_DECLARE_TYPEINFO(planning::ReportRow, Q_RELOCATABLE_TYPE);

namespace planning {

// Every paid request of every department table docdpz<n> of `planFolder` into
// docdall of `localDb`, built whole and put in place. Returns the discrepancy
// entries ("\r-" or "\r+" and NUM) where SUMO and SUMZ × KURSZ differ by more
// than 10 roubles (to the kopeck). Throws dbf::Error naming file, record and
// field for a damaged record; the previous docdall then stays.
QStringList collectAllDepartments(const QString& planFolder, const QString& localDb);

struct Collection {
    QList<ReportRow> rows; // in the report's order: tpb, then headers, then date (blank first)
    QStringList zeroBase;  // NUM of paid requests whose SUMZ × KURSZ is 0 (their
                           // positions left out)
};

// Plan rows (when no filter is given) and request positions of department
// `department` (or of docdall when all departments are asked) into tbd of
// `localDb`, built whole and put in place. `budgetTable` is the quarter budget
// b<yyyy><q> of `dbPath`. Throws dbf::Error for a missing or damaged table; tbd
// then stays as it was.
Collection collectReport(const QString& dbPath, const QString& planFolder, const QString& localDb,
                         const QString& budgetTable, const QString& department, const ReportParams& p);

// The workbook from the template `templatePath` saved as `outPath`. Throws
// sheet::Error for a missing template or a file that cannot be written.
void writeReport(const QString& templatePath, const QString& outPath, const QList<ReportRow>& rows,
                 const ReportParams& p, const QString& departmentName, const QDateTime& now);

} // namespace planning

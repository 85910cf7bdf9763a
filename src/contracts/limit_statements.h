// The limits window's two statements over the period collection docot: the limit statement (expenses and
// receipts a limit's mask rows count, and their documents) and the project statement of investment activity,
// with the workbooks they are written into.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace sheet {
class Workbook;
}

namespace contracts {

// One row of docot as the statements read it.
struct CollectedDocument {
    QString pr;       // "-" payment, "+" receipt
    QString nbal, zfo, proekt, viddt;
    QString n, np;    // request and payment-order numbers
    QDate d3, d5;     // payment date (null for a request in work), acceptance date
    double sumrur = 0;
};

// Every row of docot in `folder`, in table order. Throws dbf::Error when it is missing or damaged.
QList<CollectedDocument> readCollection(const QString& folder);

// A mask row of limst as the statement reads it.
struct LimitMask {
    QString dk, tpb, zfo, proekt, viddt;
};

// The mask rows of limit `idl` in the order of direction and article mask. Throws dbf::Error.
QList<LimitMask> limitMasks(const QString& dbPath, int idl);

struct LimitBlock {
    LimitMask mask;
    QList<CollectedDocument> documents;   // by payment date (requests in work first), then amount
};

struct LimitStatement {
    double expenses = 0;   // DOCR: the mask rows of direction "-"
    double receipts = 0;   // DOCP: the others
    QList<LimitBlock> blocks;
};

// Documents of the mask row's direction whose article, ЦФО, project and kind of activity begin with its non-empty
// masks, summed by direction.
LimitStatement limitStatement(const QList<LimitMask>& masks, const QList<CollectedDocument>& documents);

// The statement written into the template's first sheet: title, period, remainder without the starting one,
// the documents from row 7 (the other direction's amount column merged over each block of several) and the two
// totals.
void writeLimitStatement(sheet::Workbook& book, const QString& limitName, const QDate& from, const QDate& to,
                         const LimitStatement& statement);

// A row of the project statement (work table shod): a project, a "Свод" project or a group of projects.
struct ProjectRow {
    QString pr;        // project code, or a four-character group followed by "000000"
    int tp = 0;        // 0 project, 1 "Свод" project, 2 group
    QString r1;        // the project's group: its first four characters
    QString prn;       // name; a group's in capitals
    double fpl = 0;    // receipts
    double fmn = 0;    // expenses, negative
};

// The investment activity (kind "42") of the collection by project, then by group, in code order.
QList<ProjectRow> projectStatement(const QList<CollectedDocument>& documents, const QHash<QString, QString>& names);

// The project dictionary of a year: code -> name. Throws dbf::Error when it is missing.
QHash<QString, QString> projectNames(const QString& dbPath, int year);

// shod of the local folder made anew with these rows.
void writeProjectTable(const QString& folder, const QList<ProjectRow>& rows);

// The project statement into the template's first sheet; with `detailed`, each row's documents after it.
void writeProjectStatement(sheet::Workbook& book, const QDate& from, const QDate& to, bool withRequests,
                           bool detailed, const QList<ProjectRow>& rows, const QList<CollectedDocument>& documents);

} // namespace contracts

// Exchange files of receipts: the tab-separated export for the budgeting and the accounting systems with the
// export marks, the plain list postypl.txt and the finance department file depfin.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace dbf {
class Table;
}

namespace statements {

struct ReceiptExportOptions {
    bool accounting = false;      // the accounting system (else the budgeting system)
    bool onlyNew = true;          // "только новые": receipts not sent to this target yet, marked when written
    bool luma = false;            // engineering subsidiary: ЦФО "14…" is written "44…" for the accounting system
    bool articles0305 = false;    // articles "3…" and "5…" go to the budgeting system too
    QString extraValues;          // articles the accounting system does not take
    std::function<QString(const QString&)> activityCode;   // VIDDT for the target (Twnd_main.sap_vd0)
};

// The file name and its archive name: "\doc_p_" (all of the period) or "\expsim_p_" (only new) + d1 + "-" + d2 +
// the moment "yymmdd_hhmmss" + "_" + the user's departments (characters a file name cannot hold become "_") + ".txt";
// the archive names "\arh\doc_p_…" and "\arh\sim_p_…".
struct ReceiptExportName {
    QString name, archiveName;
};
ReceiptExportName receiptExportName(bool onlyNew, const QDate& d1, const QDate& d2, const QDateTime& moment,
                                    const QString& userDeps);

// Whether a receipt goes into the export: by its article and, in "только новые", by its mark TIPP.
bool receiptExported(const ReceiptExportOptions& o, const QString& article, int tipp);
// The mark a receipt gets once sent in "только новые".
int receiptMarkAfter(bool accounting, int tipp);

// Writes the records `receipts` walks (its filter applied) into the new file `path` (1251, CR LF, TAB) and, in
// "только новые", marks the receipts written, all or none. Returns how many were written. Throws dbf::Error when a
// record cannot be marked (the file is then removed) or files::Error when the file cannot be written.
int writeReceiptExport(dbf::Table& receipts, const ReceiptExportOptions& o, const QString& path);

// "Завершена выгрузка поступлений … Количество N" CR LF.
QString receiptExportMessage(bool accounting, int count);

// The list postypl.txt of the records `receipts` walks. Returns how many. Throws files::Error.
int writeReceiptList(dbf::Table& receipts, const QString& path);

// Appends to depfin/depfin.dbf of the database folder (made from finfile.dbf when missing) one row per receipt
// `receipts` walks whose article does not begin with "8" or "9". Returns how many. Throws dbf::Error, with nothing
// appended, when the template is missing or a row cannot be written.
int appendFinanceRows(dbf::Table& receipts, const QString& dbPath);

} // namespace statements

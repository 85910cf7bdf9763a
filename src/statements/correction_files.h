// Files that tell the outside systems of a corrected archived document: the tab-separated correction texts for
// the budgeting and the accounting systems, the correction notices in the ПЕЛС exchange layout and the ЯРТ
// correction tables of the cash-flow computing centre.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace dbf {
class RecordView;
}

namespace statements {

// The stamp of a notice or copy file: a second from `moment` on (an hour at most) at which `taken` says no file
// is there.
QDateTime firstFreeSecond(QDateTime moment, const std::function<bool(const QDateTime&)>& taken);

// The values of an archived document before its correction, as text (dates as dates). For receipts `date` is
// D1, `amount` SUMZ, `name` NMPL, `account` ACCPOL, `bank` BNKPOL and `tbud` holds TO; ZR1, BICBPL, KABPL and
// ZZ stay empty.
struct CorrectionSnapshot {
    bool payment = true;
    QString id, nbal, nmbal, zfo, proekt, viddt, np, vayn, name, account, bank, zr1, bic, kab, tbud, zz;
    QDate date;
    double amount = 0;
    double requestTotal = 0; // payments: |SUMZ|, or |SUM0| when TPOPL is "Ф"
    QString semn, semp;      // payments: the ВИРС number and position as plain number texts
};
CorrectionSnapshot takeSnapshot(const dbf::RecordView& doc, bool payment);

// A payment's request total: |SUMZ|, or |SUM0| when TPOPL is "Ф" (payment of the request's remainder).
double requestTotal(const dbf::RecordView& doc);

// A text on one line, trimmed: every CR with the character after it, and a lone LF, become one blank.
QString cleanedText(const QString& text);

// "RUR" in any letter case becomes "РУБ"; every other currency an empty text.
QString pelsCurrency(const QString& valz);

// --- correction texts ---

// The header captions: payments 28 for the budgeting system and 33 for the accounting system, receipts 22 and 33.
QStringList correctionHeader(bool payment, bool accounting);

// The columns of a payment document's own line (numbered from 1 as in the header): column 17 its rouble amount
// SUM × KURSO as plain number text, 20 its request total as "0.00", the rest from the document. Throws
// requests::ReportError naming the document when its stored rate is not a number.
QStringList paymentCorrectionColumns(const dbf::RecordView& doc, bool accounting);
// The columns of a receipt's own line: column 17 its rouble equivalent, 18 and 20 SUMZ. Throws
// requests::ReportError when its rate is not a number.
QStringList receiptCorrectionColumns(const dbf::RecordView& receipt, bool accounting);
// Turns a document's line into the reversal line of its correction: the snapshot's ID, ZFO, article, project,
// activity kind, order number and payment date, rouble amount "0", SUM "0" (receipts SUMZ twice "0"), request
// total of the snapshot, ZR1 and, for the accounting system, the snapshot's own account.
void makeReversalLine(QStringList& columns, const CorrectionSnapshot& before);

// Sets column `number` (from 1) of a line.
void setColumn(QStringList& columns, int number, const QString& value);

// Names of a correction text and its archive copy, each beginning with "\": "\kor_r_" + key (payments: SEMN +
// "_" + SEMP) or "\kor_p_" + key (receipts: the old ID), then "_" + the moment "yymmdd_hhmmss" and "_" + the
// user's departments (characters a file name cannot hold as "_"); the copy in "\arh\". Throws files::Error
// "Недопустимое имя файла: …" when the key would name something outside the folder.
struct CorrectionNames {
    QString name, archiveName;
};
CorrectionNames correctionNames(bool payment, const QString& key, const QDateTime& moment, const QString& userDeps);
// The names of the "4…" change to the budgeting system: "\expsim_r_" (receipts "\expsim_p_") + d + "-" + d + "_"
// + moment + departments, the copy "\arh\sim_r_…", d the payment date as "yymmdd".
CorrectionNames sectionFourNames(bool payment, const QDate& date, const QDateTime& moment, const QString& userDeps);

// The folder a correction text goes to; throws platform::MessageError when the setting is empty.
QString correctionFolder(const QString& dir, bool accounting);

struct WrittenFile {
    QString path;
    QString archivePath; // empty when the archive copy could not be made
};
// Writes the header and the lines (TAB between columns, CR LF after each line, code page 1251) into `folder`
// under the names of the first second from `start` on at which neither the file nor its archive copy exists,
// then copies it to the archive name. Throws requests::ReportError when the file cannot be written (no file is
// left then) and files::Error for an invalid name.
WrittenFile writeCorrectionText(const QString& folder, const std::function<CorrectionNames(const QDateTime&)>& names,
                                const QDateTime& start, const QStringList& header, const QList<QStringList>& lines);

// --- ПЕЛС correction notices ---

struct PelsRecord {
    QString reqCode, reqCurr, contrag, purpose, dpnCode, dpnItem, depCode, conCode, payCurr, payNumb;
    QString isEdit = QStringLiteral("KK");
    QDate reqDate, payDate, docDate;
    std::optional<double> reqSum, paySum;
};
// The record of a payment document as it now is.
PelsRecord pelsRecord(const dbf::RecordView& doc);
// The reversal record: the document's values with the snapshot's payee, article, order number and date, and
// minus the snapshot's amount.
PelsRecord pelsReversal(const dbf::RecordView& doc, const CorrectionSnapshot& before);

// Writes the notice "out_" + "yymmddhhnnss" + ".dbf" into the folder "out" of `exchangeDir` (the first free
// second from `start` on): a copy of the empty template etpels of `dbPath` with the records appended. The table
// is built under a temporary name and renamed into place when whole. Returns its path. Throws dbf::Error or
// files::Error (nothing left in the folder) when the template is missing or the table cannot be written, and
// platform::MessageError when `exchangeDir` is empty.
QString writePelsNotice(const QString& dbPath, const QString& exchangeDir, const QDateTime& start,
                        const QList<PelsRecord>& records);

} // namespace statements

namespace statements {

// --- ЯРТ correction tables ---

struct YartCorrection {
    bool payment = true;
    bool split = false;
    QString dbPath;
    QString outSbudDir; // the folder out_sbud of the working folder
    QString archive;    // the archive table (doc<yymm> or docp<yymm>) that holds the document
    QDate viewStart;    // the start date of the window's view: its yymm names the correction table
    QString newId;      // the document's identifier after the correction
    QString copyId;     // split: the split-off document's identifier
    CorrectionSnapshot before;
};
struct YartFiles {
    QString table; // out_sbud/kor/qel_r<yymm>.dbf or qel_p<yymm>.dbf
    QString copy;  // out_sbud/arh/rk_<yymmddhhnnss>.dbf or pk_…; empty when the copy failed
};
// Appends the correction rows to the table (made from etdoc or etdocp of `dbPath` when missing): the reversal
// row (the archived document as it now is with the snapshot's values and minus the snapshot amount), the
// document row and, for a split, the split-off part (the snapshot amount less the document's, the copy's ID).
// Then copies the table to the archive folder under the first free stamp from `start` on. Throws dbf::Error or
// files::Error when the table cannot be made or written.
YartFiles writeYartCorrection(const YartCorrection& c, const QDateTime& start);

} // namespace statements

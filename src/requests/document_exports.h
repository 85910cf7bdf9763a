// Exports of paid documents for the budgeting system ВИРС and the accounting system: which documents an export
// takes, their lines and file names, the export marks they get, and the ВИРС refusal notice.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace dbf {
class RecordView;
class Table;
} // namespace dbf
namespace ui {
class Dialogs;
struct WorkingState;
} // namespace ui

namespace requests {

struct ExportOptions {
    bool accounting = false; // to the accounting system, else to budgeting (ВИРС)
    bool onlyNew = true; // "только новые"; "все за период" takes marked documents too, marking none
    bool articles0305 = false; // right_articles_0305: budgeting takes articles 3 and 5 too
    bool luma = false;         // luma_mode
    QString userDeps;          // user_deps
    QString extraValues;       // articles the accounting export leaves out
};

// A document as the exports read it: every field by name, trimmed text.
struct ExportDocument {
    QString id, zfo, nbal, proekt, viddt, zr1, nomdog, nmpol, innpol, kppl, knnomer, osn, np, val, valz, tpopl, ground,
        zarb, accpl, p101, kbk, okato, kppp, fioz, kurso, n;
    std::optional<double> semn, semp, sum, sumz, sum0, snds, tbud, tipp;
    QDate d3, d4;
};
ExportDocument exportDocument(const dbf::RecordView& r);

// The header line: 28 captions for budgeting, 33 for accounting.
QString exportHeader(bool accounting);
// Whether the export takes the document.
bool exportTakes(const ExportDocument& d, const ExportOptions& o);
// The document's line. Throws ReportError when its rate is not a number.
QString exportLine(const ExportDocument& d, const ExportOptions& o);
// The export mark after the export: 5 or 6 for accounting, 1 or 6 for budgeting.
int markAfterExport(std::optional<double> oldMark, bool accounting);

// "!", CR and LF (each with the character after it) as one blank, as the exports clean the basis and purpose.
QString replaceWithNext(QString text, QChar mark);

// The names handed to the exchange-file naming: the file for the outside system and its archive copy, each
// beginning with "\". `userDeps` enters as "_" + the list, every character a file name cannot hold as "_".
struct ExportFileNames {
    QString name, archiveName;
};
ExportFileNames exportFileNames(bool onlyNew, const QDate& from, const QDate& to, const QDateTime& now,
                                const QString& userDeps);

// The name suffix of a user's department list: characters a file name cannot hold become "_".
QString safeNamePart(const QString& text);

// The ВИРС refusal notice: its file name and its one line.
QString refusalFileName(std::optional<double> semn, std::optional<double> semp, const QDateTime& now);
inline const QString kRefusalLine = QStringLiteral("ОТКАЗ В ПЛАТЕЖЕ");

inline const QString kRefusalNotNew = QStringLiteral("Отказ возможен только по новой заявке.Операция отменяется");
QString refusalQuestion(std::optional<double> semn);

// The export of the documents `source` visits (its filter and order), from `from` to `to`: the file is written
// whole in the local folder, then the documents taken are marked ("только новые"), then the file is copied to
// the outside system's folder and its archive; the result is logged and shown. The local file stays when a
// copy failed. Sets the state's exp_* paths. Returns the number of documents written. Throws ReportError when
// the file cannot be written (nothing marked) or a rate is not a number.
qint64 exportDocuments(ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& source, const ExportOptions& o,
                       const QDate& from, const QDate& to);

// The refusal notice of the request (written to the exchange folder and its archive). Throws ReportError
// when a file cannot be written.
void writeRefusalNotice(const QString& exchangeDir, std::optional<double> semn, std::optional<double> semp);

} // namespace requests

// The change of budget attributes of an archived payment that came from the payment-planning system: the checks
// of the new attributes and amount, the change in place or the split of a part, the new identifiers, the
// detachment from the planning system's request, and the correction file with its archive copy.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace planning {

// The new attributes as the dialog's lists give them: code and, for the article, its name.
struct VirsChoice {
    QString article, articleName, project, activity, centre;
};

// The refusal of a change, in the order the dialog checks: a list without a choice, an article "4…" (the
// document's or the chosen one), an empty or unreadable amount, one with a part of a kopeck, a non-positive or too
// large one. Empty when allowed; `amount` then holds the new amount.
QString virsRefusal(const VirsChoice& choice, bool allChosen, const QString& documentArticle, const QString& amountText,
                    double documentSum, double* amount);

// Whether the new amount splits a part off the document (it differs from the document's amount by a kopeck or more)
// rather than changing the whole document.
bool virsSplits(double amount, double documentSum);

// The contractor code of a correction file: ZARB, or "000" and ZARB from its second character when it begins
// with "~"; at most 80 characters.
QString virsContractorCode(const QString& zarb);
// The correction file's name: kor_r_<SEMN>_<SEMP>_<yymmdd_hhmmss>[_<departments>].txt.
QString virsFileName(const QString& semn, const QString& semp, const QDateTime& moment, const QString& userDeps);
// Whether a payment with the export mark `tipp` gets a correction file: marks 1 and 6, and 5 in the central mode.
bool virsFileWanted(int tipp, bool centralMode);
// The 28 header captions of the correction file.
QStringList virsFileHeader();

// Where the change works.
struct VirsTarget {
    QString dbPath;         // database folder: the settings record with the identifier counter
    QString folder;         // the archive's folder
    QString table;          // the archive (doc<yymm>)
    qint64 recNo = 0;       // the document's record
    QString expectedId;     // the document's identifier as the dialog showed it
    double expectedSum = 0; // and its amount
    QString userFio;        // who the log line of the change names
};

struct VirsFileSettings {
    bool centralMode = false;
    QString exchangeDir; // where the file goes; its copy goes to the subfolder arh
    QString userDeps;
};

struct VirsResult {
    QString oldId, newId, partId; // partId empty without a split
    bool split = false;
    QString file;    // the correction file written, empty when none is wanted
    QString failure; // what failed after the document was changed (the file's rename or copy)
};

// Makes the change: checks the file's name and folder first (never overwriting a file), writes the file under a
// temporary name, then posts the change (new identifiers, for a split the part and the reduced document, and the
// log line "Кор.(разд.)платежа вирс " in one transaction), then gives the file its name and copies it to arh.
// Throws dbf::Error, or platform::MessageError with a Russian text, when anything fails before the change is
// posted; the archive is then as it was.
VirsResult changeVirsDocument(const VirsTarget& target, const VirsChoice& choice, double amount,
                              const VirsFileSettings& files, const QDateTime& moment);

} // namespace planning

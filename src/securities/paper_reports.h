// Printed lists of the paper register: which papers a report selects, the
// columns computed for each row, and the report itself built in the work table
// vekotc with its group rows, its tab-separated copy and its labels.
#pragma once

#include "securities/paper_register.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace securities {

// Report kinds: 0 overdue, 1 paid but not issued, 2 in depositories, 3 cash
// desk and period lists, 4 avalised bills, 5 own bills.
enum PaperReportKind { Overdue = 0, PaidNotIssued = 1, Depository = 2, CashDesk = 3, AvalisedList = 4, OwnList = 5 };

// Selection modes of otbor: 0 overdue, 1 every paper, 2 the cash desk and
// period variants (0 every paper, 1 maturing in d1..d2, 4 in the cash desk on
// d1, 10 received and 11 issued in d1..d2), 5 the own and avalised lists
// (variant 0 every paper, else the papers whose location is the variant). Empty
// dates are earliest.
bool paperSelected(int mode, int variant, const PaperField& paper, const QDate& d1, const QDate& d2,
                   const QDate& workDate);

// A report row's value by field name: invalid when blank; text, double or
// qint64, QDate.
using PaperValue = std::function<QVariant(const QString&)>;

// The computed columns of a report row, in this order.
QStringList paperCalcNames(); // calcsrok, tips, vids, msts, niddog, nidakt, nidprix
QVariantList paperCalcFields(const PaperValue& row);

// The choices of the dialog "ВИД ОТЧЕТА по списку документов" and what each
// builds for a paper type: a report kind and variant, the cash statement (item
// 8), or the refusal.
struct PaperListChoice {
    enum class Outcome { Report, CashStatement, Refused } outcome = Outcome::Report;
    int kind = 0;
    int variant = 0;
};
QStringList paperListItems();
PaperListChoice paperListChoice(int item, int type);
inline const QString kOwnListsOnly = QStringLiteral("Эта отчетная форма предназначена для собственных или "
                                                    "авалированных векселей");
QString paperListNotice(bool archiveList);

// The issuer choice: the issuers found ("select distinct emit from vekotc order
// by emit"); the issuer chosen, or nothing for all of them.
using IssuerChoice = std::function<std::optional<QString>(const QStringList& issuers)>;

struct PaperReportRun {
    int kind = 0;
    int variant = 0;
    int type = 0;              // 0 own, 1 avalised, 2 other issuers' papers
    bool archiveList = false;  // the register shows the archive of the type
    QString dbPath;            // the register tables and the template etvek
    QString workFolder;        // ~/qel/db: vekotc.dbf and vekotc.txt
    QDate d1, d2;              // the period of the list dialog
    QDate workDate;            // the business date
    IssuerChoice chooseIssuer; // kinds 2 and 3
};

// What the printed layout shows besides the rows: layout 1 (kinds 0, 1), 2
// (kinds 2, 3) or 3 (kinds 4, 5).
struct PaperListLabels {
    int layout = 1;
    int kind = 0;
    QString title, subtitle;
    QString firstCaption;        // layout 2: the caption over nidprix
    bool depositoryLine = false; // layout 2: R2 under "Депозитарий" on the second line
    QString avalCaption;         // layout 3: over DT2 on the second line
    QStringList summary;         // two labels (layouts 1, 2) or four (layout 3)
};

struct PaperReport {
    QString message; // announced before the preview
    PaperListLabels labels;
    QStringList fields;             // vekotc's fields, then the computed columns
    std::vector<QVariantList> rows; // vekotc in report order
    qint64 count = 0;               // papers listed
};

// Builds the report: etvek copied over workFolder/vekotc.dbf, the papers
// selected into it, the issuer choice, the group rows, and
// workFolder/vekotc.txt written anew (1251, CRLF, a tab after every cell).
// Throws the engine's error (naming table, record and field) when a register
// table or the work table cannot be read or made; nothing is previewed then.
PaperReport buildPaperReport(const PaperReportRun& run);

} // namespace securities

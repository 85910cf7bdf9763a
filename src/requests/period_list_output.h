// The period lists printed (layout Tqarp1 over r1) or written into a copy of the workbook template rd or pd.
#pragma once

#include "requests/period_lists.h"

#include <QDateTime>
#include <QHash>

namespace report {
struct Layout;
}
namespace sheet {
class Workbook;
}

namespace requests {

report::Layout periodListLayout(const PeriodListOptions& o, const QString& userFio, const QDateTime& now);

// What the workbook's title cell shows and how project codes are named.
struct PeriodSheetContext {
    QString filters;                  // the dialog's filters, as the title's second line
    bool accountAndProject = false;   // cbc "Счет и проект"
    QHash<QString, QString> projects; // project code -> PROEKTN
    QString userFio;
    QDateTime now;
};

// Fills the first sheet of the template's copy: head, one row per list row from row 5, bold article totals
// with their comment, the signature and an outline group per article.
void fillPeriodListSheet(sheet::Workbook& book, const PeriodList& list, const PeriodListOptions& o,
                         const PeriodSheetContext& c);

// "~/qel/" + to-date "ddmmyy" + "RDOC" or "PDOC" + "_" + the user's departments (or "_0") + ".xlsx".
QString periodSheetName(const PeriodListOptions& o, const QString& userDeps);
// The dialog's filters as the title's second line.
QString periodSheetFilters(const PeriodListOptions& o, const QString& cfoItem, const QString& projectItem,
                           const QString& activityItem);

} // namespace requests

// Items of the budget classification drop-down lists, in one form for every window that offers them, and the
// code/name rows of the classifier tables they come from.
#pragma once

#include "tables/classifier_rows.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {
class Workstation;
}

namespace shell {

enum class Classifier { BusinessUnits, Cfo, Projects, ActivityKinds, Departments };

using tables::ClassifierRow;
using tables::classifierRows;

// The items "code/name" of one classifier for the list kind `kind` (0 to 10): kinds of activity get a
// two-digit code, kind 4 writes project names in capitals, rows whose name holds "_" are left out except
// in kind 5, whose ЦФО list takes exactly those rows; departments give their number alone.
QStringList classifierItems(Classifier which, int kind, const QList<ClassifierRow>& rows);

// The combo boxes one list kind fills: the window's instance name and, per classifier, the combo's name
// (empty when the kind has no such list).
struct ClassifierTarget {
    const char* window;
    const char* businessUnits;
    const char* cfo;
    const char* projects;
    const char* activityKinds;
    const char* departments;
};

// The target of kind 0 to 10, or nullptr for any other kind.
const ClassifierTarget* classifierTarget(int kind);

// Twnd_main.sbudp: appends the items of list kind `kind` to the combo boxes of its window, found by instance
// name; nothing while that window is not built. Throws dbf::Error when a classifier table is missing.
void fillClassifierLists(ui::Workstation& ws, int kind);

} // namespace shell

// The level filter of the budget window ("Уровень бюджета"): which rows each item lists, as the query text the
// window's views run, and the searches by code and by name within a view.
#pragma once

#include "platform/sql/expr.h"

#include <QString>
#include <QStringList>

namespace ui {
class DataSource;
}

namespace budget {

// The items of the group, in order: "8" (index 0) down to "1" (index 7), "0" (every row) and "редактир".
QStringList levelItems();
inline constexpr int kEveryRowItem = 8;
inline constexpr int kEditableItem = 9;

// A view's query: its text and the values it names (never pasted into the text).
struct ViewQuery {
    QString text;
    sql::Params params;
};

// The query of level item `item` (-1: none, every row) on quarter table `table`, in code order. Item "n" lists the
// totals above level n-1 and the rows whose code ends with 2n zeros ("1": the leaves and the codes ending with
// "00"); "редактир" the leaves (t 0 or 9), or with `onlyNine` the rows of type 9 alone. A non-blank `department`
// keeps only the leaves of that business unit (DEP); totals stay.
ViewQuery levelQuery(const QString& table, int item, const QString& department = {}, bool onlyNine = false);

// The first row of `view` whose article code TPB begins with `prefix` (letter case as typed); -1 when none.
int findCodePrefix(const ui::DataSource& view, const QString& prefix);

// Walking from row `from` towards the first row, the first row whose name NMB, in upper case (Cyrillic
// included), contains `text` (upper case already); -1 when the walk reaches the top without one.
int findNameBackward(const ui::DataSource& view, int from, const QString& text);

} // namespace budget

// The views of a quarter budget table: the calculated columns each view shows, the defaults of a new row, and
// the check of a classic row before it is stored. Plain rules the budget window binds to its grids.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace ui {
class Dialogs;
}

namespace budget {

// The five readings of the table: classic expenses (Qve1), the classic picker (Qve2), receipts (Qv11), the
// central annual view (Qvm1) and the central picker (Qvmo1).
enum class View { Classic, ClassicPicker, Receipts, Central, CentralPicker };

// A row as the calculated columns read it: its amounts by field name (a blank amount is 0), the budget scale
// (1000, or 1 in the regional-branch mode) and, for the central picker, whether the table is the receipts one.
struct ViewRow {
    std::function<double(const char* field)> amount;
    int scale = 1000;
    bool receipts = false;
};

struct CalculatedColumn {
    QString name;      // the column's name in the view (sm1, STT, ost ...)
    QString caption;   // empty: the name
    // A number, or a text for the percent and difference columns.
    std::function<QVariant(const ViewRow&)> value;
};

// The calculated columns of a view, in the order the view lists them. The receipts view also shows calculated
// SO, S1T and S1Z in place of the stored ones.
const QList<CalculatedColumn>& calculatedColumns(View view);
// One calculated value by its column name; an invalid QVariant for a name the view does not have.
QVariant calculatedValue(View view, const QString& name, const ViewRow& row);

// The values a new row of the view starts with. `current` gives the row's value of a field, for the defaults
// that apply only where the field is empty.
QList<std::pair<QString, QVariant>> newRowDefaults(View view, const std::function<QVariant(const QString&)>& current);

// A budget row is found, summed and reported by its article code: a new row without one is never stored. The values
// picked into it ("Орг", "Деп") stay in the row for the user to add the code, or to take the row back with Esc.
inline constexpr char16_t kRowWithoutArticle[] =
    u"Строка бюджета без кода статьи не записывается. Укажите код статьи или отмените строку (Esc)";

// The classic view's check before a row is stored: a code of another length than 17 is told ("Код статьи указан
// неверно: " + code) and stored all the same; with a code, every empty amount among the plan, prepared and paid
// columns becomes 0. Returns the values to set.
QList<std::pair<QString, QVariant>> classicBeforePost(const std::function<QVariant(const QString&)>& current,
                                                      ui::Dialogs& dialogs);

} // namespace budget

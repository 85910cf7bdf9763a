// Query texts of the level filter and the searches of the budget window's views.
#include "budget/level_filter.h"

#include "platform/text/case.h"
#include "ui/data_source.h"

namespace budget {

// Turns a level item's index into the query that lists its rows, and searches an opened view by
// code or name. The item list, the index constants and the level arithmetic in levelQuery share
// one order, so they must change together.
QStringList levelItems()
{
    return {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5"),
            QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
            QStringLiteral("0"), QStringLiteral("редактир")};
}

ViewQuery levelQuery(const QString& table, int item, const QString& department, bool onlyNine)
{
    QString rows;
    if (item >= 0 && item < kEveryRowItem) {
        // Index 5, item "3", gives level 3: rows with t>2, or codes ending in six zeros.
        const int level = 8 - item;
        const QString above = level == 1 ? QStringLiteral("t=0") : QStringLiteral("t>%1").arg(level - 1);
        rows = QStringLiteral(" where (%1 or (tpb like '%%2') )").arg(above, QString(2 * level, u'0'));
    } else if (item == kEditableItem) {
        rows = onlyNine ? QStringLiteral(" where ((t=9))") : QStringLiteral(" where ((t=0)or(t=9))");
    }
    ViewQuery q;
    const QString unit = department.trimmed();
    if (!unit.isEmpty()) {
        // Each earlier condition is fully bracketed, so "and" can follow its closing bracket
        // directly and applies to the whole of it.
        rows += (rows.isEmpty() ? QStringLiteral(" where ") : QStringLiteral("and")) +
                QStringLiteral("((dep = :dep)or t>0 )");
        q.params.set(QStringLiteral("dep"), unit);
    }
    q.text = QStringLiteral("select * from ") + table + rows + QStringLiteral(" order by tpb ");
    return q;
}

int findCodePrefix(const ui::DataSource& view, const QString& prefix)
{
    const int field = view.fieldIndex(QStringLiteral("TPB"));
    if (field < 0)
        return -1;
    for (int row = 0, n = view.rowCount(); row < n; ++row)
        if (view.value(row, field).toString().startsWith(prefix))
            return row;
    return -1;
}

int findNameBackward(const ui::DataSource& view, int from, const QString& text)
{
    const int field = view.fieldIndex(QStringLiteral("NMB"));
    if (field < 0)
        return -1;
    // A start past the end is clamped to the last row; an empty view gives -1, so the loop never
    // runs.
    for (int row = std::min(from, view.rowCount() - 1); row >= 0; --row)
        if (text::upper(view.value(row, field).toString()).contains(text))
            return row;
    return -1;
}

} // namespace budget

// The quarter's article list, read once from the raw records.
#include "budget/quarter_articles.h"

#include "platform/dbf/scan.h"
#include "tables/names.h"

namespace budget {

QStringList quarterArticleItems(const QString& dbPath, const QDate& date)
{
    QStringList items;
    if (!date.isValid())
        return items;
    const QString table = tables::expenseBudgetName(date.year(), tables::quarterOfMonth(date.month()));
    if (!dbf::Table::exists(dbPath, table))
        return items;
    dbf::Scan scan(dbPath, table);
    const int tpb = scan.layout().indexOf(QStringLiteral("TPB"));
    const int nmb = scan.layout().indexOf(QStringLiteral("NMB"));
    // Checked before the scan so that a table lacking either column fails at once, with the
    // missing name in the error.
    if (tpb < 0 || nmb < 0)
        throw dbf::Error(QStringLiteral("Нет поля"), scan.path(), 0, tpb < 0 ? "TPB" : "NMB");
    scan.forEach([&](const dbf::RecordView& r) {
        const QString code = r.string(tpb);
        // Only the item before is compared, so codes A, A, B, A give three items. The test relies
        // on r.string() returning the code at its full 17 characters; a shorter one would be
        // compared with part of the separator.
        if (!items.isEmpty() && items.constLast().left(17) == code)
            return;
        items << code + QStringLiteral(" | ") + r.string(nmb);
    });
    return items;
}

} // namespace budget

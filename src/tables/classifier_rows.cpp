// Reading the classifier tables.
#include "tables/classifier_rows.h"

#include "platform/dbf/table.h"
#include "platform/text/numbers.h"

namespace tables {

// Reads a table's first two columns by position, not by field name, so tables with differently
// named fields share one reader.
QList<ClassifierRow> classifierRows(const QString& folder, const QString& table)
{
    dbf::Table t = dbf::Table::open(folder, table);
    const auto column = [&t](int i) {
        if (i >= t.fieldCount())
            return QString();
        dbf::Field f = t.field(i);
        // A blank numeric field skips this path, so it is not formatted as a number.
        if (QByteArrayView("NFIB+O").contains(f.type()) && !f.isBlank())
            return text::formatGeneral(f.asDouble());
        return f.asString().trimmed();
    };
    QList<ClassifierRow> rows;
    for (t.first(); !t.eof(); t.next())
        rows.append({column(0), column(1)});
    return rows;
}

} // namespace tables

// Report row sources over a table cursor and a query.
#include "ui/report_rows.h"

#include "platform/dbf/table.h"
#include "platform/sql/query.h"

namespace ui {

// Feeds a report from a table or a query one row at a time. The first next() goes to the first row
// and later calls step on, so it has to come before value(), which reads the row the cursor stands
// on. started_ is not reset, so an adapter makes one pass.
QStringList TableRows::fieldNames() const
{
    QStringList names;
    for (const dbf::FieldDef& f : table_.fields())
        names << f.name;
    return names;
}

bool TableRows::next()
{
    if (!started_) {
        started_ = true;
        table_.first();
    } else if (!table_.eof()) {
        table_.next();
    }
    return !table_.eof();
}

QVariant TableRows::value(const QString& field) const
{
    return table_.field(field).value();
}

QStringList QueryRows::fieldNames() const
{
    QStringList names;
    for (const sql::ColumnInfo& c : query_.columns())
        names << c.name;
    return names;
}

// Past the end it no longer steps and keeps returning false.
bool QueryRows::next()
{
    if (!started_) {
        started_ = true;
        query_.first();
    } else if (!query_.eof()) {
        query_.next();
    }
    return !query_.eof() && !query_.isEmpty();
}

QVariant QueryRows::value(const QString& field) const
{
    return query_.field(field).value();
}

} // namespace ui

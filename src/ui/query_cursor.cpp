// Query cursor: a live query's rows come from its table's records, a grouped result's by jumping to them.
#include "ui/query_cursor.h"

#include "platform/sql/ast.h"
#include "ui/table_cursor.h"

namespace ui {

namespace {

char typeLetter(const sql::ColumnInfo& c)
{
    switch (c.type) {
    case sql::Type::Number: return c.decimals > 0 ? 'F' : 'N';
    case sql::Type::Date: return 'D';
    case sql::Type::Bool: return 'L';
    default: return 'C';
    }
}

// A live query with an order by: a posted row moves to where the order puts it.
bool isOrdered(const sql::Query& query)
{
    return query.isLive() && !sql::parseSelect(query.text()).orderBy.empty();
}

} // namespace

QueryCursor::QueryCursor(sql::Query& query) : query_(query)
{
    ordered_ = isOrdered(query_);
    describe();
}

QueryCursor::QueryCursor(sql::Query&& query) : owned_(std::move(query)), query_(*owned_)
{
    ordered_ = isOrdered(query_);
    describe();
}

void QueryCursor::describe()
{
    fields_.clear();
    for (int c = 0; c < int(query_.columns().size()); ++c) {
        const sql::ColumnInfo& info = query_.columns()[size_t(c)];
        const int f = query_.tableField(c);
        if (f >= 0) {
            const dbf::FieldDef def = query_.table().fields()[f];
            fields_.append({info.name, def.type, def.width, def.decimals});
        } else {
            fields_.append({info.name, typeLetter(info), info.width, info.decimals});
        }
    }
}

QVariant QueryCursor::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fields_.size())
        return {};
    return query_.isLive() ? liveValue(row, field) : keptValue(row, field);
}

// Every column of a live query is a field of its table, read from the raw record.
QVariant QueryCursor::liveValue(int row, int field) const
{
    return recordValue(mappedRecord(scan_, query_.table(), query_.recNo(row)), query_.tableField(field));
}

// Going to a kept row and back reads no file; the owner finds its query as it left it, eof and bof included
// (eof is only ever set on the last row, bof on the first).
QVariant QueryCursor::keptValue(int row, int field) const
{
    const qint64 here = query_.position();
    const bool eof = query_.eof();
    const bool bof = query_.bof();
    query_.go(row);
    const QVariant v = query_.field(field).value();
    if (eof)
        query_.last();
    else if (bof)
        query_.first();
    else
        query_.go(here);
    return v;
}

QVariant QueryCursor::currentValue(int field) const
{
    if (state() == EditState::Browse && currentRow() < 0)
        return {};
    return query_.field(field).value();
}

int QueryCursor::currentRow() const
{
    if (state() == EditState::Insert)
        return insertFrom_;
    return rowCount() == 0 ? -1 : int(query_.position());
}

void QueryCursor::setCurrentRow(int row)
{
    if (row >= 0 && row < rowCount() && row != currentRow())
        query_.go(row);
}

EditState QueryCursor::state() const
{
    if (!query_.isLive())
        return EditState::Browse;
    static const EditState states[] = {EditState::Browse, EditState::Edit, EditState::Insert};
    return states[int(query_.table().state())];
}

void QueryCursor::edit()
{
    query_.edit();
}

void QueryCursor::insert()
{
    insertFrom_ = currentRow();
    query_.append();
}

void QueryCursor::setValue(int field, const QVariant& value)
{
    query_.field(field).set(value);
}

// The query keeps a posted row where it stood (a new one last); in an ordered list it runs again, so that the
// row stands where the order puts it and stays current there.
void QueryCursor::post()
{
    query_.post();
    if (ordered_)
        reload();
}

void QueryCursor::cancel()
{
    query_.cancel();
}

void QueryCursor::remove()
{
    query_.remove();
}

// The current record stays current when the query finds it again; otherwise the same row number, or the last.
void QueryCursor::reload()
{
    const int row = currentRow();
    const qint64 rec = query_.recNo(row);
    query_.rerun();
    describe();
    scan_.reset();
    const int found = rowOfRecord(rec);
    const int to = found >= 0 ? found : std::min(row, rowCount() - 1);
    if (to > 0)
        query_.go(to);
}

} // namespace ui

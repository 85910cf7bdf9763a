// Query cursor: rows of a live query come from its table's records; other rows are read by moving the query.
#include "ui/query_cursor.h"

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

} // namespace

QueryCursor::QueryCursor(sql::Query& query) : query_(query)
{
    describe();
}

QueryCursor::QueryCursor(sql::Query&& query) : owned_(std::move(query)), query_(*owned_)
{
    describe();
}

void QueryCursor::describe()
{
    for (const sql::ColumnInfo& c : query_.columns()) {
        const int f = query_.isLive() ? query_.table().fieldIndex(c.name) : -1;
        tableField_.push_back(f);
        if (f >= 0) {
            const dbf::FieldDef def = query_.table().fields()[f];
            fields_.append({c.name, def.type, def.width, def.decimals});
        } else {
            fields_.append({c.name, typeLetter(c), c.width, c.decimals});
        }
    }
    collectRecords();
}

void QueryCursor::collectRecords()
{
    recs_.clear();
    rows_.clear();
    scan_.reset();
    if (!query_.isLive())
        return;
    const int keep = currentRow();
    for (query_.first(); !query_.eof(); query_.next())
        recs_.push_back(query_.table().recNo());
    step(keep);
}

void QueryCursor::step(int row) const
{
    const int n = rowCount();
    if (row < 0 || row >= n || row == currentRow())
        return;
    const int here = currentRow();
    if (row <= std::abs(row - here))
        query_.first();
    else if (n - 1 - row < std::abs(row - here))
        query_.last();
    while (query_.position() < row)
        query_.next();
    while (query_.position() > row)
        query_.prior();
}

QVariantList QueryCursor::readRow(int row) const
{
    if (auto it = rows_.constFind(row); it != rows_.constEnd())
        return *it;
    QVariantList values;
    // Moving a live query while its row is edited would post the edit: such rows wait until it ends.
    if (state() != EditState::Browse)
        return values;
    const int keep = currentRow();
    step(row);
    for (int c = 0; c < fields_.size(); ++c)
        values.append(query_.field(c).value());
    step(keep);
    rows_.insert(row, values);
    return values;
}

QVariant QueryCursor::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fields_.size())
        return {};
    if (query_.isLive() && tableField_[size_t(field)] >= 0 && size_t(row) < recs_.size()) {
        const qint64 rec = recs_[size_t(row)];
        if (!scan_ || rec > scan_->recordCount())
            scan_.emplace(query_.table().path());
        return recordValue(scan_->record(rec), tableField_[size_t(field)]);
    }
    const QVariantList values = readRow(row);
    return field < values.size() ? values[field] : QVariant();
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
    step(row);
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

void QueryCursor::post()
{
    const bool inserting = state() == EditState::Insert;
    query_.post();
    rows_.remove(currentRow());
    if (inserting)
        recs_.push_back(query_.table().recNo());
}

void QueryCursor::cancel()
{
    query_.cancel();
}

void QueryCursor::remove()
{
    const int row = currentRow();
    query_.remove();
    if (row >= 0 && size_t(row) < recs_.size())
        recs_.erase(recs_.begin() + row);
    rows_.clear();
}

void QueryCursor::reload()
{
    if (query_.isLive())
        query_.table().refresh();
    collectRecords();
}

} // namespace ui

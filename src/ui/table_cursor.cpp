// Table cursor: one walk over the raw records finds the rows (no field is decoded); rows are decoded only when
// shown.
#include "ui/table_cursor.h"

#include <cmath>

namespace ui {

// Gives a data source numbered rows over a table. walk() lists the record numbers the table passes
// through in recs_ and maps them back in rowOf_; value() turns a row into its record number and
// decodes it from the mapped scan_, while edits go to the table's own current record. A change to
// the set or order of the rows has to be followed by walk(), or row numbers point at the wrong
// records.
QVariant recordValue(const dbf::RecordView& r, int field)
{
    if (r.isBlank(field))
        return {};
    const dbf::FieldInfo& f = r.layout().field(field);
    switch (f.type) {
    case 'C': case 'M':
        return r.string(field);
    case 'D': case '@':
        return r.date(field).value_or(QDate());
    case 'L':
        return r.logical(field).value_or(false);
    case 'I': case '+':
        return qint64(std::llround(r.number(field).value_or(0)));
    case 'N':
        // Without decimals a number becomes a qint64, 12 rather than 12.0; with them it stays a
        // double.
        if (f.decimals == 0)
            return qint64(std::llround(r.number(field).value_or(0)));
        return r.number(field).value_or(0);
    default:
        return r.number(field).value_or(0);
    }
}

dbf::RecordView mappedRecord(std::optional<dbf::Scan>& view, const dbf::Table& table, qint64 rec)
{
    // A view mapped at 10 records is mapped anew when record 11 is asked for.
    if (!view || rec > view->recordCount())
        view.emplace(table);
    return view->record(rec);
}

TableCursor::TableCursor(dbf::Table& table) : table_(table)
{
    walk();
}

// owned_ has to stay declared before table_, so that the moved table is in place when the
// reference is bound to it.
TableCursor::TableCursor(dbf::Table&& table) : owned_(std::move(table)), table_(*owned_)
{
    walk();
}

QList<CursorField> TableCursor::fields() const
{
    QList<CursorField> out;
    for (const dbf::FieldDef& f : table_.fields())
        out.append({f.name, f.type, f.width, f.decimals});
    return out;
}

void TableCursor::walk()
{
    // The walk moves the table, so its record is noted first and returned to if still listed.
    // Records 5, 2, 9 become rows 0, 1, 2.
    const qint64 keep = table_.recNo();
    recs_.clear();
    rowOf_.clear();
    for (table_.first(); !table_.eof(); table_.next()) {
        rowOf_.insert(table_.recNo(), int(recs_.size()));
        recs_.push_back(table_.recNo());
    }
    if (rowOf_.contains(keep))
        table_.go(keep);
    else
        table_.first();
    scan_.reset();
}


QVariant TableCursor::value(int row, int field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return recordValue(mappedRecord(scan_, table_, recs_[size_t(row)]), field);
}

QVariant TableCursor::currentValue(int field) const
{
    // During an edit or insert the table's own field is read, so values set but not yet posted
    // show.
    if (table_.state() == dbf::State::Browse && currentRow() < 0)
        return {};
    return table_.field(field).value();
}

int TableCursor::currentRow() const
{
    if (table_.state() == dbf::State::Insert)
        return insertFrom_;
    return rowOf_.value(table_.recNo(), -1);
}

void TableCursor::setCurrentRow(int row)
{
    if (row >= 0 && row < rowCount())
        table_.go(recs_[size_t(row)]);
}

qint64 TableCursor::recordOf(int row) const
{
    return row >= 0 && row < rowCount() ? recs_[size_t(row)] : 0;
}

EditState TableCursor::state() const
{
    static const EditState states[] = {EditState::Browse, EditState::Edit, EditState::Insert};
    return states[int(table_.state())];
}

void TableCursor::edit()
{
    table_.edit();
}

void TableCursor::insert()
{
    // Noted before append(): once the table is inserting, currentRow() returns insertFrom_ itself.
    insertFrom_ = currentRow();
    table_.append();
}

void TableCursor::setValue(int field, const QVariant& value)
{
    table_.field(field).set(value);
}

void TableCursor::post()
{
    // An edit can move the record in the order or out of the filter; otherwise the rows stay as they are.
    const bool rowsMayChange = table_.state() == dbf::State::Insert || table_.hasOrder() || table_.hasFilter();
    // The test above has to come first, as posting ends the insert state it looks for.
    table_.post();
    if (rowsMayChange)
        walk();
}

void TableCursor::cancel()
{
    table_.cancel();
    // If the table is left on no listed record, it returns to the row the insert began from.
    if (!rowOf_.contains(table_.recNo()) && insertFrom_ >= 0 && insertFrom_ < rowCount())
        table_.go(recs_[size_t(insertFrom_)]);
}

void TableCursor::remove()
{
    // Read before walk() renumbers the rows.
    const int row = currentRow();
    table_.remove();
    walk();
    if (rowCount() > 0)
        table_.go(recs_[size_t(std::min(row, rowCount() - 1))]);
}

void TableCursor::reload()
{
    table_.refresh();
    walk();
}

} // namespace ui

// A dBase table as a data source's cursor: rows are the records the table walks (its filter, order and range
// applied), read by record number from a memory-mapped view so that showing a row never moves the table.
//   DataSource1.open(std::make_unique<ui::TableCursor>(*Tabz));
#pragma once

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "ui/cursor.h"

#include <QHash>
#include <optional>
#include <vector>

namespace ui {

// A field of a raw record as a cursor value (invalid when blank), decoded as dbf::Field::value() does.
QVariant recordValue(const dbf::RecordView& record, int field);

// Record `rec` of `table` read through the mapped view `view`, which is mapped (again) when it is missing or
// the record lies beyond it (appended since).
dbf::RecordView mappedRecord(std::optional<dbf::Scan>& view, const dbf::Table& table, qint64 rec);

class TableCursor : public Cursor {
public:
    // The table stays the window's; it must outlive the cursor (close the data source before the table).
    explicit TableCursor(dbf::Table& table);
    // The cursor keeps the table.
    explicit TableCursor(dbf::Table&& table);

    dbf::Table& table() const { return table_; }

    QList<CursorField> fields() const override;
    int rowCount() const override { return int(recs_.size()); }
    QVariant value(int row, int field) const override;
    QVariant currentValue(int field) const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    qint64 recordOf(int row) const override;
    int rowOfRecord(qint64 record) const override { return rowOf_.value(record, -1); }
    bool canModify() const override { return true; }
    EditState state() const override;
    void edit() override;
    void insert() override;
    void setValue(int field, const QVariant& value) override;
    void post() override;
    void cancel() override;
    void remove() override;
    void reload() override;

private:
    void walk();

    std::optional<dbf::Table> owned_;
    dbf::Table& table_;
    mutable std::optional<dbf::Scan> scan_;
    std::vector<qint64> recs_;          // record number of each row
    QHash<qint64, int> rowOf_;
    int insertFrom_ = -1;               // the row that was current when an insert began
};

} // namespace ui

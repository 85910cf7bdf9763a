// A query result as a data source's cursor. A live query's rows are read by record number from a
// memory-mapped view of its table (showing a row never moves the query); a grouped result's rows are read
// once and kept, since they never change.
//   DataSource1.open(std::make_unique<ui::QueryCursor>(sql::Query(ws.state.db_path, text, params)));
#pragma once

#include "platform/dbf/scan.h"
#include "platform/sql/query.h"
#include "ui/cursor.h"

#include <QHash>
#include <optional>
#include <vector>

namespace ui {

class QueryCursor : public Cursor {
public:
    // The query stays its owner's and must outlive the cursor.
    explicit QueryCursor(sql::Query& query);
    // The cursor keeps the query.
    explicit QueryCursor(sql::Query&& query);

    sql::Query& query() const { return query_; }

    QList<CursorField> fields() const override { return fields_; }
    int rowCount() const override { return int(query_.recordCount()); }
    QVariant value(int row, int field) const override;
    QVariant currentValue(int field) const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    bool canModify() const override { return query_.isLive(); }
    EditState state() const override;
    void edit() override;
    void insert() override;
    void setValue(int field, const QVariant& value) override;
    void post() override;
    void cancel() override;
    void remove() override;
    void reload() override;

private:
    void describe();
    void collectRecords();
    void step(int row) const;   // moves the query to `row` one row at a time from the nearest end
    QVariantList readRow(int row) const;

    std::optional<sql::Query> owned_;
    sql::Query& query_;
    QList<CursorField> fields_;
    std::vector<int> tableField_;          // live: column -> field of the table, -1 when it has an alias
    std::vector<qint64> recs_;             // live: record number of each row
    mutable std::optional<dbf::Scan> scan_;
    mutable QHash<int, QVariantList> rows_;   // rows read by moving the query
    int insertFrom_ = -1;
};

} // namespace ui

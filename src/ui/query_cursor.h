// A query result as a data source's cursor. A live query's rows are read by record number from a
// memory-mapped view of its table (showing a row never moves the query); a grouped result's rows are read by
// jumping to them in the query's kept rows and back.
//   DataSource1.open(std::make_unique<ui::QueryCursor>(sql::Query(ws.state.db_path, text, params)));
#pragma once

#include "platform/dbf/scan.h"
#include "platform/sql/query.h"
#include "ui/cursor.h"

#include <optional>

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
    qint64 recordOf(int row) const override { return query_.recNo(row); }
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
    QVariant liveValue(int row, int field) const;
    QVariant keptValue(int row, int field) const;

    std::optional<sql::Query> owned_;
    sql::Query& query_;
    QList<CursorField> fields_;
    mutable std::optional<dbf::Scan> scan_;
    int insertFrom_ = -1;
    bool ordered_ = false; // an order by: a posted row moves to where the order puts it
};

} // namespace ui

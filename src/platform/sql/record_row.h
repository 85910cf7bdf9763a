// A dBase record as a row of the expression language (fields decoded from the raw bytes, only when asked for),
// and a whole table as a query's row source.
#pragma once

#include "platform/dbf/layout.h"
#include "platform/dbf/record_view.h"
#include "platform/dbf/scan.h"
#include "platform/sql/engine.h"
#include "platform/sql/expr.h"

namespace sql {

// The columns of a table: C and M are text, N F I O + numbers, D @ dates, L logicals.
Columns columnsOf(const dbf::Layout& layout);

class RecordRow : public Row {
public:
    explicit RecordRow(const dbf::Layout& layout);
    void setRecord(const dbf::RecordView* record) { record_ = record; }
    // Blank numbers and dates are NULL; text comes without trailing blanks, in code page 1251.
    Value value(int column) const override;

private:
    Value decoded(int column) const;
    std::string_view keep(int column, std::string bytes) const;

    const dbf::Layout& layout_;
    const dbf::RecordView* record_ = nullptr;
    bool cp866_ = false;
    mutable std::vector<std::string> buffers_;   // text that had to be converted (memo, code page 866)
};

// The records of a table, read in chunks; ranges can be scanned on several threads.
class TableSource : public Source {
public:
    explicit TableSource(const dbf::Scan& scan) : scan_(scan), columns_(columnsOf(scan.layout())) {}
    const Columns& columns() const override { return columns_; }
    qint64 recordCount() const override { return scan_.recordCount(); }
    // Memo reads share the memo file's state, so a table with memo fields is read on one thread.
    bool concurrent() const override { return !scan_.layout().hasMemo(); }
    void scan(qint64 first, qint64 last, const std::function<void(const Row&, qint64)>& visit) const override;

private:
    const dbf::Scan& scan_;
    Columns columns_;
};

} // namespace sql

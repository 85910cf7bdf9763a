// A dBase record as a row of the expression language: fields decoded from the raw bytes, only when asked for.
#pragma once

#include "platform/dbf/layout.h"
#include "platform/dbf/record_view.h"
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

} // namespace sql

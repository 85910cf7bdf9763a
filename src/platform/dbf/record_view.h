// One record seen as its raw bytes, with cheap decoding of single fields (filters and scans use it).
#pragma once

#include "platform/dbf/layout.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

namespace dbf {

class Memo;

class RecordView {
public:
    RecordView() = default;
    RecordView(const Layout* layout, const char* data, qint64 recNo, const QString* file = nullptr,
               const Memo* memo = nullptr)
        : layout_(layout), data_(data), recNo_(recNo), file_(file), memo_(memo) {}

    const Layout& layout() const { return *layout_; }
    qint64 recNo() const { return recNo_; }
    bool deleted() const { return data_[0] == '*'; }
    std::string_view bytes() const { return {data_, size_t(layout_->recordSize())}; }

    // The field's bytes as stored.
    std::string_view raw(int field) const
    {
        const FieldInfo& f = layout_->field(field);
        return {data_ + f.offset, size_t(f.width)};
    }
    // Text fields: the stored bytes with trailing blanks (and NULs) cut, still in the table's code page.
    std::string_view trimmed(int field) const;

    bool isBlank(int field) const;
    // Decoded values; nullopt when the field is blank. Malformed contents throw Error naming file, record, field.
    QString string(int field) const;                 // any type, as Table's asString
    std::optional<double> number(int field) const;   // N F I O + (and a number-looking C)
    // As number(), but a text that reads as no number gives nothing instead of an error (rates kept as text).
    std::optional<double> numberIfAny(int field) const;
    std::optional<QDate> date(int field) const;      // D @
    std::optional<bool> logical(int field) const;    // L

    [[noreturn]] void fail(int field, const QString& fault) const;

private:
    QDateTime timestamp(int field) const;   // '@' fields that are not blank
    QByteArray memoText(int field) const;   // 'M' fields that are not blank

    const Layout* layout_ = nullptr;
    const char* data_ = nullptr;
    qint64 recNo_ = 0;
    const QString* file_ = nullptr;
    const Memo* memo_ = nullptr;
};

} // namespace dbf

// Field decoding straight from record bytes (the common types here without building a QString, the rare ones
// through the table engine's own decoding), and the scan of a whole table for queries.
#include "platform/sql/record_row.h"

#include "platform/dbf/values.h"
#include "platform/text/codepage.h"

#include <charconv>

namespace sql {
namespace {

// Turns the raw bytes of a record into typed values, and feeds a table scan to the query engine as
// rows. TableSource::scan points one RecordRow at each record in turn; a column is decoded when
// value() asks for it, and whatever value() does not settle itself goes on to decoded(). Converted
// text lives in buffers owned by the row, so such a value holds until the same column is read
// again.
Type typeOf(char dbfType)
{
    switch (dbfType) {
    case 'N': case 'F': case 'I': case 'O': case '+': return Type::Number;
    case 'D': case '@': return Type::Date;
    case 'L': return Type::Bool;
    default: return Type::Text;
    }
}

} // namespace

Columns columnsOf(const dbf::Layout& layout)
{
    Columns out;
    for (const dbf::FieldInfo& f : layout.fields())
        out.push_back({f.name, typeOf(f.type), f.width, f.decimals});
    return out;
}

RecordRow::RecordRow(const dbf::Layout& layout)
    : layout_(layout)
    , cp866_(layout.codePage() == text::CodePage::Cp866)
{
}

Value RecordRow::value(int column) const
{
    const char type = layout_.field(column).type;
    const std::string_view raw = record_->raw(column);
    switch (type) {
    case 'C':
        // No conversion is needed here, so the value is a view into the record's own bytes and
        // lasts no longer than they do.
        if (!cp866_)
            return Value::str(trimRight(raw));
        return Value::str(keep(column, text::encode(text::decode(trimRight(raw), text::CodePage::Cp866)).toStdString()));
    case 'N':
    case 'F': {
        const std::string_view s = trimBoth(raw);
        if (s.empty())
            return Value::null();
        double d = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // The number must fill the whole trimmed field: "12.50" gives 12.5, while "12,5" stops at
        // the comma and is left to decoded().
        if (ec == std::errc() && end == s.data() + s.size())
            return Value::num(d);
        break;
    }
    case 'D': {
        QDate d;
        const dbf::detail::Parsed p = dbf::detail::parseDate(raw, &d);
        if (p == dbf::detail::Parsed::Blank)
            return Value::null();
        if (p == dbf::detail::Parsed::Ok)
            return Value::date(d.toJulianDay());
        break;
    }
    default:
        break;
    }
    return decoded(column);
}

// Through the engine: other types, and malformed contents (which it reports naming file, record and field).
Value RecordRow::decoded(int column) const
{
    switch (typeOf(layout_.field(column).type)) {
    case Type::Number: {
        const auto n = record_->number(column);
        return n ? Value::num(*n) : Value::null();
    }
    case Type::Date: {
        const auto d = record_->date(column);
        return d && d->isValid() ? Value::date(d->toJulianDay()) : Value::null();
    }
    case Type::Bool: {
        const auto b = record_->logical(column);
        return b ? Value::boolean(*b) : Value::null();
    }
    default: return Value::str(keep(column, text::encode(record_->string(column)).toStdString()));
    }
}

std::string_view RecordRow::keep(int column, std::string bytes) const
{
    // One buffer per field, so two converted columns can meet in one expression without
    // overwriting each other. They are sized on first use.
    if (buffers_.empty())
        buffers_.resize(size_t(layout_.fieldCount()));
    return buffers_[size_t(column)] = std::move(bytes);
}

void TableSource::scan(qint64 first, qint64 last, const std::function<void(const Row&, qint64)>& visit) const
{
    // The row is local to the call, so scans of different ranges share no buffers. It is reused
    // for each record: visit must copy what it keeps.
    RecordRow row(scan_.layout());
    scan_.forEachIn(first, last, [&](const dbf::RecordView& r) {
        row.setRecord(&r);
        visit(row, r.recNo());
    });
}

} // namespace sql

// Field decoding straight from record bytes (the common types here without building a QString, the rare ones
// through the table engine's own decoding), and the scan of a whole table for queries.
#include "platform/sql/record_row.h"

#include "platform/dbf/values.h"
#include "platform/text/codepage.h"

#include <charconv>
#include <sys/mman.h>
#include <thread>

namespace sql {
namespace {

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
    if (buffers_.empty())
        buffers_.resize(size_t(layout_.fieldCount()));
    return buffers_[size_t(column)] = std::move(bytes);
}

namespace {

constexpr int kPopulateRead = 22;   // MADV_POPULATE_READ (Linux 5.14); older kernels refuse it harmlessly
constexpr int kLine = 64;
constexpr qint64 kAhead = 12;       // records
constexpr qint64 kChunk = 1 << 20;  // bytes mapped in one call
constexpr qint64 kReleaseAside = qint64(32) << 20;

} // namespace

void release(dbf::Scan&& scan)
{
    if (scan.recordCount() * scan.layout().recordSize() < kReleaseAside)
        return;
    std::thread([s = std::move(scan)] {}).detach();
}

void TableSource::willRead(const std::vector<int>& columns)
{
    lines_ = {0};
    for (int c : columns) {
        const dbf::FieldInfo& f = scan_.layout().field(c);
        for (int at = f.offset; at < f.offset + f.width; at += kLine)
            lines_.push_back(at);
        lines_.push_back(f.offset + f.width - 1);
    }
}

void TableSource::scan(qint64 first, qint64 last, const std::function<void(const Row&, qint64)>& visit) const
{
    RecordRow row(scan_.layout());
    const qint64 size = scan_.layout().recordSize();
    qint64 populatedTo = 0;
    for (qint64 i = first; i <= last; ++i) {
        const qint64 ahead = i + kAhead;
        if (ahead <= last) {
            if (ahead >= populatedTo)
                populatedTo = populate(ahead, std::min(last, ahead + kChunk / size));
            const char* p = scan_.record(ahead).bytes().data();
            for (int at : lines_)
                __builtin_prefetch(p + at);
        }
        const dbf::RecordView r = scan_.record(i);
        if (r.deleted())
            continue;
        row.setRecord(&r);
        visit(row, i);
    }
}

// Maps records first..last into the page tables in one call: a prefetch into an unmapped page does nothing.
qint64 TableSource::populate(qint64 first, qint64 last) const
{
    const auto from = quintptr(scan_.record(first).bytes().data());
    const auto to = quintptr(scan_.record(last).bytes().data()) + quintptr(scan_.layout().recordSize());
    const quintptr page = from & ~quintptr(4095);
    ::madvise(reinterpret_cast<void*>(page), size_t(to - page), kPopulateRead);
    return last + 1;
}

} // namespace sql

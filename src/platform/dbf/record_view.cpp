// Decoding of single fields straight from a record's bytes.
#include "platform/dbf/record_view.h"

#include "platform/dbf/error.h"
#include "platform/dbf/memo.h"
#include "platform/dbf/values.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

namespace dbf {

using detail::Parsed;

namespace {
// The length is given because a view built from the literal alone would end at its NUL.
constexpr std::string_view blankText(" \0", 2);

// Turns a malformed reference into an error naming the record and field; block 0, meaning no memo,
// passes through as a valid answer.
uint32_t memoBlock(const RecordView& r, int field)
{
    const std::optional<uint32_t> b = Memo::blockOf(r.raw(field));
    if (!b)
        r.fail(field, QStringLiteral("Неверная ссылка на примечание"));
    return *b;
}
} // namespace

void RecordView::fail(int field, const QString& fault) const
{
    // A negative field index reports a fault of the whole record, with no field name.
    throw Error(fault, file_ ? *file_ : QString(), recNo_, field >= 0 ? layout_->field(field).name : QString());
}

QByteArray RecordView::memoText(int field) const
{
    if (!memo_)
        fail(field, QStringLiteral("Нет файла примечаний"));
    const uint32_t block = memoBlock(*this, field);
    memo_->requireOpen();   // a .dbt missing or unreadable as a whole is named as opening the table names it
    try {
        return memo_->read(block);
    } catch (const Error& e) {
        fail(field, e.fault());   // a damaged memo refuses its record
    }
}

// Only trailing spaces and NULs go; leading blanks stay, so "  AB  " gives "  AB". The result is a
// view into the record's bytes, not a copy, and must not outlive them.
std::string_view RecordView::trimmed(int field) const
{
    std::string_view s = raw(field);
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return s.substr(0, n);
}

bool RecordView::isBlank(int field) const
{
    const std::string_view s = raw(field);
    switch (layout_->field(field).type) {
    case 'D':
    case 'M':
        // Zeros count as blank too, so a date of "00000000" or a memo reference of ten zeros is an
        // empty field.
        return detail::allOf(s, std::string_view(" 0\0", 3));
    case 'L':
        // The first byte alone decides, and a question mark means not set.
        return s[0] == ' ' || s[0] == '?' || s[0] == '\0';
    case 'I':
    case '+':
    case 'O':
    case '@':
        // These types are binary, so a space is an ordinary byte value and only a field of all
        // zero bytes is blank.
        return detail::allOf(s, std::string_view("\0", 1));
    default:
        return detail::allOf(s, blankText);
    }
}

QDateTime RecordView::timestamp(int field) const
{
    // Makes no blank test of its own: date() and string() ask isBlank() first.
    const std::optional<QDateTime> t = detail::getTimestamp(data_ + layout_->field(field).offset);
    if (!t)
        fail(field, QStringLiteral("Неверная отметка времени"));
    return *t;
}

// Binary types are decoded from their bytes, with the byte form chosen by level7(); types with no
// numeric meaning are refused. Everything else, character fields included, is parsed as text,
// where blank gives nullopt and unparsable text throws.
std::optional<double> RecordView::number(int field) const
{
    const FieldInfo& f = layout_->field(field);
    const char* p = data_ + f.offset;
    switch (f.type) {
    case 'I':
    case '+':
        return isBlank(field) ? std::nullopt : std::optional<double>(detail::getLong(p, layout_->level7()));
    case 'O':
        return isBlank(field) ? std::nullopt : std::optional<double>(detail::getDouble(p, layout_->level7()));
    case 'L':
    case 'D':
    case '@':
    case 'M':
        fail(field, QStringLiteral("Поле не числовое"));
    default:
        break;
    }
    double v = 0;
    switch (detail::parseNumber(raw(field), &v)) {
    case Parsed::Blank:
        return std::nullopt;
    case Parsed::Ok:
        return v;
    case Parsed::Bad:
        break;
    }
    fail(field, QStringLiteral("В поле не число: '%1'").arg(text::printable(text::decode(trimmed(field), layout_->codePage()))));
}

std::optional<double> RecordView::numberIfAny(int field) const
{
    // Leniency is for character fields only: text that is no number gives nullopt there, while a
    // damaged numeric field still throws through number().
    if (layout_->field(field).type != 'C')
        return number(field);
    double v = 0;
    return detail::parseNumber(raw(field), &v) == Parsed::Ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QDate> RecordView::date(int field) const
{
    const FieldInfo& f = layout_->field(field);
    // The time of day is dropped.
    if (f.type == '@')
        return isBlank(field) ? std::nullopt : std::optional<QDate>(timestamp(field).date());
    if (f.type != 'D' && f.type != 'C')
        fail(field, QStringLiteral("Поле не дата"));
    QDate d;
    // A character field may be wider than the date in it, so its trailing padding is cut before
    // parsing; a date field is parsed at its full width.
    switch (detail::parseDate(f.type == 'C' ? trimmed(field) : raw(field), &d)) {
    case Parsed::Blank:
        return std::nullopt;
    case Parsed::Ok:
        return d;
    case Parsed::Bad:
        break;
    }
    fail(field, QStringLiteral("В поле не дата: '%1'").arg(text::printable(text::decode(trimmed(field), layout_->codePage()))));
}

std::optional<bool> RecordView::logical(int field) const
{
    // Settles space, question mark and NUL, so a byte that matches neither list below is damage,
    // such as 'X', and throws.
    if (isBlank(field))
        return std::nullopt;
    static constexpr std::string_view yes = "TtYy", no = "FfNn";
    const char c = raw(field)[0];
    if (yes.find(c) != std::string_view::npos)
        return true;
    if (no.find(c) != std::string_view::npos)
        return false;
    fail(field, QStringLiteral("В логическом поле не T/F"));
}

QString RecordView::string(int field) const
{
    const FieldInfo& f = layout_->field(field);
    if (f.type == 'C')
        return text::decode(trimmed(field), layout_->codePage());
    // Blank is settled before the switch because date(), logical() and number() answer it with
    // nullopt, and their results are dereferenced below.
    if (isBlank(field))
        return {};
    switch (f.type) {
    case 'D':
        return text::formatDate(*date(field));
    case '@':
        return text::formatDateTime(timestamp(field), u"dd.mm.yyyy hh:nn:ss");
    case 'L':
        return *logical(field) ? QStringLiteral("T") : QStringLiteral("F");
    case 'M':
        // Unlike a character field, memo text is decoded whole, trailing blanks included.
        return text::decode(memoText(field), layout_->codePage());
    default:
        return detail::numberText(*number(field));
    }
}

} // namespace dbf

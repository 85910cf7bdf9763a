// Reading and setting one field of the cursor's record, converting between the stored form and values.
#include "platform/dbf/field.h"

#include "platform/dbf/table_impl.h"
#include "platform/dbf/values.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

#include <cmath>

namespace dbf {

using namespace detail;

namespace {
const FieldInfo& info(const Table::Impl& d, int i) { return d.layout.field(i); }

// Types held as binary bytes instead of text: set(bool) sends them through set(double), and
// setBlank() fills them with zero bytes where text forms get spaces.
bool isBinaryNumber(char t) { return t == 'I' || t == '+' || t == 'O'; }

QDate parseUserDate(const QString& s)
{
    // Tried in turn, and the first form that gives a valid date wins. "5.3.2024" fails the first
    // three for want of leading zeros and is read by the last as 5 March 2024.
    static const QString forms[] = {QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyyMMdd"),
                                    QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")};
    for (const QString& f : forms)
        if (QDate d = QDate::fromString(s, f); d.isValid())
            return d;
    return {};
}
} // namespace

namespace {
Table::Impl& impl(Table* t) { return FieldAccess::d(t); }
} // namespace

QString Field::name() const { return info(impl(table_), index_).name; }
char Field::type() const { return info(impl(table_), index_).type; }
int Field::width() const { return info(impl(table_), index_).width; }
int Field::decimals() const { return info(impl(table_), index_).decimals; }

bool Field::isBlank() const
{
    // A memo set during editing waits in memoPending, not in the record buffer, so it is looked up
    // before the record; without this a reader would get the memo as it was before the change.
    const auto it = impl(table_).memoPending.find(index_);
    if (it != impl(table_).memoPending.end())
        return it->second.isEmpty();
    return table_->current().isBlank(index_);
}

QString Field::asString() const
{
    const auto it = impl(table_).memoPending.find(index_);
    // The pending bytes are already in the table's code page, as set() encoded them, so they are
    // decoded the same way back.
    if (it != impl(table_).memoPending.end())
        return text::decode(it->second, impl(table_).layout.codePage());
    return table_->current().string(index_);
}

double Field::asDouble() const
{
    const char t = type();
    if (t == 'C' || t == 'M') {
        const QString s = asString().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = s.toDouble(&ok);
        return ok ? v : 0;
    }
    if (t == 'L')
        return asBool() ? 1 : 0;
    // A date counts as its Julian day number, 2451545 for 1 January 2000. Blank is tested first
    // because a null QDate has no usable day number.
    if (t == 'D' || t == '@')
        return isBlank() ? 0 : double(asDate().toJulianDay());
    return table_->current().number(index_).value_or(0);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 Field::asInt() const { return qint64(std::llround(asDouble())); }

QDate Field::asDate() const
{
    const char t = type();
    if (t == 'C')
        return parseUserDate(asString().trimmed());
    return table_->current().date(index_).value_or(QDate());
}

bool Field::asBool() const
{
    if (type() == 'L')
        return table_->current().logical(index_).value_or(false);
    // Other types go by their text, and only "T", "1" or "true" (the last in any letter case)
    // count as true.
    const QString s = asString().trimmed();
    return s == QLatin1String("T") || s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QVariant Field::value() const
{
    // Tested before the type, since the as... forms below would turn a blank into 0 or false.
    if (isBlank())
        return {};
    switch (type()) {
    case 'C':
    case 'M':
        return asString();
    case 'D':
    case '@':
        return asDate();
    case 'L':
        return asBool();
    case 'I':
    case '+':
        return asInt();
    case 'N':
        // Only N without decimals becomes an integer here; F stays a double whatever its decimals.
        if (decimals() == 0)
            return asInt();
        return asDouble();
    default:
        return asDouble();
    }
}

void Table::Impl::requireEditing(const Field& f) const
{
    if (state == State::Browse)
        fail(QStringLiteral("Таблица не в режиме правки"), rec, layout.field(f.index()).name);
}

namespace {
// Writes `bytes` into the field, blank-padded (text is cut to the width).
void store(Table::Impl& d, int i, QByteArray bytes)
{
    const FieldInfo& f = d.layout.field(i);
    // The width counts encoded bytes, not characters. Without the cut, the copy below would run
    // over the next field of the record.
    if (bytes.size() > f.width)
        bytes.truncate(f.width);
    char* p = d.buf.data() + f.offset;
    std::copy(bytes.begin(), bytes.end(), p);
    std::fill(p + bytes.size(), p + f.width, ' ');
}
} // namespace

void Field::set(const QString& value)
{
    Table::Impl& d = impl(table_);
    d.requireEditing(*this);
    const FieldInfo& f = info(d, index_);
    const QString trimmed = value.trimmed();
    switch (f.type) {
    case 'C':
        store(d, index_, text::encode(value, d.layout.codePage()));
        return;
    case 'M':
        // Memo text is kept whole, not cut to the field's width, and a later set() replaces it.
        d.memoPending[index_] = text::encode(value, d.layout.codePage());
        return;
    case 'D':
    case '@': {
        if (trimmed.isEmpty())
            return setBlank();
        const QDate date = parseUserDate(trimmed);
        if (!date.isValid())
            d.fail(QStringLiteral("Не дата: '%1'").arg(text::printable(value)), d.rec, f.name);
        return set(date);
    }
    case 'L':
        if (trimmed.isEmpty())
            return setBlank();
        // Only the first character decides, so "Yes", "да" and "1" are true, while anything else,
        // such as "нет", is false without an Error.
        return set(QStringLiteral("TtYy1ДдИи").contains(trimmed[0]));
    default: {
        if (trimmed.isEmpty())
            return setBlank();
        double v = 0;
        const QByteArray ascii = trimmed.toLatin1();
        if (parseNumber(std::string_view(ascii.constData(), size_t(ascii.size())), &v) != Parsed::Ok)
            d.fail(QStringLiteral("Не число: '%1'").arg(text::printable(value)), d.rec, f.name);
        return set(v);
    }
    }
}

void Field::set(double value)
{
    Table::Impl& d = impl(table_);
    d.requireEditing(*this);
    const FieldInfo& f = info(d, index_);
    char* p = d.buf.data() + f.offset;
    switch (f.type) {
    case 'C':
    case 'M':
        return set(numberText(value));
    case 'I':
    case '+':
        // Written as a negated range so that NaN, which fails every comparison, is refused too and
        // never reaches llround().
        if (!(value >= -2147483647.0 && value <= 2147483647.0))
            d.fail(QStringLiteral("Число %1 не помещается в поле").arg(numberText(value)), d.rec, f.name);
        return putLong(p, int32_t(std::llround(value)), d.layout.level7());
    case 'O':
        return putDouble(p, value, d.layout.level7());
    case 'N':
    case 'F': {
        // The fit is settled here, before store(), which would silently cut digits off a number
        // too long for the field.
        const std::optional<QByteArray> text = formatNumber(value, f.width, f.decimals);
        if (!text)
            d.fail(QStringLiteral("Число %1 не помещается в поле %2.%3").arg(numberText(value)).arg(f.width).arg(f.decimals),
                   d.rec, f.name);
        return store(d, index_, *text);
    }
    default:
        d.fail(QStringLiteral("Число в поле другого типа"), d.rec, f.name);
    }
}

// Integers up to 2^53 in size pass through double unchanged; the range and width checks are those
// of set(double).
void Field::set(qint64 value)
{
    set(double(value));
}

void Field::set(const QDate& value)
{
    Table::Impl& d = impl(table_);
    d.requireEditing(*this);
    const FieldInfo& f = info(d, index_);
    // Comes before the type is looked at, so a null date blanks a field of any type, even one that
    // refuses a real date.
    if (!value.isValid())
        return setBlank();
    switch (f.type) {
    case 'D':
        return store(d, index_, formatDate(value));
    case '@':
        return putTimestamp(d.buf.data() + f.offset, QDateTime(value, QTime(0, 0)));
    case 'C':
    case 'M':
        return set(text::formatDate(value));
    default:
        d.fail(QStringLiteral("Дата в поле другого типа"), d.rec, f.name);
    }
}

void Field::set(bool value)
{
    Table::Impl& d = impl(table_);
    d.requireEditing(*this);
    const FieldInfo& f = info(d, index_);
    if (f.type == 'L' || f.type == 'C')
        return store(d, index_, value ? "T" : "F");
    // The double literals pick set(double); passing the bool itself would call this method again
    // without end.
    if (f.type == 'N' || f.type == 'F' || isBinaryNumber(f.type))
        return set(value ? 1.0 : 0.0);
    d.fail(QStringLiteral("Логическое значение в поле другого типа"), d.rec, f.name);
}

void Field::set(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return setBlank();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return set(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return set(value.toLongLong());
    case QMetaType::QDate:
        return set(value.toDate());
    case QMetaType::QDateTime:
        // Only the date is kept; the time of day is dropped, even for an '@' field.
        return set(value.toDateTime().date());
    case QMetaType::Bool:
        return set(value.toBool());
    // Strings and all remaining types go in as text, which set(QString) parses by the field's own
    // type.
    default:
        return set(value.toString());
    }
}

void Field::setBlank()
{
    Table::Impl& d = impl(table_);
    d.requireEditing(*this);
    const FieldInfo& f = info(d, index_);
    if (f.type == 'M') {
        // An empty entry is stored, not erased: isBlank() and asString() then see an empty memo,
        // while with no entry they would fall back to the record's old one.
        d.memoPending[index_] = QByteArray();
        return;
    }
    char* p = d.buf.data() + f.offset;
    std::fill(p, p + f.width, isBinaryNumber(f.type) || f.type == '@' ? '\0' : ' ');
}

} // namespace dbf

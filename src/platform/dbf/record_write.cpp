// Writing text values into raw records, with the conversions of Field::set.
#include "platform/dbf/record_write.h"

#include "platform/dbf/error.h"
#include "platform/dbf/values.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

#include <algorithm>

namespace dbf {

namespace {

// Overwrites all of the width, so nothing of an earlier value stays behind: 3 bytes into a width
// of 5 get two blanks after them, 7 bytes lose their last two.
void storeBytes(char* at, int width, const QByteArray& bytes)
{
    const int n = std::min(int(bytes.size()), width);
    std::copy_n(bytes.constData(), n, at);
    std::fill(at + n, at + width, ' ');
}

// Types blanked with zero bytes; the others are blanked with spaces.
bool binaryBlank(char type)
{
    return type == 'I' || type == '+' || type == 'O' || type == '@';
}

} // namespace

void writeField(const Layout& layout, char* record, int field, const QString& value, const QString& file)
{
    const FieldInfo& f = layout.field(field);
    char* at = record + f.offset;
    const QString trimmed = value.trimmed();
    // Handled before the empty check and from the untrimmed value, so leading blanks of a text are
    // kept.
    if (f.type == 'C')
        return storeBytes(at, f.width, text::encode(value, layout.codePage()));
    // Comes before the switch, so types that refuse text can still be blanked.
    if (trimmed.isEmpty())
        return std::fill(at, at + f.width, binaryBlank(f.type) ? '\0' : ' ');
    // Throws before anything is stored, so a refused value leaves the record as it was.
    const auto fail = [&](const QString& fault) { throw Error(fault, file, 0, f.name); };
    switch (f.type) {
    case 'N':
    case 'F': {
        double v = 0;
        const QByteArray ascii = trimmed.toLatin1();
        if (detail::parseNumber(std::string_view(ascii.constData(), size_t(ascii.size())), &v) != detail::Parsed::Ok)
            fail(QStringLiteral("Не число: '%1'").arg(value));
        // The fit is settled here because storeBytes would cut silently: 12345 in a width of 4
        // would become 1234.
        const std::optional<QByteArray> number = detail::formatNumber(v, f.width, f.decimals);
        if (!number)
            fail(QStringLiteral("Число %1 не помещается в поле %2.%3").arg(trimmed).arg(f.width).arg(f.decimals));
        return storeBytes(at, f.width, *number);
    }
    case 'D': {
        const QDate date = text::parseDate(trimmed);
        if (!date.isValid())
            fail(QStringLiteral("Не дата: '%1'").arg(value));
        return storeBytes(at, f.width, detail::formatDate(date));
    }
    default:
        fail(QStringLiteral("Текст в поле типа %1").arg(QChar::fromLatin1(f.type)));
    }
}

} // namespace dbf

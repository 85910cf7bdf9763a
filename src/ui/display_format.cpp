// Display and input forms of field values.
#include "platform/text/codepage.h"
#include "ui/display_format.h"

#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <QDate>
#include <stdexcept>

namespace ui {

QString displayText(const QVariant& value, const QString& pattern)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
        return text::formatNumber(value.toDouble(), pattern);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return pattern.isEmpty() ? value.toString() : text::formatNumber(double(value.toLongLong()), pattern);
    case QMetaType::QDate:
        return pattern.isEmpty() ? text::formatDate(value.toDate()) : text::formatDate(value.toDate(), pattern);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QVariant parseInput(const QString& input, const CursorField& field)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (field.type) {
    case 'N': case 'F': case 'I': case 'O': case '+':
        if (const std::optional<double> v = text::parseNumber(trimmed))
            return *v;
        throw std::runtime_error(QStringLiteral("'%1' не является числом").arg(text::printable(trimmed)).toStdString());
    case 'D': case '@':
        if (const QDate d = text::parseDate(trimmed); d.isValid())
            return d;
        throw std::runtime_error(QStringLiteral("'%1' не является датой").arg(text::printable(trimmed)).toStdString());
    case 'L':
        return QStringLiteral("TtYyДд").contains(trimmed.front());
    default:
        return input;
    }
}

} // namespace ui

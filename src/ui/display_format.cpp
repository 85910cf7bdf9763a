// Display and input forms of field values.
#include "ui/display_format.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace ui {

namespace {

const QChar kGroupSeparator(0x00A0);

struct NumberPattern {
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool point = false;
};

NumberPattern parsePattern(QStringView pattern)
{
    NumberPattern p;
    for (QChar ch : pattern) {
        if (ch == u'.') {
            p.point = true;
        } else if (ch == u',' && !p.point) {
            p.grouping = true;
        } else if (ch == u'0') {
            p.point ? (++p.minDecimals, ++p.maxDecimals) : ++p.minIntDigits;
        } else if (ch == u'#' && p.point) {
            ++p.maxDecimals;
        }
    }
    return p;
}

// The decimal digits of |value| rounded half away from zero to `decimals` places, split at the point.
// Rounding works on the shortest decimal form (15 significant digits), so 1.005 rounds up as written.
std::pair<QString, QString> roundedDigits(double value, int decimals)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    if (ec != std::errc() || text.contains(u'e'))
        text = QString::number(std::fabs(value), 'f', decimals + 2);
    QString intPart = text.section(u'.', 0, 0);
    QString fraction = text.section(u'.', 1);
    const bool roundUp = fraction.size() > decimals && fraction[decimals] >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    QString digits = intPart + fraction;
    for (int i = digits.size() - 1; roundUp && i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
        if (i == 0)
            digits.prepend(u'1');
    }
    return {digits.left(digits.size() - decimals), digits.right(decimals)};
}

QString general(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return QString::number(value);
    return QString::fromLatin1(buffer, int(end - buffer)).replace(u'.', u',');
}

QString qtDatePattern(QString pattern)
{
    // Delphi-style month "mm" is Qt's "MM" (no times appear in date columns).
    return pattern.replace(QStringLiteral("mm"), QStringLiteral("MM"));
}

} // namespace

QString formatNumber(double value, QStringView pattern)
{
    const NumberPattern p = parsePattern(pattern);
    auto [intPart, fraction] = roundedDigits(value, p.maxDecimals);
    while (fraction.size() > p.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart == u"0" && p.minIntDigits == 0)
        intPart.clear();
    intPart = intPart.rightJustified(p.minIntDigits, u'0');
    if (p.grouping)
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, kGroupSeparator);
    const bool zero = (intPart.isEmpty() || intPart.count(u'0') + intPart.count(kGroupSeparator) == intPart.size())
                      && fraction.count(u'0') == fraction.size();
    QString result = intPart;
    if (!fraction.isEmpty())
        result += u',' + fraction;
    return value < 0 && !zero ? u'-' + result : result;
}

QString displayText(const QVariant& value, const QString& pattern)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
        return pattern.isEmpty() ? general(value.toDouble()) : formatNumber(value.toDouble(), pattern);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return pattern.isEmpty() ? value.toString() : formatNumber(double(value.toLongLong()), pattern);
    case QMetaType::QDate:
        return value.toDate().toString(qtDatePattern(pattern.isEmpty() ? QStringLiteral("dd.mm.yyyy") : pattern));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QVariant parseInput(const QString& text, const CursorField& field)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (field.type) {
    case 'N': case 'F': case 'I': case 'O': case '+': {
        QString number = trimmed;
        number.remove(kGroupSeparator).remove(u' ').replace(u',', u'.');
        bool ok = false;
        const double v = number.toDouble(&ok);
        if (!ok)
            throw std::runtime_error(QStringLiteral("'%1' не является числом").arg(trimmed).toStdString());
        return v;
    }
    case 'D': case '@': {
        const QDate d = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            throw std::runtime_error(QStringLiteral("'%1' не является датой").arg(trimmed).toStdString());
        return d;
    }
    case 'L':
        return QStringLiteral("TtYyДд").contains(trimmed.front());
    default:
        return text;
    }
}

} // namespace ui

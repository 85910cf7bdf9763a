// Display and input forms of field values.
#include "platform/text/codepage.h"
#include "ui/display_format.h"

#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "ui/data_source.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace ui {

// The variant's own type picks the form, not the field's: an invalid variant gives empty text, and
// the types not listed are shown by their plain toString().
QString displayText(const QVariant& value, const QString& pattern)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
        return text::formatNumber(value.toDouble(), pattern);
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Without a pattern the digits come straight from the integer. With one the value passes
        // through a double, which holds whole numbers exactly only up to 2^53.
        return pattern.isEmpty() ? value.toString() : text::formatNumber(double(value.toLongLong()), pattern);
    case QMetaType::QDate:
        return pattern.isEmpty() ? text::formatDate(value.toDate()) : text::formatDate(value.toDate(), pattern);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// The blank check comes before the field type is looked at, so text of spaces alone gives an
// invalid variant for every type, logical and character fields included.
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
        // Only the first character counts and nothing is refused: "Да", "yes" and "True" give
        // true, any other text gives false. The blank check above guarantees that front() has a
        // character to return.
        return QStringLiteral("TtYyДд").contains(trimmed.front());
    default:
        // Character fields get the text untrimmed, so spaces typed at its start or end reach the
        // value.
        return input;
    }
}

namespace {

// One position of an edit mask: a literal, or a character of a kind ('d' a digit, '#' a digit or sign, 'l' a
// letter, 'a' a letter or digit, 'c' any), required or not.
struct MaskPosition {
    // Null in a parsed position that takes a character. In the kKinds table it holds the mask
    // letter being looked up instead.
    QChar literal;
    // Zero marks a literal; the code below tests it as a flag.
    char kind = 0;
    bool required = false;
};

struct Mask {
    QString pattern;
    QList<MaskPosition> positions;
    qsizetype fillable = 0; // positions that are not literals
    bool storesLiterals = true;
    QChar blank = u'_';
};

// "0000-00-0;0;?" gives nine positions, seven of them fillable, literals not stored and '?' as the
// blank. The text is split before backslashes are read, so a semicolon ends a part even after a
// backslash.
Mask parseMask(const QString& text)
{
    static constexpr MaskPosition kKinds[] = {{u'0', 'd', true},  {u'9', 'd', false}, {u'#', '#', false},
                                              {u'L', 'l', true},  {u'l', 'l', false}, {u'A', 'a', true},
                                              {u'a', 'a', false}, {u'C', 'c', true},  {u'c', 'c', false}};
    Mask m;
    const QStringList parts = text.split(u';');
    m.pattern = parts[0];
    if (parts.size() > 1)
        m.storesLiterals = parts[1].trimmed() != u"0";
    if (parts.size() > 2 && !parts[2].isEmpty())
        m.blank = parts[2].front();
    for (qsizetype i = 0; i < m.pattern.size(); ++i) {
        const QChar c = m.pattern[i];
        // The increment steps over the escaped character, so "\0" is a literal 0 and not a digit
        // position. A backslash ending the pattern has nothing to escape and becomes a literal
        // itself.
        if (c == u'\\' && i + 1 < m.pattern.size()) {
            m.positions.append({m.pattern[++i]});
            continue;
        }
        const auto* kind =
            std::find_if(std::begin(kKinds), std::end(kKinds), [c](const MaskPosition& k) { return k.literal == c; });
        if (kind == std::end(kKinds)) {
            m.positions.append({c});
        } else {
            m.positions.append({QChar(), kind->kind, kind->required});
            ++m.fillable;
        }
    }
    return m;
}

bool fits(char kind, QChar c)
{
    switch (kind) {
    case 'd':
        return c.isDigit();
    case '#':
        return c.isDigit() || c == u'+' || c == u'-';
    case 'l':
        return c.isLetter();
    case 'a':
        return c.isLetterOrNumber();
    default:
        return true;
    }
}

// Spaces at the start stay, because in masked text they hold the place of positions left empty.
QString trimmedRight(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].isSpace())
        --end;
    return s.left(end);
}

// The character typed for each non-literal position (null where nothing was typed) when the literals stand where
// the mask has them.
std::optional<QList<QChar>> typedAtPositions(const Mask& m, const QString& typed)
{
    if (typed.size() > m.positions.size())
        return std::nullopt;
    QList<QChar> values;
    for (qsizetype i = 0; i < m.positions.size(); ++i) {
        const MaskPosition& p = m.positions[i];
        // Text shorter than the mask reads as blanks to its end, and literals past that end are
        // not checked.
        const QChar c = i < typed.size() ? typed[i] : QChar(u' ');
        if (p.kind)
            values.append(c == u' ' || c == m.blank ? QChar() : c);
        else if (i < typed.size() && c != p.literal)
            return std::nullopt;
    }
    return values;
}

// The same, read at the mask's positions (blanks at the start count), else taken in order from what was typed
// without its literals.
std::optional<QList<QChar>> typedCharacters(const Mask& m, const QString& typed)
{
    // The right-trimmed form goes first so that leading blanks keep their positions; the fully
    // trimmed one then accepts text with stray spaces before it.
    for (const QString& form : {trimmedRight(typed), typed.trimmed()})
        if (std::optional<QList<QChar>> values = typedAtPositions(m, form))
            return values;
    QList<QChar> values;
    for (const QChar c : typed)
        if (c != u' ' && c != m.blank)
            values.append(c);
    // Literals are not skipped here. Under "0000-00-0", "1234567" fills the seven positions, while
    // the misplaced dash in "1234-567" counts as an eighth character and the text is refused.
    if (values.size() > m.fillable)
        return std::nullopt;
    values.resize(m.fillable);
    return values;
}

} // namespace

// With literals not stored, "1234567" under "0000-00-0" is shown as "1234-56-7". When literals are
// stored the value already contains them and is returned without its trailing spaces.
QString maskedText(const QString& mask, const QString& stored)
{
    const QString value = trimmedRight(stored);
    const Mask m = parseMask(mask);
    if (value.isEmpty() || m.storesLiterals)
        return value;
    QString shown;
    qsizetype next = 0;
    for (const MaskPosition& p : m.positions) {
        if (!p.kind)
            shown += p.literal;
        else if (next < value.size() && fits(p.kind, value[next]))
            shown += value[next++];
        else if (next < value.size() || p.required)
            return value;
    }
    // Characters left over mean the value is longer than the mask, so it is shown unformatted.
    return next == value.size() ? trimmedRight(shown) : value;
}

// Typed "1234-56-7" is stored as "1234567" when the mask drops literals and unchanged when it
// keeps them.
QString unmaskedText(const QString& mask, const QString& typed)
{
    const Mask m = parseMask(mask);
    const std::optional<QList<QChar>> values = typedCharacters(m, typed);
    // Tested before the required positions are, so an edit holding only literals and blanks clears
    // the field instead of being refused.
    if (values && std::all_of(values->begin(), values->end(), [](QChar c) { return c.isNull(); }))
        return {};
    bool valid = values.has_value();
    QString stored;
    qsizetype next = 0;
    for (qsizetype i = 0; valid && i < m.positions.size(); ++i) {
        const MaskPosition& p = m.positions[i];
        const QChar c = p.kind ? (*values)[next++] : p.literal;
        if (p.kind)
            valid = c.isNull() ? !p.required : fits(p.kind, c);
        // An empty optional position becomes a space when literals are stored, keeping later
        // characters in their places, and vanishes otherwise: " 1-23" under "99-99" gives " 1-23"
        // or "123".
        if (p.kind || m.storesLiterals)
            stored += c.isNull() ? (m.storesLiterals ? QStringLiteral(" ") : QString()) : QString(c);
    }
    if (!valid)
        throw std::runtime_error(QStringLiteral("'%1' не соответствует маске %2")
                                     .arg(text::printable(typed.trimmed()), m.pattern)
                                     .toStdString());
    return trimmedRight(stored);
}

QString shownText(const QVariant& value, const FieldFormat& format)
{
    // A mask takes the place of the display pattern: the value is turned into text in its general
    // form first, since separators added by a pattern would not fit the mask's positions.
    return format.mask.isEmpty() ? displayText(value, format.display) : maskedText(format.mask, displayText(value));
}

QString editedText(const QVariant& value, const FieldFormat& format)
{
    return format.mask.isEmpty() ? displayText(value, format.edit) : maskedText(format.mask, displayText(value));
}

QVariant parseFormatted(const QString& text, const CursorField& field, const FieldFormat& format)
{
    // The mask is taken off before the type is considered, so a numeric or date field parses the
    // stored form, not the text with its literals.
    return parseInput(format.mask.isEmpty() ? text : unmaskedText(format.mask, text), field);
}

namespace {

// The formats declared for a source's fields (upper-case name -> format), kept as a property of the source.
using FormatsByField = QHash<QString, FieldFormat>;
constexpr char kFieldFormats[] = "fieldFormats";

} // namespace

void setFieldFormat(DataSource& source, const QString& field, const FieldFormat& format)
{
    // This is a copy, empty when no format was declared yet; the changed hash has to be set back
    // as the property to take effect.
    auto formats = source.property(kFieldFormats).value<FormatsByField>();
    formats.insert(field.toUpper(), format);
    source.setProperty(kFieldFormats, QVariant::fromValue(formats));
}

FieldFormat fieldFormat(const DataSource* source, const QString& field)
{
    return source ? source->property(kFieldFormats).value<FormatsByField>().value(field.toUpper()) : FieldFormat{};
}

} // namespace ui

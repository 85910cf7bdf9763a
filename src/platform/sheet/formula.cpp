// A small scanner over formula text: string literals are skipped, references are found and rewritten.
#include "platform/sheet/formula.h"

#include "platform/sheet/cell_ref.h"
#include "platform/sheet/error.h"

namespace sheet {
namespace {

// Decides where a name begins and ends. Letters of every alphabet count, so an unquoted Cyrillic
// sheet name is read whole by readSheetPrefix. The callers also look at the character before a
// candidate with this test, which keeps them from finding a reference in the middle of a longer
// name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads "$B$12" at pos; on success moves pos past it.
std::optional<RefEnd> readEnd(QStringView f, qsizetype& pos)
{
    qsizetype i = pos;
    RefEnd e;
    if (i < f.size() && f[i] == u'$') {
        e.absoluteColumn = true;
        ++i;
    }
    const qsizetype letters = i;
    // At most four letters are taken. In "ABCDE1" the scan stops before "E", no digit follows, and
    // the text is refused as a reference.
    while (i < f.size() && isAsciiLetter(f[i]) && i - letters < 4)
        ++i;
    e.column = columnNumber(f.mid(letters, i - letters));
    if (e.column == 0)
        return std::nullopt;
    if (i < f.size() && f[i] == u'$') {
        e.absoluteRow = true;
        ++i;
    }
    const qsizetype digits = i;
    while (i < f.size() && isDigit(f[i]))
        ++i;
    // A row number has no leading zero, so "A0" and "A01" are not references. The limit of seven
    // digits also keeps toInt below within the range of int, before the value is compared with
    // kMaxRows.
    if (i == digits || i - digits > 7 || f[digits] == u'0')
        return std::nullopt;
    e.row = f.mid(digits, i - digits).toInt();
    if (e.row > kMaxRows)
        return std::nullopt;
    pos = i;
    return e;
}

QString endText(const RefEnd& e)
{
    return (e.absoluteColumn ? QStringLiteral("$") : QString()) + columnName(e.column)
        + (e.absoluteRow ? QStringLiteral("$") : QString()) + QString::number(e.row);
}

// The sheet is written from the prefix text, not from r.sheet, so the quoting of the original
// formula survives. A rewrite callback that changes `sheet` therefore has no effect on the result.
QString refText(const FormulaRef& r, const QString& sheetPrefix)
{
    QString t = sheetPrefix + endText(r.first);
    if (r.isRange)
        t += u':' + endText(r.last);
    return t;
}

// Reads a sheet prefix ('Name'! or Name!) at pos; returns the sheet name and moves pos past "!".
std::optional<QString> readSheetPrefix(QStringView f, qsizetype& pos)
{
    qsizetype i = pos;
    QString name;
    if (i < f.size() && f[i] == u'\'') {
        ++i;
        while (i < f.size()) {
            if (f[i] == u'\'') {
                // A doubled apostrophe stands for one inside the name: 'It''s'! gives It's. Only a
                // single one closes the name.
                if (i + 1 < f.size() && f[i + 1] == u'\'') {
                    name += u'\'';
                    i += 2;
                    continue;
                }
                break;
            }
            name += f[i++];
        }
        if (i >= f.size())
            return std::nullopt;
        ++i;
    } else {
        while (i < f.size() && isNameChar(f[i]))
            name += f[i++];
    }
    // pos moves only when a non-empty name is directly followed by "!". On failure it stays where
    // it was, and the callers rely on that to try the same text as something else.
    if (name.isEmpty() || i >= f.size() || f[i] != u'!')
        return std::nullopt;
    pos = i + 1;
    return name;
}

// Tries a reference at pos; fills ref, its prefix text and moves pos on success.
bool readRef(QStringView f, qsizetype& pos, FormulaRef& ref, QString& prefix)
{
    qsizetype i = pos;
    const auto sheetName = readSheetPrefix(f, i);
    const qsizetype afterPrefix = i;
    const auto first = readEnd(f, i);
    if (!first)
        return false;
    // A single cell has both ends equal, so callbacks can treat `first` and `last` alike without
    // asking isRange first.
    ref = FormulaRef{sheetName.value_or(QString()), *first, *first, false};
    qsizetype j = i;
    if (j < f.size() && f[j] == u':') {
        ++j;
        // The colon is taken only when a second cell follows it. Otherwise i stays before the
        // colon, the first cell counts as a single reference, and the caller copies the colon as
        // plain text.
        if (const auto last = readEnd(f, j)) {
            ref.last = *last;
            ref.isRange = true;
            i = j;
        }
    }
    if (i < f.size() && (isNameChar(f[i]) || f[i] == u'(' || f[i] == u'!'))
        return false;    // a function name such as LOG10( or a longer name
    // The prefix is kept exactly as typed, while ref.sheet holds the name without quotes. When
    // there is no prefix, afterPrefix equals pos and this text is empty.
    prefix = f.mid(pos, afterPrefix - pos).toString();
    pos = i;
    return true;
}

// Copies a string literal or quoted sheet name starting at pos to out; returns the position after it.
qsizetype copyQuoted(QStringView f, qsizetype pos, QString& out)
{
    // Copies the quotes and the doubled quotes inside unchanged: "a""b" is one literal. Without a
    // closing quote the rest of the text is taken. The result is at least pos + 1, so the callers'
    // loops move forward.
    const QChar q = f[pos];
    qsizetype i = pos + 1;
    while (i < f.size()) {
        if (f[i] == q) {
            if (i + 1 < f.size() && f[i + 1] == q) {
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        ++i;
    }
    out += f.mid(pos, i - pos);
    return i;
}

int shiftEnd(int v, int at, int count, bool isLast)
{
    // With at = 5 and count = 2, row 5 becomes 7 and row 4 stays.
    if (count > 0)
        return v >= at ? v + count : v;
    // With at = 5 and count = -3, rows 5 to 7 go, and row 8 becomes 5. For an end inside the gap,
    // the first end lands on 5 and the last end on 4, so a range 6:9 becomes 5:6 and a range 3:6
    // becomes 3:4.
    const int deleted = -count;
    const int lastDeleted = at + deleted - 1;
    if (v > lastDeleted)
        return v - deleted;
    if (v >= at)
        return isLast ? at - 1 : at;    // the range shrinks to what is left
    return v;
}

} // namespace

QString rewriteReferences(QStringView f, const RefRewrite& rewrite)
{
    QString out;
    out.reserve(f.size() + 8);
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == u'"') {
            i = copyQuoted(f, i, out);
            continue;
        }
        // "$" counts here as part of a reference. When a text such as "$ABCDE$5" has been refused
        // at its start, its remainder is not tried again from the character after the "$".
        const bool boundary = i == 0 || !(isNameChar(f[i - 1]) || f[i - 1] == u'$');
        FormulaRef ref;
        QString prefix;
        qsizetype j = i;
        // String literals were taken above, before this test, so "A1" inside a text is never
        // passed to `rewrite`. An apostrophe is tried as a sheet prefix first and copied as a
        // quoted name only when that fails.
        if (boundary && (c == u'\'' || c == u'$' || isNameChar(c)) && readRef(f, j, ref, prefix)) {
            const auto changed = rewrite(ref);
            out += changed ? refText(*changed, prefix) : QStringLiteral("#REF!");
            i = j;
            continue;
        }
        if (c == u'\'') {
            i = copyQuoted(f, i, out);
            continue;
        }
        // Copy a whole name so that its tail is never read as a reference.
        if (isNameChar(c)) {
            // readRef leaves j at i when it fails, so this scan starts at the first character of
            // the name.
            while (j < f.size() && isNameChar(f[j]))
                ++j;
            out += f.mid(i, std::max<qsizetype>(j - i, 1));
            i = std::max(j, i + 1);
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString normalizeFormula(QStringView f)
{
    QString out;
    out.reserve(f.size() + 1);
    qsizetype i = 0;
    // One "=" is taken off and one is put on, so "sum(a1)" and "=sum(a1)" both give "=SUM(A1)",
    // and an empty text gives "=".
    const QStringView body = f.startsWith(u'=') ? f.mid(1) : f;
    out += u'=';
    while (i < body.size()) {
        if (body[i] == u'"' || body[i] == u'\'') {
            i = copyQuoted(body, i, out);
            continue;
        }
        const QChar c = body[i++];
        out += isAsciiLetter(c) ? c.toUpper() : c;
    }
    return out;
}

namespace {

// Reads the number after R or C: "[-3]" (relative), "5" (absolute) or nothing (this row/column).
bool readR1C1Part(QStringView f, qsizetype& i, int base, int& value, bool& absolute)
{
    // Nothing after the letter means the formula's own row or column. With base 7, "[-3]" gives 4
    // as a relative part and "5" gives 5 as an absolute one. On failure i is not moved, but
    // `value` and `absolute` have already been overwritten.
    absolute = false;
    value = base;
    if (i < f.size() && f[i] == u'[') {
        const qsizetype close = f.indexOf(u']', i);
        if (close < 0)
            return false;
        bool ok = false;
        const int delta = f.mid(i + 1, close - i - 1).toInt(&ok);
        if (!ok)
            return false;
        value = base + delta;
        i = close + 1;
        return true;
    }
    const qsizetype start = i;
    while (i < f.size() && isDigit(f[i]))
        ++i;
    if (i > start) {
        value = f.mid(start, i - start).toInt();
        absolute = true;
    }
    return true;
}

} // namespace

QString r1c1ToA1(QStringView f, int row, int column)
{
    QString out;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            i = copyQuoted(f, i, out);
            continue;
        }
        const bool boundary = i == 0 || !isNameChar(f[i - 1]);
        if (boundary && (c == u'R' || c == u'r')) {
            qsizetype j = i + 1;
            RefEnd e;
            // The row part must be followed by C, so ROUND( fails here at its "O" and is copied as
            // a name below.
            if (readR1C1Part(f, j, row, e.row, e.absoluteRow) && j < f.size() && (f[j] == u'C' || f[j] == u'c')) {
                ++j;
                // A name character or a parenthesis after the column part means a longer name or a
                // function, so RCOUNT( is not taken for RC. For a formula in row 7, column 5,
                // RC[-1] gives D7 and RC5 gives $E7.
                if (readR1C1Part(f, j, column, e.column, e.absoluteColumn)
                    && !(j < f.size() && (isNameChar(f[j]) || f[j] == u'('))) {
                    if (!CellRef{e.row, e.column}.isValid())
                        throw Error(QStringLiteral("Ссылка формулы \"%1\" выходит за пределы листа").arg(f.toString()));
                    out += endText(e);
                    i = j;
                    continue;
                }
            }
        }
        if (isNameChar(c)) {
            qsizetype j = i;
            while (j < f.size() && isNameChar(f[j]))
                ++j;
            out += f.mid(i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return normalizeFormula(out);
}

QString translateFormula(QStringView formula, int rowDelta, int columnDelta)
{
    // Moved by 3 rows and 1 column, "=A$1+B2" becomes "=B$1+C5". One end outside the sheet is
    // enough to turn the whole reference into "#REF!".
    return rewriteReferences(formula, [&](const FormulaRef& r) -> std::optional<FormulaRef> {
        FormulaRef moved = r;
        for (RefEnd* e : {&moved.first, &moved.last}) {
            if (!e->absoluteRow)
                e->row += rowDelta;
            if (!e->absoluteColumn)
                e->column += columnDelta;
            if (!CellRef{e->row, e->column}.isValid())
                return std::nullopt;
        }
        return moved;
    });
}

QString shiftRows(QStringView formula, const QString& sheetName, bool onSameSheet, int at, int count)
{
    return rewriteReferences(formula, [&](const FormulaRef& r) -> std::optional<FormulaRef> {
        // A reference without a sheet name belongs to the sheet the formula is on, and one with a
        // name is matched in any letter case. References to other sheets go back unchanged.
        const bool ours = r.sheet.isEmpty() ? onSameSheet : r.sheet.compare(sheetName, Qt::CaseInsensitive) == 0;
        if (!ours)
            return r;
        FormulaRef moved = r;
        // The "$" marks play no part here: $A$5 shifts like A5, because the cell itself has moved.
        moved.first.row = shiftEnd(r.first.row, at, count, false);
        moved.last.row = shiftEnd(r.last.row, at, count, true);
        // The ends cross exactly when a range lies wholly inside the deleted rows: with rows 5 to
        // 7 deleted, 5:7 becomes first 5 and last 4.
        if (moved.last.row < moved.first.row)
            return std::nullopt;
        if (!r.isRange && count < 0 && r.first.row >= at && r.first.row < at - count)
            return std::nullopt;
        return moved;
    });
}

QString renameSheet(QStringView f, const QString& oldName, const QString& newName)
{
    // The new name is written in quotes even where the old one had none, so blanks in it cannot
    // break the formula. Apostrophes are doubled, so It's becomes 'It''s'!.
    QString quoted = newName;
    quoted.replace(u'\'', QStringLiteral("''"));
    quoted = u'\'' + quoted + QStringLiteral("'!");
    QString out;
    qsizetype i = 0;
    while (i < f.size()) {
        if (f[i] == u'"') {
            i = copyQuoted(f, i, out);
            continue;
        }
        const bool boundary = i == 0 || !isNameChar(f[i - 1]);
        qsizetype j = i;
        if (boundary && (f[i] == u'\'' || isNameChar(f[i]))) {
            if (const auto name = readSheetPrefix(f, j)) {
                // A prefix that names another sheet is copied as typed. Only the prefix is
                // consumed, and the cell after it passes through the loop as ordinary text.
                out += name->compare(oldName, Qt::CaseInsensitive) == 0 ? quoted : f.mid(i, j - i).toString();
                i = j;
                continue;
            }
            if (f[i] == u'\'') {
                i = copyQuoted(f, i, out);
                continue;
            }
            while (j < f.size() && isNameChar(f[j]))
                ++j;
            out += f.mid(i, j - i);
            i = j;
            continue;
        }
        out += f[i++];
    }
    return out;
}

} // namespace sheet

// Cell and range addresses in A1 form.
#include "platform/sheet/cell_ref.h"

#include "platform/sheet/error.h"

#include <algorithm>

namespace sheet {

// Letters are found from the last to the first: 28 gives B and leaves 1, which gives A, so the
// name is "AB".
QString columnName(int column)
{
    if (column < 1 || column > kMaxColumns)
        return {};
    QString name;
    while (column > 0) {
        // The letters stand for 1 to 26 with no zero, hence the minus 1: 26 gives remainder 25,
        // "Z", and leaves 0.
        const int rem = (column - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

int columnNumber(QStringView name)
{
    // Three letters reach past kMaxColumns already, and the limit keeps the sum below from
    // overflowing.
    if (name.isEmpty() || name.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : name) {
        const char16_t c = ch.unicode();
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            v = c - u'a' + 1;
        else
            return 0;
        n = n * 26 + v;
    }
    // "XFD" is 16384 and passes; "XFE" is 16385 and gives 0.
    return n <= kMaxColumns ? n : 0;
}

QString CellRef::name(bool absolute) const
{
    const QString d = absolute ? QStringLiteral("$") : QString();
    return d + columnName(column) + d + QString::number(row);
}

CellRef CellRef::parse(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'$')
        ++i;
    const qsizetype letters = i;
    // The bound of 128 stops at letters outside ASCII, such as a Cyrillic А that looks like a
    // Latin A.
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128)
        ++i;
    CellRef ref;
    ref.column = columnNumber(text.mid(letters, i - letters));
    if (i < text.size() && text[i] == u'$')
        ++i;
    const QStringView digits = text.mid(i);
    // A leading zero is refused, so "B012" is no cell name.
    bool ok = !digits.isEmpty() && digits[0] != u'0';
    for (QChar ch : digits)
        ok = ok && ch >= u'0' && ch <= u'9';
    // Seven digits are enough for kMaxRows and cannot overflow an int; a larger row such as
    // 9999999 is turned down by isValid() below.
    ref.row = ok && digits.size() <= 7 ? digits.toInt() : 0;
    return ref.isValid() ? ref : CellRef{};
}

// Corners may come in any order: H8 and A6 give the range A6:H8.
Range::Range(int r1, int c1, int r2, int c2)
    : firstRow(std::min(r1, r2)), firstColumn(std::min(c1, c2)), lastRow(std::max(r1, r2)),
      lastColumn(std::max(c1, c2))
{
}

bool Range::isValid() const
{
    return CellRef{firstRow, firstColumn}.isValid() && CellRef{lastRow, lastColumn}.isValid();
}

bool Range::intersects(const Range& o) const
{
    // Bounds are inclusive, so A1:B2 and B2:C3 intersect in their one shared cell.
    return firstRow <= o.lastRow && o.firstRow <= lastRow && firstColumn <= o.lastColumn && o.firstColumn <= lastColumn;
}

QString Range::name() const
{
    const QString first = CellRef{firstRow, firstColumn}.name();
    if (firstRow == lastRow && firstColumn == lastColumn)
        return first;
    return first + u':' + CellRef{lastRow, lastColumn}.name();
}

Range Range::parse(QStringView text)
{
    const QStringView t = text.trimmed();
    const qsizetype colon = t.indexOf(u':');
    const CellRef a = CellRef::parse(colon < 0 ? t : t.left(colon));
    // A single address serves as both corners. Only the first colon splits, so "A1:B2:C3" fails on
    // its second part, and blanks around the colon fail too.
    const CellRef b = colon < 0 ? a : CellRef::parse(t.mid(colon + 1));
    if (!a.isValid() || !b.isValid())
        throw Error(QStringLiteral("Неверный адрес ячеек \"%1\"").arg(text.toString()));
    return Range(a, b);
}

} // namespace sheet

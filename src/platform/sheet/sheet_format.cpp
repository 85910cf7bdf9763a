// Sheet formatting: styles of cells and whole columns, borders, merges, row and column formats, outline, comments.
#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/workbook_data.h"

#include <unordered_map>

namespace sheet {

// Gives the style index a cell takes when it has none of its own: the row's first, then the
// column's, then style 0. A negative index in the line properties means that no style is set
// there.
int Sheet::lineStyle(int row, int column) const
{
    if (const auto rp = rowProps_.find(row); rp != rowProps_.end() && rp->second.style >= 0)
        return rp->second.style;
    if (const auto cp = colProps_.find(column); cp != colProps_.end() && cp->second.style >= 0)
        return cp->second.style;
    return 0;
}

// ---- Sheet: formats

const Style& Sheet::styleAt(uint32_t index) const
{
    return book_->styles.at(index);
}

uint32_t Sheet::intern(const Style& style)
{
    return book_->intern(style);
}

const Style& Sheet::style(int row, int column) const
{
    // A blank cell's own style is ignored and the style of its line is shown instead.
    const Cell* c = find(row, column);
    return styleAt(c && !c->isBlank() ? c->style : uint32_t(lineStyle(row, column)));
}

// `change` runs once for each distinct style in the range, not once for each cell: a thousand
// cells sharing two styles cause two calls. The callback must therefore depend only on the style
// it is given, never on which cell is being changed.
void Sheet::format(const Range& range, const std::function<void(Style&)>& change)
{
    if (!range.isValid())
        throw Error(QStringLiteral("Неверный диапазон ячеек на листе \"%1\"").arg(name_));
    // Cells sharing a style are changed once.
    std::unordered_map<uint32_t, uint32_t> done;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            Cell& cell = cellForWrite(r, c);
            auto it = done.find(cell.style);
            if (it == done.end()) {
                // A copy is changed and interned as a style of its own. Changing the shared one in
                // place would also restyle cells outside the range.
                Style s = styleAt(cell.style);
                change(s);
                it = done.emplace(cell.style, intern(s)).first;
            }
            cell.style = it->second;
        }
}

void Sheet::format(const QString& a1Range, const std::function<void(Style&)>& change)
{
    format(Range::parse(a1Range), change);
}

// Sets the style on the columns themselves, which blank cells fall back on, and then on the cells
// already stored, since a cell with its own style does not look at the column.
void Sheet::formatColumns(int first, int last, const std::function<void(Style&)>& change)
{
    checkCell(1, first);
    checkCell(1, last);
    for (int c = first; c <= last; ++c) {
        LineProps& p = colProps_[c];
        Style s = styleAt(p.style >= 0 ? uint32_t(p.style) : 0);
        change(s);
        p.style = int(intern(s));
    }
    for (int r = 1; r <= int(rows_.size()); ++r) {
        // Only cells within the row's stored length are touched. For columns 2 to 5, a row holding
        // three cells has columns 2 and 3 formatted, and a row holding one cell is skipped, so no
        // row grows.
        const int lastHere = std::min(last, int(rows_[r - 1].size()));
        if (lastHere >= first)
            format(Range(r, first, r, lastHere), change);
    }
    changed_ = true;
}

// Each cell gets its own call to format, because its edges depend on its position. One call for
// the whole range would give every cell sharing a style the borders of the first one. Edges not
// named in `edges` keep their present weight.
void Sheet::setBorders(const Range& range, unsigned edges, BorderWeight weight)
{
    const auto has = [edges](unsigned e) { return (edges & e) != 0; };
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstColumn; c <= range.lastColumn; ++c)
            format(Range(r, c), [&](Style& s) {
                // The outer side of the range follows Left and the other sides follow
                // InsideVertical. For B2:C3 with InsideVertical alone, B gets a right border and C
                // a left one, so a shared inner edge is set from both cells.
                if (c == range.firstColumn ? has(Left) : has(InsideVertical))
                    s.left = weight;
                if (c == range.lastColumn ? has(Right) : has(InsideVertical))
                    s.right = weight;
                if (r == range.firstRow ? has(Top) : has(InsideHorizontal))
                    s.top = weight;
                if (r == range.lastRow ? has(Bottom) : has(InsideHorizontal))
                    s.bottom = weight;
            });
}

void Sheet::merge(const Range& range)
{
    if (!range.isValid())
        throw Error(QStringLiteral("Неверный диапазон ячеек на листе \"%1\"").arg(name_));
    // Merges may not overlap, so any merge that meets the new range is removed first. A range of
    // one cell does only this and adds nothing.
    unmerge(range);
    if (range.firstRow != range.lastRow || range.firstColumn != range.lastColumn)
        merges_.push_back(range);
    changed_ = true;
}

void Sheet::unmerge(const Range& range)
{
    // A merge is removed whole even when the range covers just part of it.
    std::erase_if(merges_, [&](const Range& m) { return m.intersects(range); });
    changed_ = true;
}

// ---- Sheet: rows and columns

void Sheet::adjustLines(std::map<int, LineProps>& lines, int first, int last,
                        const std::function<void(LineProps&)>& f)
{
    // Indexing the map creates default properties for a line that had none. The range must come in
    // ascending order, otherwise no line is changed.
    for (int i = first; i <= last; ++i)
        f(lines[i]);
    changed_ = true;
}

void Sheet::setColumnWidth(int column, double width)
{
    checkCell(1, column);
    // Width 0 hides the column, as in the spreadsheet.
    adjustLines(colProps_, column, column, [width](LineProps& p) {
        // Hiding leaves p.size alone, so the former width is still there when setColumnHidden
        // shows the column again.
        if (width > 0)
            p.size = width;
        else
            p.hidden = true;
    });
}

void Sheet::setColumnHidden(int column, bool hidden)
{
    checkCell(1, column);
    adjustLines(colProps_, column, column, [hidden](LineProps& p) { p.hidden = hidden; });
}

void Sheet::setRowHeight(int row, double points)
{
    checkCell(row, 1);
    adjustLines(rowProps_, row, row, [points](LineProps& p) {
        // A height of 0 or less hides the row and keeps its earlier size, as with column widths.
        if (points > 0)
            p.size = points;
        else
            p.hidden = true;
    });
}

void Sheet::setRowHidden(int row, bool hidden)
{
    checkCell(row, 1);
    adjustLines(rowProps_, row, row, [hidden](LineProps& p) { p.hidden = hidden; });
}

LineProps Sheet::columnProps(int column) const
{
    // Uses find rather than indexing, so asking about a column does not add an entry for it. The
    // result is a copy, and changing it does not change the sheet.
    const auto it = colProps_.find(column);
    return it == colProps_.end() ? LineProps() : it->second;
}

LineProps Sheet::rowProps(int row) const
{
    const auto it = rowProps_.find(row);
    return it == rowProps_.end() ? LineProps() : it->second;
}

void Sheet::groupRows(int first, int last)
{
    checkCell(first, 1);
    checkCell(last, 1);
    // The rows may be given in either order. Each call goes one level deeper, up to 7: grouping 2
    // to 10 and then 4 to 6 leaves rows 4 to 6 at level 2 and the others at level 1, if they
    // started at 0.
    adjustLines(rowProps_, std::min(first, last), std::max(first, last),
                [](LineProps& p) { p.outlineLevel = uint8_t(std::min(7, p.outlineLevel + 1)); });
}

void Sheet::groupColumns(int first, int last)
{
    checkCell(1, first);
    checkCell(1, last);
    adjustLines(colProps_, std::min(first, last), std::max(first, last),
                [](LineProps& p) { p.outlineLevel = uint8_t(std::min(7, p.outlineLevel + 1)); });
}

void Sheet::setComment(int row, int column, const QString& text)
{
    checkCell(row, column);
    // An empty text removes the comment, so the map holds no empty entries from here.
    if (text.isEmpty())
        comments_.erase({row, column});
    else
        comments_[{row, column}] = text;
    changed_ = true;
}

QString Sheet::comment(int row, int column) const
{
    const auto it = comments_.find({row, column});
    return it == comments_.end() ? QString() : it->second;
}

} // namespace sheet

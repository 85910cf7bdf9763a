// Row insertion and deletion: cells, row formats, merges, comments and formula references move together.
#include "platform/sheet/error.h"
#include "platform/sheet/formula.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/workbook_data.h"

namespace sheet {
namespace {

// New row number of `row`, or 0 when the row was deleted.
int movedRow(int row, int at, int count)
{
    // With at = 5 and count = -3, row 4 stays, rows 5 to 7 give 0 and row 8 becomes 5. With count
    // = 2, row 5 becomes 7.
    if (row < at)
        return row;
    if (count < 0 && row < at - count)
        return 0;
    return row + count;
}

std::map<int, LineProps> moveLines(const std::map<int, LineProps>& lines, int at, int count)
{
    // A new map is built because renumbering in place could overwrite a line that has not been
    // moved yet. Deleted rows and rows pushed past kMaxRows are left out.
    std::map<int, LineProps> out;
    for (const auto& [row, props] : lines)
        if (const int r = movedRow(row, at, count); r > 0 && r <= kMaxRows)
            out[r] = props;
    return out;
}

} // namespace

void Sheet::shiftFormulas(int at, int count)
{
    // Every sheet of the book is visited, since formulas elsewhere may name this one. The
    // comparison with `this` tells shiftRows whether references without a sheet name are meant.
    // Only sheets whose formula text really changed are marked.
    for (auto& s : book_->sheets)
        for (auto& line : s->rows_)
            for (Cell& c : line)
                if (!c.formula.isEmpty()) {
                    const QString changed = shiftRows(c.formula, name_, s.get() == this, at, count);
                    if (changed != c.formula) {
                        c.formula = changed;
                        s->changed_ = true;
                    }
                }
}

void Sheet::insertRows(int before, int count)
{
    checkCell(before, 1);
    if (count <= 0)
        return;
    // Below the stored rows there are no cells to move, but row formats, merges, comments and
    // formulas are still shifted.
    if (before <= int(rows_.size()))
        rows_.insert(rows_.begin() + (before - 1), size_t(count), std::vector<Cell>());
    if (int(rows_.size()) > kMaxRows)
        rows_.resize(kMaxRows);
    rowProps_ = moveLines(rowProps_, before, count);
    for (Range& m : merges_) {
        // With 2 rows inserted before row 5, a merge over rows 5 to 6 moves to 7 to 8, while one
        // over rows 3 to 6 grows to 3 to 8.
        if (m.firstRow >= before)
            m.firstRow += count;
        if (m.lastRow >= before)
            m.lastRow += count;
    }
    std::erase_if(merges_, [](const Range& m) { return !m.isValid(); });
    std::map<std::pair<int, int>, QString> comments;
    for (const auto& [rc, text] : comments_)
        if (const int r = movedRow(rc.first, before, count); r <= kMaxRows)
            comments[{r, rc.second}] = text;
    comments_ = std::move(comments);
    changed_ = true;
    shiftFormulas(before, count);
}

void Sheet::deleteRows(int first, int count)
{
    checkCell(first, 1);
    if (count <= 0)
        return;
    if (first <= int(rows_.size()))
        rows_.erase(rows_.begin() + (first - 1), rows_.begin() + std::min<int>(int(rows_.size()), first - 1 + count));
    rowProps_ = moveLines(rowProps_, first, -count);
    const int lastDeleted = first + count - 1;
    std::vector<Range> merges;
    for (Range m : merges_) {
        // Counts the merge's rows that survive. With rows 5 to 7 deleted, a merge over 4 to 9
        // keeps 3 rows and becomes 4 to 6, and one over 6 to 9 keeps 2 and becomes 5 to 6. The
        // outer max makes the overlap 0 when the two do not meet.
        const int kept = (m.lastRow - m.firstRow + 1)
            - std::max(0, std::min(m.lastRow, lastDeleted) - std::max(m.firstRow, first) + 1);
        if (kept <= 0)
            continue;
        m.firstRow = m.firstRow < first ? m.firstRow : std::max(first, m.firstRow - count);
        m.lastRow = m.firstRow + kept - 1;
        // A merge reduced to one cell is dropped, as merge() does not store such a range either.
        if (m.firstRow != m.lastRow || m.firstColumn != m.lastColumn)
            merges.push_back(m);
    }
    merges_ = std::move(merges);
    std::map<std::pair<int, int>, QString> comments;
    for (const auto& [rc, text] : comments_)
        if (const int r = movedRow(rc.first, first, -count); r > 0)
            comments[{r, rc.second}] = text;
    comments_ = std::move(comments);
    changed_ = true;
    shiftFormulas(first, -count);
}

} // namespace sheet

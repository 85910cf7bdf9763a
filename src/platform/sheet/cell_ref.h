// Cell and range addresses: rows and columns counted from 1, A1 names ("B12", "a6:h8") both ways.
#pragma once

#include <QString>

namespace sheet {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// "A", "Z", "AA" ... for 1, 26, 27 ...; empty for a column out of range.
QString columnName(int column);
// 1 for "A" or "a", 0 when the text is not a column name.
int columnNumber(QStringView name);

struct CellRef {
    int row = 0;
    int column = 0;

    bool isValid() const { return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns; }
    bool operator==(const CellRef&) const = default;
    // "B12", or "$B$12" when absolute (the form the spreadsheet's Address gives).
    QString name(bool absolute = false) const;
    // Reads "B12", "$b$12"; an invalid ref when the text is no cell name.
    static CellRef parse(QStringView text);
};

struct Range {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    Range() = default;
    Range(int row, int column) : firstRow(row), firstColumn(column), lastRow(row), lastColumn(column) {}
    Range(int r1, int c1, int r2, int c2);
    Range(CellRef a, CellRef b) : Range(a.row, a.column, b.row, b.column) {}

    bool isValid() const;
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool intersects(const Range& o) const;
    bool operator==(const Range&) const = default;
    QString name() const;                       // "A6:H8", or "A6" for one cell
    // Reads "A6:H8" or "B2" in any letter case; throws Error naming the text when it is no range.
    static Range parse(QStringView text);
};

} // namespace sheet

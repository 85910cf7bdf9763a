// Formula text: R1C1 relative references turned into A1, and cell references moved when rows come and go.
// Nothing here evaluates a formula; the program stores the value it computed beside the text.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace sheet {

struct RefEnd {
    int row = 0;
    int column = 0;
    bool absoluteRow = false;
    bool absoluteColumn = false;
};

// One cell or range reference found in a formula; `sheet` is empty when the reference names none.
struct FormulaRef {
    QString sheet;
    RefEnd first;
    RefEnd last;
    bool isRange = false;
};

// Returns the reference to write instead, or nothing for "#REF!" (the cells it named are gone).
using RefRewrite = std::function<std::optional<FormulaRef>(const FormulaRef&)>;

// Calls `rewrite` on every reference outside string literals and puts back what it returns.
QString rewriteReferences(QStringView formula, const RefRewrite& rewrite);

// Leading "=" added, ASCII letters outside string literals and quoted sheet names in upper case
// ("=sum(e8:e9)" becomes "=SUM(E8:E9)").
QString normalizeFormula(QStringView formula);

// "=SUM(R[-3]C:R[-1]C)" written into row 7, column 5 gives "=SUM(E4:E6)"; R5C2 gives $B$5.
// Throws Error when a reference falls outside the sheet.
QString r1c1ToA1(QStringView formula, int row, int column);

// The same formula as seen from a cell rowDelta rows and columnDelta columns away (relative parts move).
QString translateFormula(QStringView formula, int rowDelta, int columnDelta);

// References to `sheetName` after `count` rows were inserted before row `at` (count > 0) or the rows
// at .. at-count-1 were deleted (count < 0). `onSameSheet`: the formula lives on that sheet, so
// references without a sheet name point there too.
QString shiftRows(QStringView formula, const QString& sheetName, bool onSameSheet, int at, int count);

// References naming the sheet `oldName` (any letter case, quoted or not) made to name `newName`.
QString renameSheet(QStringView formula, const QString& oldName, const QString& newName);

} // namespace sheet

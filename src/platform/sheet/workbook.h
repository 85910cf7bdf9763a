// The in-memory workbook that report code fills and reads back, saved as .xlsx and opened from .xlsx or .xls.
// Rows and columns are counted from 1; nothing here recalculates formulas: each is stored with the value the
// program computed.
#pragma once

#include "platform/sheet/cell_ref.h"
#include "platform/sheet/style.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sheet {

enum class ValueKind : uint8_t { Empty, Text, Number, Boolean, Error };

// What a cell shows: nothing, text (line breaks kept), a number (dates are numbers with a date format),
// true/false or an error such as "#DIV/0!".
class Value {
public:
    Value() = default;
    Value(double number) : kind_(ValueKind::Number), number_(number) {}
    Value(int number) : Value(double(number)) {}
    Value(const QString& text) : kind_(ValueKind::Text), text_(text) {}
    Value(const char16_t* text) : Value(QString::fromUtf16(text)) {}
    Value(const char* utf8) : Value(QString::fromUtf8(utf8)) {}
    static Value boolean(bool b);
    static Value error(const QString& code);

    ValueKind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == ValueKind::Empty; }
    bool isNumber() const { return kind_ == ValueKind::Number; }
    bool isText() const { return kind_ == ValueKind::Text; }
    double number() const { return number_; }      // 0 unless a number or boolean
    const QString& text() const { return text_; }  // the text, or an error code; empty otherwise
    // Text as is; numbers in their shortest exact form with a point ("1234.5"), booleans "1"/"0".
    QString toString() const;
    bool operator==(const Value& o) const = default;

private:
    ValueKind kind_ = ValueKind::Empty;
    double number_ = 0;
    QString text_;
};

struct Cell {
    Value value;
    QString formula;          // "=SUM(E4:E6)", empty when the cell holds a plain value
    uint32_t style = 0;       // index into the workbook's style table
    int32_t sharedString = -1; // a template's string entry, kept while the text is unchanged

    bool isBlank() const { return style == 0 && value.isEmpty() && formula.isEmpty(); }
};

struct LineProps {            // a row or a column
    double size = 0;          // row height in points or column width in characters; 0 is the default
    bool hidden = false;
    uint8_t outlineLevel = 0;
    bool collapsed = false;
    int style = -1;           // style of the whole row or column, -1 for none
    bool operator==(const LineProps&) const = default;
};

class Workbook;
struct WorkbookData;

class Sheet {
public:
    const QString& name() const { return name_; }
    // Throws Error for an empty or too long name, one with []:*?/\ or one another sheet has.
    void rename(const QString& name);

    // Values. Writing a value removes a formula; writing into a new cell takes the row's or column's style.
    void set(int row, int column, const Value& value);
    void set(const QString& a1, const Value& value);
    // The date as the spreadsheet's day number; a cell without a date format gets "dd.mm.yyyy".
    void setDate(int row, int column, const QDate& date);
    // A1 form, with or without "=", letter case free; `computed` is what the formula gives.
    void setFormula(int row, int column, const QString& formula, const Value& computed = {});
    // Relative R1C1 form ("=SUM(R[-3]C:R[-1]C)"), turned into A1 for this cell.
    void setFormulaR1C1(int row, int column, const QString& formula, const Value& computed = {});
    void clear(int row, int column);

    const Cell* find(int row, int column) const;
    Value value(int row, int column) const;
    Value value(const QString& a1) const;
    QString formula(int row, int column) const;
    // The date of a number with or without a date format; invalid for other values.
    QDate date(int row, int column) const;
    int lastRow() const;
    int lastColumn() const;

    // Formatting. `change` edits a copy of each cell's style (creating empty cells as needed).
    const Style& style(int row, int column) const;
    void format(const Range& range, const std::function<void(Style&)>& change);
    void format(const QString& a1Range, const std::function<void(Style&)>& change);
    // Whole columns: their default style and every existing cell in them.
    void formatColumns(int first, int last, const std::function<void(Style&)>& change);
    enum Edge : unsigned { Left = 1, Top = 2, Bottom = 4, Right = 8, InsideVertical = 16, InsideHorizontal = 32,
                           Outline = 15, All = 63 };
    void setBorders(const Range& range, unsigned edges, BorderWeight weight);

    void merge(const Range& range);      // replaces merged ranges it overlaps
    void unmerge(const Range& range);
    const std::vector<Range>& merges() const { return merges_; }

    void setColumnWidth(int column, double width);     // width 0 hides the column
    void setColumnHidden(int column, bool hidden);
    void setRowHeight(int row, double points);         // height 0 hides the row
    void setRowHidden(int row, bool hidden);
    LineProps columnProps(int column) const;
    LineProps rowProps(int row) const;
    // Outline groups; nested calls deepen the level (at most 7).
    void groupRows(int first, int last);
    void groupColumns(int first, int last);

    void setComment(int row, int column, const QString& text);    // empty text removes it
    QString comment(int row, int column) const;
    const std::map<std::pair<int, int>, QString>& comments() const { return comments_; }

    // Cells, row formats, merges, comments and every formula reference in the workbook follow the moved rows;
    // a reference to a deleted cell becomes #REF!.
    void insertRows(int before, int count = 1);
    void deleteRows(int first, int count = 1);

    // For the file layer.
    const std::vector<std::vector<Cell>>& rows() const { return rows_; }
    const std::map<int, LineProps>& allRowProps() const { return rowProps_; }
    const std::map<int, LineProps>& allColumnProps() const { return colProps_; }
    Cell& cellForWrite(int row, int column);    // marks the sheet changed
    void markUnchanged() { changed_ = false; }
    std::map<int, LineProps>& rowPropsForWrite() { changed_ = true; return rowProps_; }
    std::map<int, LineProps>& columnPropsForWrite() { changed_ = true; return colProps_; }
    bool changed() const { return changed_; }
    const Style& styleAt(uint32_t index) const;
    uint32_t intern(const Style& style);

private:
    friend class Workbook;
    friend struct WorkbookData;
    Sheet(WorkbookData* book, const QString& name) : book_(book), name_(name) {}
    Cell* at(int row, int column);
    int lineStyle(int row, int column) const;    // the row's or column's style for a cell without its own
    void shiftFormulas(int at, int count);        // every formula of the workbook, after rows moved here
    void checkCell(int row, int column) const;
    void adjustLines(std::map<int, LineProps>& lines, int first, int last, const std::function<void(LineProps&)>& f);

    WorkbookData* book_;
    QString name_;
    std::vector<std::vector<Cell>> rows_;
    std::map<int, LineProps> rowProps_;
    std::map<int, LineProps> colProps_;
    std::vector<Range> merges_;
    std::map<std::pair<int, int>, QString> comments_;
    bool changed_ = true;

public:
    QString partName;         // for the file layer: the sheet's part in the package; empty for a new sheet
};

class Workbook {
public:
    Workbook();   // one empty sheet "Лист1"
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // An .xlsx with its formatting, or a legacy .xls (values only). Throws Error naming the file when it is
    // missing, not a workbook or damaged.
    static Workbook open(const QString& path);
    // A report template as the program names it ("rstz.xls"): the .xlsx of that base name is opened.
    // A missing template is an Error naming it.
    static Workbook openTemplate(const QString& path);

    int sheetCount() const;
    Sheet& sheet(int index);                 // from 1; Error when there is no such sheet
    const Sheet& sheet(int index) const;
    Sheet& sheet(const QString& name);       // letter case free; Error when there is no such sheet
    Sheet* findSheet(const QString& name);
    Sheet& addSheet(const QString& name = {});   // after the last; "ЛистN" when no name is given

    // Saved as .xlsx: a name ending in ".xls" gets ".xlsx" (see xlsxPath). Written through a temporary file,
    // so a failed save leaves an old file whole. Throws Error when the file is open in another program,
    // read-only, or cannot be written.
    void save(const QString& path);
    const QString& path() const;    // the file last opened or saved; empty for a new workbook or a template

private:
    explicit Workbook(std::unique_ptr<WorkbookData> d);
    std::unique_ptr<WorkbookData> d_;
};

// The name a report written as "name.xls" is saved under: "name.xlsx".
QString xlsxPath(const QString& path);

} // namespace sheet

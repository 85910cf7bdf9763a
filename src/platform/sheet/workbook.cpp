// Workbook and sheet model: sheets, values and formulas; opening and saving through the file layers.
#include "platform/sheet/workbook.h"

#include "platform/sheet/error.h"
#include "platform/sheet/formula.h"
#include "platform/sheet/workbook_data.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cmath>

namespace sheet {

// The kind alone tells true from the number 1: number() gives 1 for both, but isNumber() is false
// here.
Value Value::boolean(bool b)
{
    Value v;
    v.kind_ = ValueKind::Boolean;
    v.number_ = b ? 1 : 0;
    return v;
}

// The code goes into the text field, so text() returns it although isText() is false.
Value Value::error(const QString& code)
{
    Value v;
    v.kind_ = ValueKind::Error;
    v.text_ = code;
    return v;
}

QString Value::toString() const
{
    switch (kind_) {
    case ValueKind::Number: {
        char buf[32];
        // Without a precision argument this gives the shortest digits that read back as the same
        // double, with a point whatever the locale. No terminating zero is written, so the length
        // comes from r.ptr.
        const auto r = std::to_chars(buf, buf + sizeof buf, number_);
        return QString::fromLatin1(buf, r.ptr - buf);
    }
    case ValueKind::Boolean:
        return number_ != 0 ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return text_;
    }
}

// ---- WorkbookData

Sheet& WorkbookData::makeSheet(const QString& name)
{
    // The constructor is private and make_unique could not reach it. Each sheet is a separate heap
    // object, so references handed out earlier stay valid when the vector grows.
    sheets.push_back(std::unique_ptr<Sheet>(new Sheet(this, name)));
    return *sheets.back();
}

// `except` is the sheet being renamed, which lets a rename change just the letter case; it is null
// for a new sheet. Names are compared without case, so "Итог" and "ИТОГ" clash.
void WorkbookData::checkSheetName(const QString& name, const Sheet* except) const
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    const bool badChar = std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
    if (name.trimmed().isEmpty() || name.size() > 31 || badChar || name.startsWith(u'\''))
        throw Error(QStringLiteral("Недопустимое имя листа \"%1\"").arg(name));
    for (const auto& s : sheets)
        if (s.get() != except && s->name().compare(name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("Лист \"%1\" уже есть в книге").arg(name));
}

uint32_t WorkbookData::intern(const Style& s)
{
    Style key = s;
    // The format is normalized before the lookup, so "# ##0,00" and "#,##0.00" end up as one style
    // with one number.
    key.numberFormat = fileNumberFormat(s.numberFormat);
    if (const auto it = styleIndex.find(key); it != styleIndex.end())
        return it->second;
    // New styles go to the end, because cells hold these numbers and an existing one must not
    // shift.
    styles.push_back(key);
    styleIndex.emplace(key, uint32_t(styles.size() - 1));
    return uint32_t(styles.size() - 1);
}

// The pointer leads into the `parts` vector and is good until that vector grows or shrinks; null
// means there is no such part.
Part* WorkbookData::findPart(const QString& name)
{
    for (Part& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Day 0 is 30.12.1899, or 01.01.1904 in a 1904 workbook. 01.01.2000 is thus 36526 in the first
// system and 35064 in the second.
double WorkbookData::dateToSerial(const QDate& d) const
{
    return double(QDate(date1904 ? 1904 : 1899, date1904 ? 1 : 12, date1904 ? 1 : 30).daysTo(d));
}

QDate WorkbookData::serialToDate(double serial) const
{
    // Spreadsheet days run to 31.12.9999; a number far beyond (or none at all) names no date.
    if (!(std::fabs(serial) < 1e7))
        return QDate();
    // The cast drops the time of day: 36526.75 gives 01.01.2000.
    return QDate(date1904 ? 1904 : 1899, date1904 ? 1 : 12, date1904 ? 1 : 30).addDays(qint64(serial));
}

// ---- Sheet: values

void Sheet::rename(const QString& name)
{
    if (name == name_)
        return;
    // The check comes before any change, so a refused name leaves all formulas as they were.
    book_->checkSheetName(name, this);
    // Formulas follow the sheet to its new name, as the spreadsheet does.
    for (auto& s : book_->sheets)
        for (auto& line : s->rows_)
            for (Cell& c : line)
                if (!c.formula.isEmpty() && c.formula.contains(u'!')) {
                    c.formula = renameSheet(c.formula, name_, name);
                    s->changed_ = true;
                }
    // Set after the loop, which still needs the old name to find the references.
    name_ = name;
    book_->sheetsChanged = true;
}

void Sheet::checkCell(int row, int column) const
{
    if (!CellRef{row, column}.isValid())
        throw Error(QStringLiteral("Неверный адрес ячейки (%1, %2) на листе \"%3\"").arg(row).arg(column).arg(name_));
}

Cell* Sheet::at(int row, int column)
{
    if (row > int(rows_.size()) || column > int(rows_[row - 1].size()))
        return nullptr;
    return &rows_[row - 1][column - 1];
}

// Lines are only as long as their furthest created cell, so a position outside them is simply
// absent. Null is returned for it, and also for a row or column below 1, where cellForWrite()
// throws.
const Cell* Sheet::find(int row, int column) const
{
    if (row < 1 || column < 1 || row > int(rows_.size()) || column > int(rows_[row - 1].size()))
        return nullptr;
    return &rows_[row - 1][column - 1];
}

// Creates what is missing up to the cell: writing (3, 5) on an empty sheet makes three lines, the
// third with five cells. The reference must not be kept across later writes, since growing the
// same line moves its cells.
Cell& Sheet::cellForWrite(int row, int column)
{
    checkCell(row, column);
    changed_ = true;
    if (row > int(rows_.size()))
        rows_.resize(row);
    auto& line = rows_[row - 1];
    if (column > int(line.size()))
        line.resize(column);
    Cell& c = line[column - 1];
    // A new cell takes the row's format, or else the column's, as the spreadsheet does.
    if (c.isBlank())
        c.style = uint32_t(lineStyle(row, column));
    return c;
}

void Sheet::set(int row, int column, const Value& value)
{
    Cell& c = cellForWrite(row, column);
    c.value = value;
    c.formula.clear();
    // The template's string entry belongs to the old text and must not stay tied to the new value.
    c.sharedString = -1;
}

void Sheet::set(const QString& a1, const Value& value)
{
    // For an address that spans several cells, the first one is written.
    const Range r = Range::parse(a1);
    set(r.firstRow, r.firstColumn, value);
}

void Sheet::setDate(int row, int column, const QDate& date)
{
    set(row, column, book_->dateToSerial(date));
    // Tested after the write, because a new cell has by then taken its row's or column's style; a
    // date format inherited that way is kept.
    if (!style(row, column).isDateFormat())
        format(Range(row, column), [](Style& s) { s.numberFormat = QStringLiteral("dd.mm.yyyy"); });
}

void Sheet::setFormula(int row, int column, const QString& formula, const Value& computed)
{
    Cell& c = cellForWrite(row, column);
    c.formula = normalizeFormula(formula);
    c.value = computed;
    c.sharedString = -1;
    book_->formulasWritten = true;
}

void Sheet::setFormulaR1C1(int row, int column, const QString& formula, const Value& computed)
{
    // The position is checked before the conversion, which counts relative references from it.
    checkCell(row, column);
    setFormula(row, column, r1c1ToA1(formula, row, column), computed);
}

// The style stays. A cell that does not exist is not created, and the sheet is then not marked
// changed.
void Sheet::clear(int row, int column)
{
    if (Cell* c = at(row, column)) {
        c->value = {};
        c->formula.clear();
        c->sharedString = -1;
        changed_ = true;
    }
}

Value Sheet::value(int row, int column) const
{
    const Cell* c = find(row, column);
    return c ? c->value : Value();
}

Value Sheet::value(const QString& a1) const
{
    const Range r = Range::parse(a1);
    return value(r.firstRow, r.firstColumn);
}

QString Sheet::formula(int row, int column) const
{
    const Cell* c = find(row, column);
    return c ? c->formula : QString();
}

QDate Sheet::date(int row, int column) const
{
    const Value v = value(row, column);
    return v.isNumber() ? book_->serialToDate(v.number()) : QDate();
}

// A line counts as soon as it has a cell, even one that is blank or merely formatted, so this may
// lie below the last value.
int Sheet::lastRow() const
{
    for (int r = int(rows_.size()); r > 0; --r)
        if (!rows_[r - 1].empty())
            return r;
    return 0;
}

int Sheet::lastColumn() const
{
    size_t n = 0;
    for (const auto& line : rows_)
        n = std::max(n, line.size());
    return int(n);
}

// ---- Workbook

Workbook::Workbook(std::unique_ptr<WorkbookData> d) : d_(std::move(d)) {}

Workbook::Workbook() : d_(std::make_unique<WorkbookData>())
{
    d_->parts = skeletonPackage();
    Style base;
    base.fontName = QStringLiteral("Arial");
    base.fontSize = 10;
    // Interned first, so it gets number 0, the style a Cell starts with. It is counted as already
    // held by the package on the next line.
    d_->intern(base);
    d_->fileStyleCount = 1;
    d_->makeSheet(QStringLiteral("Лист1"));
    d_->sheetsChanged = true;
}

// Defaulted here and not in the header, where WorkbookData is just declared: destroying the
// unique_ptr needs the complete type.
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Workbook Workbook::open(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удается открыть файл %1").arg(QDir::toNativeSeparators(path)));
    // The first bytes decide the format, not the extension, so an .xlsx misnamed "report.xls"
    // still goes to the right reader.
    const QByteArray magic = f.read(8);
    Workbook wb(std::make_unique<WorkbookData>());
    wb.d_->path = path;
    if (magic.startsWith("PK\x03\x04"))
        readXlsx(*wb.d_, path);
    else if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        readXls(*wb.d_, path);
    else
        throw Error(QStringLiteral("Файл %1 не является книгой EXCEL").arg(QDir::toNativeSeparators(path)));
    // Cells start with style 0, so the table needs at least one entry.
    if (wb.d_->styles.empty())
        wb.d_->intern(Style());
    return wb;
}

Workbook Workbook::openTemplate(const QString& path)
{
    const QString file = xlsxPath(path);
    if (!QFileInfo::exists(file))
        throw Error(QStringLiteral("Не найден шаблон %1").arg(QDir::toNativeSeparators(file)));
    Workbook wb = open(file);
    // The filled report must not pass for the template file itself; path() stays empty until
    // save().
    wb.d_->path.clear();
    return wb;
}

int Workbook::sheetCount() const
{
    return int(d_->sheets.size());
}

Sheet& Workbook::sheet(int index)
{
    if (index < 1 || index > sheetCount())
        throw Error(QStringLiteral("В книге нет листа %1").arg(index));
    return *d_->sheets[index - 1];
}

const Sheet& Workbook::sheet(int index) const
{
    // The const_cast lets both versions share one range check; the other version changes nothing.
    return const_cast<Workbook*>(this)->sheet(index);
}

Sheet* Workbook::findSheet(const QString& name)
{
    for (auto& s : d_->sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

Sheet& Workbook::sheet(const QString& name)
{
    if (Sheet* s = findSheet(name))
        return *s;
    throw Error(QStringLiteral("В книге нет листа \"%1\"").arg(name));
}

Sheet& Workbook::addSheet(const QString& name)
{
    QString n = name;
    // Numbering starts after the current count: with one sheet "Лист2" is tried first, then
    // "Лист3" if that is taken. A name that was given skips the loop, and checkSheetName() refuses
    // it if it is a duplicate.
    for (int i = sheetCount() + 1; n.isEmpty() || (name.isEmpty() && findSheet(n)); ++i)
        n = QStringLiteral("Лист%1").arg(i);
    d_->checkSheetName(n, nullptr);
    d_->sheetsChanged = true;
    return d_->makeSheet(n);
}

void Workbook::save(const QString& path)
{
    const QString file = xlsxPath(path);
    checkWritable(file);
    writeXlsx(*d_, file);
    // Reached only when writing did not throw, so a failed save keeps the earlier path.
    d_->path = file;
}

const QString& Workbook::path() const
{
    return d_->path;
}

QString damaged(const QString& path)
{
    return QStringLiteral("Файл %1 поврежден или не является книгой EXCEL").arg(QDir::toNativeSeparators(path));
}

QString xlsxPath(const QString& path)
{
    // "rstz.xls" and "rstz.XLS" both become "rstz.xlsx"; a name already ending in ".xlsx" does not
    // match and is returned unchanged.
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return path.left(path.size() - 4) + QStringLiteral(".xlsx");
    return path;
}

} // namespace sheet

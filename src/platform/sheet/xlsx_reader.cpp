// Reading an .xlsx into the model: values, formulas, styles, merges, row and column formats, comments.
// The package stays in memory so that a save keeps every part the program did not change.
#include "platform/sheet/error.h"
#include "platform/sheet/formula.h"
#include "platform/sheet/workbook_data.h"
#include "platform/sheet/xlsx_package.h"
#include "platform/sheet/xlsx_styles.h"
#include "platform/sheet/zip_package.h"

#include <QRegularExpression>
#include <pugixml.hpp>

namespace sheet {
namespace {

// Undoes the file format's _xHHHH_ escapes of characters XML cannot hold.
QString unescape(const char* utf8)
{
    QString s = QString::fromUtf8(utf8);
    // Strings without the prefix, the common case, skip the regular expression.
    if (!s.contains(QStringLiteral("_x")))
        return s;
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    // Each match adds the text before it and one UTF-16 unit, so "a_x000A_b" becomes a, line feed,
    // b. An escaped underscore works too: in "_x005F_x000A_" the first match uses up the
    // underscore, the rest no longer matches, and the result is the literal "_x000A_".
    for (auto it = re.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out + s.mid(last);
}

// Text of a string item or comment: its runs joined, phonetic hints left out.
QString runText(pugi::xml_node n)
{
    QString text;
    // Only direct children are looked at, so text nested in a phonetic element is passed over.
    for (pugi::xml_node c : n.children()) {
        if (std::strcmp(c.name(), "t") == 0)
            text += unescape(c.text().get());
        else if (std::strcmp(c.name(), "r") == 0)
            text += unescape(c.child("t").text().get());
    }
    return text;
}

pugi::xml_document parsePart(WorkbookData& book, const QString& name, const QString& path)
{
    pugi::xml_document doc;
    const Part* p = book.findPart(name);
    // A missing part and a malformed one end in the same error. The returned document owns the
    // tree, so callers must keep it for as long as they use nodes from it.
    if (!p || !doc.load_buffer(p->bytes.constData(), size_t(p->bytes.size())))
        throw Error(damaged(path));
    return doc;
}

void readStrings(WorkbookData& book, const QString& name, const QString& path)
{
    const pugi::xml_document doc = parsePart(book, name, path);
    for (pugi::xml_node si : doc.child("sst").children("si")) {
        // Cells refer to strings by position, so an item without text still has to take its place
        // in the list.
        book.sharedStrings << runText(si);
        // Grows in step with sharedStrings; true for an item that has direct text and no formatted
        // runs.
        book.plainSharedString.push_back(si.child("t") && !si.child("r"));
    }
}

void readLine(LineProps& p, pugi::xml_node n, const char* sizeAttr, bool sizeKept, size_t styleCount)
{
    // Without sizeKept the size stays at its default, which is how a row with an automatic height
    // is told from one with a set height.
    if (sizeKept)
        p.size = n.attribute(sizeAttr).as_double();
    p.hidden = n.attribute("hidden").as_bool();
    // Clamping comes before the narrowing cast: 9 becomes 7 and -1 becomes 0.
    p.outlineLevel = uint8_t(std::clamp(n.attribute("outlineLevel").as_int(), 0, 7));
    p.collapsed = n.attribute("collapsed").as_bool();
    // Rows and columns name their style attribute differently; the size attribute tells which kind
    // of line this is.
    const int style = n.attribute(std::strcmp(sizeAttr, "ht") == 0 ? "s" : "style").as_int(-1);
    // An index outside the style table becomes -1, no style, so the styles must be loaded before
    // any line is read.
    p.style = style >= 0 && size_t(style) < styleCount ? style : -1;
}

// The first cell of a shared formula: its text without "=", and the position from which the other
// cells' offsets are measured.
struct SharedFormula {
    QString formula;
    int row, column;
};

Value cellValue(const WorkbookData& book, pugi::xml_node c, const char* type, int32_t& sst)
{
    const pugi::xml_node v = c.child("v");
    if (std::strcmp(type, "s") == 0) {
        const int i = v.text().as_int(-1);
        // A bad string index gives an empty value instead of failing the whole load, and leaves
        // sst untouched.
        if (i < 0 || i >= book.sharedStrings.size())
            return {};
        // Keeping the index lets appendCell point at the same string item again on save.
        sst = i;
        return book.sharedStrings[i];
    }
    if (std::strcmp(type, "inlineStr") == 0)
        return runText(c.child("is"));
    // Comes after the inline case, because inline text sits in the "is" element and needs no "v".
    if (!v)
        return {};
    if (std::strcmp(type, "str") == 0)
        return unescape(v.text().get());
    if (std::strcmp(type, "b") == 0)
        return Value::boolean(v.text().as_int() != 0);
    if (std::strcmp(type, "e") == 0)
        return Value::error(QString::fromUtf8(v.text().get()));
    if (std::strcmp(type, "d") == 0) {
        const QDateTime dt = QDateTime::fromString(QString::fromUtf8(v.text().get()), Qt::ISODate);
        // The time is added as a fraction of a day: 12:00 is 43200000 ms, which adds 0.5.
        return dt.isValid() ? Value(book.dateToSerial(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0)
                            : Value();
    }
    return v.text().as_double();
}

void readCells(WorkbookData& book, Sheet& sheet, pugi::xml_node data)
{
    // Shared formula numbers are local to a sheet, so the map starts empty for each one.
    std::map<int, SharedFormula> shared;
    int rowNumber = 0;
    for (pugi::xml_node row : data.children("row")) {
        // A row without a number follows the previous one.
        rowNumber = row.attribute("r").as_int(rowNumber + 1);
        if (rowNumber < 1 || rowNumber > kMaxRows)
            continue;
        const bool custom = row.attribute("customHeight").as_bool();
        LineProps props;
        // The "ht" value counts only with customHeight; otherwise it is a stored automatic height
        // and is dropped.
        readLine(props, row, "ht", custom, book.styles.size());
        // A row's style index applies only when customFormat is set.
        if (!row.attribute("customFormat").as_bool())
            props.style = -1;
        // Rows with default properties are not stored, which keeps the map sparse.
        if (!(props == LineProps()))
            sheet.rowPropsForWrite()[rowNumber] = props;
        int column = 0;
        for (pugi::xml_node c : row.children("c")) {
            // A cell without a reference takes the column after the last valid one: after C2, such
            // a cell in row 2 is D2.
            const CellRef ref = c.attribute("r") ? CellRef::parse(QString::fromUtf8(c.attribute("r").value()))
                                                 : CellRef{rowNumber, column + 1};
            if (!ref.isValid())
                continue;
            column = ref.column;
            Cell& cell = sheet.cellForWrite(ref.row, ref.column);
            const uint32_t style = c.attribute("s").as_uint();
            // An unknown style index falls back to 0, which exists because readXlsx ensures at
            // least one style.
            cell.style = style < book.styles.size() ? style : 0;
            cell.value = cellValue(book, c, c.attribute("t").as_string("n"), cell.sharedString);
            const pugi::xml_node f = c.child("f");
            if (!f)
                continue;
            QString text = unescape(f.text().get());
            if (std::strcmp(f.attribute("t").value(), "shared") == 0) {
                const int si = f.attribute("si").as_int();
                // The cell that carries the text defines the shared formula, and the others have
                // just its number. A definition in B1 used from B3 is translated by 2 rows and 0
                // columns. The definition has to come first in the file; a cell whose number is
                // not yet known keeps its value and gets no formula.
                if (!text.isEmpty())
                    shared[si] = SharedFormula{text, ref.row, ref.column};
                else if (const auto it = shared.find(si); it != shared.end())
                    text = translateFormula(it->second.formula, ref.row - it->second.row, ref.column - it->second.column);
            }
            // The file stores formulas without "=", the model with it; appendCell strips it again.
            if (!text.isEmpty())
                cell.formula = u'=' + text;
        }
    }
}

void readComments(WorkbookData& book, Sheet& sheet, const QString& path)
{
    // A sheet without a relationships part has no comments to find, which is not an error.
    if (!book.findPart(relsPathOf(sheet.partName)))
        return;
    const Rels rels(book, sheet.partName);
    for (const QString& part : rels.targetsOfType(reltype::kComments)) {
        // A comments part that is named by a relationship but absent from the package fails the
        // load.
        const pugi::xml_document doc = parsePart(book, part, path);
        for (pugi::xml_node c : doc.child("comments").child("commentList").children("comment")) {
            const CellRef ref = CellRef::parse(QString::fromUtf8(c.attribute("ref").value()));
            if (ref.isValid())
                sheet.setComment(ref.row, ref.column, runText(c.child("text")));
        }
    }
}

void readSheet(WorkbookData& book, Sheet& sheet, const QString& path)
{
    const pugi::xml_document doc = parsePart(book, sheet.partName, path);
    const pugi::xml_node root = doc.child("worksheet");
    auto& cols = sheet.columnPropsForWrite();
    for (pugi::xml_node col : root.child("cols").children("col")) {
        LineProps p;
        readLine(p, col, "width", true, book.styles.size());
        // The span is cut to the sheet's limits and copied to each column in it. A missing "max"
        // reads as 0, so the loop does not run. writeColumns joins equal neighbours again.
        const int first = std::max(1, col.attribute("min").as_int());
        const int last = std::min(kMaxColumns, col.attribute("max").as_int());
        for (int i = first; i <= last; ++i)
            cols[i] = p;
    }
    readCells(book, sheet, root.child("sheetData"));
    for (pugi::xml_node m : root.child("mergeCells").children("mergeCell")) {
        const Range r = Range::parse(QString::fromUtf8(m.attribute("ref").value()));
        sheet.merge(r);
    }
    readComments(book, sheet, path);
    // Stays last, after the cells, merges and comments, since those steps all write to the sheet.
    sheet.markUnchanged();
}

} // namespace

void readXlsx(WorkbookData& book, const QString& path)
{
    book.parts = readZip(path, damaged(path));
    // The empty owner name selects the package's own relationships. The workbook part is found by
    // its relationship type, so its path is not fixed.
    const QStringList main = book.findPart(QStringLiteral("_rels/.rels"))
        ? Rels(book, QString()).targetsOfType(reltype::kOfficeDocument)
        : QStringList();
    if (main.isEmpty() || !book.findPart(main.first()))
        throw Error(damaged(path));
    const Rels rels(book, main.first());
    const pugi::xml_document wb = parsePart(book, main.first(), path);
    const pugi::xml_node root = wb.child("workbook");
    book.date1904 = root.child("workbookPr").attribute("date1904").as_bool();
    if (const QString styles = rels.targetsOfType(reltype::kStyles).value(0); book.findPart(styles)) {
        // An error from the styles is replaced by one that names the file being opened.
        try {
            readStyles(book, book.findPart(styles)->bytes);
        } catch (const Error&) {
            throw Error(damaged(path));
        }
    }
    // Cells and their fallback rely on style 0, so a book without styles gets a default one.
    if (book.styles.empty()) {
        book.intern(Style());
        book.fileStyleCount = 1;
    }
    // Strings and styles are loaded before the sheets, because readCells looks up string indexes
    // and checks style indexes against the loaded lists.
    if (const QString strings = rels.targetsOfType(reltype::kStrings).value(0); book.findPart(strings))
        readStrings(book, strings, path);
    for (pugi::xml_node s : root.child("sheets").children("sheet")) {
        const QString part = rels.targetOf(QString::fromUtf8(s.attribute("r:id").value()));
        if (!book.findPart(part))
            continue;    // a chart sheet or a missing part: not a worksheet we can hold
        const Part* p = book.findPart(part);
        if (!p->bytes.contains("<worksheet") && !p->bytes.contains(":worksheet"))
            continue;    // a chart sheet
        // Sheets are created in the order the workbook lists them, which need not be the order of
        // the part names.
        Sheet& sheet = book.makeSheet(QString::fromUtf8(s.attribute("name").value()));
        sheet.partName = part;
        readSheet(book, sheet, path);
    }
    // A book in which no worksheet could be read is treated as damaged.
    if (book.sheets.empty())
        throw Error(damaged(path));
}

} // namespace sheet

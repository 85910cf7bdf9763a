// Worksheet XML: rows and cells by a fast string builder, the rest of a template's sheet kept through pugixml.
#include "platform/sheet/xlsx_sheet.h"

#include "platform/sheet/error.h"
#include "platform/sheet/xml_text.h"

#include <pugixml.hpp>
#include <sstream>

namespace sheet {
namespace {

// Writes a sheet of the model as worksheet XML, and its comments as a comments part and a VML
// drawing. worksheetXml starts from the original part, or from this skeleton when there is none,
// replaces the elements the model holds and leaves the other children in the tree. Cells bypass
// pugixml for speed: sheetData builds them as text, which takes the place of a marker in the
// serialised document. New cell texts are added to the caller's StringTable on the way, so that
// table is complete only once the sheets using it have been written.
const char kEmptySheet[] =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"12.75\"/>"
    "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

// Children of a worksheet in the order the file format requires.
const char* const kOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks",
    "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties",
    "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture",
    "oleObjects", "controls", "webPublishItems", "tableParts", "extLst",
};

int orderOf(const char* name)
{
    for (size_t i = 0; i < std::size(kOrder); ++i)
        if (std::strcmp(kOrder[i], name) == 0)
            return int(i);
    // Unlisted elements rank after all listed ones, so a listed child is placed before them.
    return int(std::size(kOrder));
}

// A fresh empty child `name` at its place among the worksheet's children (an old one is removed).
pugi::xml_node placeChild(pugi::xml_node root, const char* name)
{
    // remove_child takes out the first child of that name and does nothing when there is none.
    root.remove_child(name);
    const int rank = orderOf(name);
    // The new child goes before the first one of higher rank: mergeCells (14) between sheetData
    // (5) and pageMargins (20) lands before pageMargins.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        if (orderOf(n.name()) > rank)
            return root.insert_child_before(name, n);
    return root.append_child(name);
}

// Holds no character that XML escapes, so it appears unchanged in the serialised text and can be
// searched for.
const char kDataMark[] = "@@sheet-data@@";

void appendRef(std::string& out, const std::vector<std::string>& columns, size_t column, int row)
{
    // The column is a zero-based index and the row is one-based: column 2, row 7 gives "C7".
    out += columns[column];
    appendInt(out, row);
}

void appendRowOpen(std::string& out, int row, const LineProps* p)
{
    out += "<row r=\"";
    appendInt(out, row);
    out += '"';
    if (p) {
        // A size of 0 means an automatic height and writes nothing. customHeight goes with "ht"
        // because readCells ignores a height without it.
        if (p->size > 0) {
            out += " ht=\"";
            appendDouble(out, p->size);
            out += "\" customHeight=\"1\"";
        }
        if (p->hidden)
            out += " hidden=\"1\"";
        if (p->outlineLevel > 0) {
            out += " outlineLevel=\"";
            appendInt(out, p->outlineLevel);
            out += '"';
        }
        if (p->collapsed)
            out += " collapsed=\"1\"";
        // Neither -1 (no style) nor the default style 0 is written. customFormat makes the style
        // count when the file is read again.
        if (p->style > 0) {
            out += " s=\"";
            appendInt(out, p->style);
            out += "\" customFormat=\"1\"";
        }
    }
    out += '>';
}

void appendCell(std::string& out, const Cell& c, const std::vector<std::string>& columns, size_t column, int row,
                StringTable& strings)
{
    const Value& v = c.value;
    out += "<c r=\"";
    appendRef(out, columns, column, row);
    out += '"';
    if (c.style != 0) {
        out += " s=\"";
        appendInt(out, c.style);
        out += '"';
    }
    const bool formula = !c.formula.isEmpty();
    // A text result of a formula is stored in the cell as "str", while plain text is an index into
    // the shared strings, "s". Numbers need no type, being the default.
    switch (v.kind()) {
    case ValueKind::Text: out += formula ? " t=\"str\"" : " t=\"s\""; break;
    case ValueKind::Boolean: out += " t=\"b\""; break;
    case ValueKind::Error: out += " t=\"e\""; break;
    default: break;
    }
    // A cell that has only a style closes here, without a value.
    if (v.isEmpty() && !formula) {
        out += "/>";
        return;
    }
    out += '>';
    if (formula) {
        out += "<f>";
        // Skips the leading "=" of the model's formula: "=SUM(A1:A2)" is stored as "SUM(A1:A2)".
        appendEscaped(out, QStringView(c.formula).mid(1));
        out += "</f>";
    }
    switch (v.kind()) {
    // Reached by a formula with no computed result, which is written with its "f" element alone.
    case ValueKind::Empty: break;
    case ValueKind::Number:
        out += "<v>";
        appendDouble(out, v.number());
        out += "</v>";
        break;
    case ValueKind::Boolean: out += v.number() != 0 ? "<v>1</v>" : "<v>0</v>"; break;
    case ValueKind::Text:
        out += "<v>";
        // An index kept from reading is used as it is, so the cell stays on its original string
        // item, formatted runs included. The text is not compared with that item, so sharedString
        // must be negative once the text no longer belongs to it.
        if (formula)
            appendEscaped(out, v.text());
        else
            appendInt(out, c.sharedString >= 0 ? c.sharedString : strings.add(v.text()));
        out += "</v>";
        break;
    case ValueKind::Error:
        out += "<v>";
        appendEscaped(out, v.text());
        out += "</v>";
        break;
    }
    out += "</c>";
}

std::string sheetData(const Sheet& sheet, StringTable& strings)
{
    const auto& rows = sheet.rows();
    const auto& props = sheet.allRowProps();
    std::vector<std::string> columns(size_t(sheet.lastColumn()));
    // Column names are built once per sheet rather than for each cell. appendRef indexes this list
    // unchecked, so lastColumn() has to cover the longest row.
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = columnName(int(i) + 1).toStdString();
    std::string out;
    out.reserve(rows.size() * 64);
    auto prop = props.begin();
    // Row properties may lie below the last row with cells: 10 rows of cells and a hidden row 50
    // give 50.
    const int lastRow = std::max(int(rows.size()), props.empty() ? 0 : props.rbegin()->first);
    for (int r = 1; r <= lastRow; ++r) {
        // The map is sorted by row, so one iterator moves along with r and no lookup per row is
        // needed.
        while (prop != props.end() && prop->first < r)
            ++prop;
        const LineProps* p = prop != props.end() && prop->first == r && !(prop->second == LineProps()) ? &prop->second
                                                                                                     : nullptr;
        // Row r is stored at rows[r - 1]; past the stored rows there are just properties to write.
        const std::vector<Cell>* line = r <= int(rows.size()) ? &rows[r - 1] : nullptr;
        const bool anyCell = line && std::any_of(line->begin(), line->end(), [](const Cell& c) {
            return !c.value.isEmpty() || !c.formula.isEmpty() || c.style != 0;
        });
        // Blank rows are left out, and the row numbers in the file bridge the gap. A row with
        // properties but no cells is still written.
        if (!anyCell && !p)
            continue;
        appendRowOpen(out, r, p);
        if (line)
            for (size_t c = 0; c < line->size(); ++c) {
                const Cell& cell = (*line)[c];
                // The same test as for anyCell: a blank cell with style 0 carries nothing, and the
                // explicit cell references allow it to be skipped.
                if (!cell.value.isEmpty() || !cell.formula.isEmpty() || cell.style != 0)
                    appendCell(out, cell, columns, c, r, strings);
            }
        out += "</row>";
    }
    return out;
}

void writeColumns(pugi::xml_node root, const Sheet& sheet)
{
    const auto& cols = sheet.allColumnProps();
    pugi::xml_node node;
    for (auto it = cols.begin(); it != cols.end();) {
        auto end = std::next(it);
        int last = it->first;
        // Neighbouring columns with equal properties share one element: 2, 3 and 4 alike give min
        // 2, max 4. A gap or a difference ends the run.
        while (end != cols.end() && end->first == last + 1 && end->second == it->second) {
            last = end->first;
            ++end;
        }
        const LineProps& p = it->second;
        if (!(p == LineProps())) {
            // The parent is created with the first column that needs it, because the format does
            // not allow an empty "cols".
            if (!node)
                node = placeChild(root, "cols");
            pugi::xml_node col = node.append_child("col");
            col.append_attribute("min") = it->first;
            col.append_attribute("max") = last;
            if (p.size > 0) {
                col.append_attribute("width") = p.size;
                col.append_attribute("customWidth") = 1;
            }
            if (p.style > 0)
                col.append_attribute("style") = p.style;
            if (p.hidden)
                col.append_attribute("hidden") = 1;
            if (p.outlineLevel > 0)
                col.append_attribute("outlineLevel") = p.outlineLevel;
            if (p.collapsed)
                col.append_attribute("collapsed") = 1;
        }
        it = end;
    }
}

int maxLevel(const std::map<int, LineProps>& lines)
{
    int level = 0;
    for (const auto& [i, p] : lines)
        level = std::max(level, int(p.outlineLevel));
    return level;
}

void setAttr(pugi::xml_node n, const char* name, int value)
{
    // Removing first avoids a duplicate attribute and clears an old value; at 0 the attribute
    // stays absent, which means no outline.
    n.remove_attribute(name);
    if (value > 0)
        n.append_attribute(name) = value;
}

} // namespace

int StringTable::add(const QString& s)
{
    const auto it = index.constFind(s);
    if (it != index.constEnd())
        return *it;
    // New strings are numbered after the first `base` ones: with base 100 and two already added,
    // the next gets 102. A repeated text returns its earlier index.
    const int i = base + int(added.size());
    added.push_back(s);
    index.insert(s, i);
    return i;
}

QByteArray worksheetXml(const Sheet& sheet, const QByteArray& original, StringTable& strings,
                        const QString& drawingRelId)
{
    pugi::xml_document doc;
    // An empty `original` stands for a sheet with no part in the package yet.
    const bool ok = original.isEmpty() ? doc.load_string(kEmptySheet)
                                       : doc.load_buffer(original.constData(), size_t(original.size()));
    if (!ok)
        throw Error(QStringLiteral("Поврежден лист \"%1\" книги").arg(sheet.name()));
    pugi::xml_node root = doc.child("worksheet");
    const int lastRow = sheet.lastRow(), lastColumn = sheet.lastColumn();
    // A sheet without cells still gets a valid reference, "A1".
    placeChild(root, "dimension").append_attribute("ref") =
        (lastRow > 0 && lastColumn > 0 ? Range(1, 1, lastRow, lastColumn).name() : QStringLiteral("A1"))
            .toUtf8().constData();
    pugi::xml_node format = root.child("sheetFormatPr");
    // An existing element keeps its other attributes; just the two outline levels below are set
    // anew.
    if (!format)
        (format = placeChild(root, "sheetFormatPr")).append_attribute("defaultRowHeight") = 12.75;
    setAttr(format, "outlineLevelRow", maxLevel(sheet.allRowProps()));
    setAttr(format, "outlineLevelCol", maxLevel(sheet.allColumnProps()));
    // writeColumns replaces the old element only when it has something to write, so the old one is
    // removed here in case no column has properties left.
    root.remove_child("cols");
    writeColumns(root, sheet);
    // Holds the place of the cells until the tree has been serialised, and discards the old rows.
    placeChild(root, "sheetData").text().set(kDataMark);
    // Removed even when there are no merges, so that ranges undone in the model do not survive
    // from the original.
    root.remove_child("mergeCells");
    if (!sheet.merges().empty()) {
        pugi::xml_node merges = placeChild(root, "mergeCells");
        merges.append_attribute("count") = int(sheet.merges().size());
        for (const Range& m : sheet.merges())
            merges.append_child("mergeCell").append_attribute("ref") = m.name().toUtf8().constData();
    }
    // Without a drawing id the sheet ends up with no link to a comment drawing.
    root.remove_child("legacyDrawing");
    // The r:id attribute below needs its prefix declared, and an original sheet may lack the
    // declaration.
    if (!drawingRelId.isEmpty() && !root.attribute("xmlns:r"))
        root.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    if (!drawingRelId.isEmpty())
        placeChild(root, "legacyDrawing").append_attribute("r:id") = drawingRelId.toUtf8().constData();

    std::ostringstream os;
    doc.save(os, "", pugi::format_raw);
    std::string xml = os.str();
    const size_t mark = xml.find(kDataMark);
    // The length leaves out the terminating null of the array. The cell text goes in after
    // serialising, so pugixml does not escape it again; the builder has escaped it already.
    xml.replace(mark, sizeof kDataMark - 1, sheetData(sheet, strings));
    return QByteArray::fromStdString(xml);
}

QByteArray commentsXml(const Sheet& sheet)
{
    // All comments share one author with an empty name, to which authorId 0 refers.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<authors><author></author></authors><commentList>";
    for (const auto& [rc, text] : sheet.comments()) {
        out += "<comment ref=\"";
        out += CellRef{rc.first, rc.second}.name().toStdString();
        out += "\" authorId=\"0\"><text><r>";
        // The text goes out as a single run without formatting, a form that runText reads back.
        appendTextElement(out, text);
        out += "</r></text></comment>";
    }
    out += "</commentList></comments>";
    return QByteArray::fromStdString(out);
}

QByteArray commentsVml(const Sheet& sheet, int drawing)
{
    std::string out =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + std::to_string(drawing) + "\"/></o:shapelayout>"
        "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
        "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    // Each drawing takes its shape ids from a block of 1024 that the idmap above claims by number:
    // drawing 1 starts at 1025, drawing 2 at 2049. Sheets of one book therefore need different
    // drawing numbers.
    int shape = drawing * 1024 + 1;
    for (const auto& [rc, text] : sheet.comments()) {
        // VML counts rows and columns from 0, the model from 1: B3 becomes row 2, column 1.
        const int row = rc.first - 1, col = rc.second - 1;
        char buf[160];
        out += "<v:shape id=\"_x0000_s";
        appendInt(out, shape++);
        out += "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;"
               "width:108pt;height:59.25pt;z-index:1;visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
               "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
               "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\">"
               "</div></v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/>";
        // Pairs of cell index and pixel offset for left, top, right and bottom. B3 gives columns 2
        // to 4 and rows 1 to 5, so the box opens to the right of its cell; for row 1 the top is
        // held at 0.
        std::snprintf(buf, sizeof buf, "<x:Anchor>%d, 15, %d, 10, %d, 15, %d, 4</x:Anchor>", col + 1,
                      std::max(0, row - 1), col + 3, row + 3);
        out += buf;
        // Row and Column tie the shape to its cell. The comment's text is not repeated here, as it
        // is stored by commentsXml.
        std::snprintf(buf, sizeof buf, "<x:AutoFill>False</x:AutoFill><x:Row>%d</x:Row><x:Column>%d</x:Column>", row,
                      col);
        out += buf;
        out += "</x:ClientData></v:shape>";
    }
    out += "</xml>";
    return QByteArray::fromStdString(out);
}

} // namespace sheet

// Reading and extending the styles part (fonts, fills, borders, number formats, cell formats).
#include "platform/sheet/xlsx_styles.h"

#include "platform/sheet/error.h"
#include "platform/sheet/xlsx_package.h"

#include <QHash>
#include <pugixml.hpp>
#include <sstream>

namespace sheet {
namespace {

// Built-in number formats that a file refers to by number only.
const QHash<int, QString>& builtinFormats()
{
    // Built once and then shared by the reader and the writer. Numbers with no entry, such as 5 to
    // 8, end up as "General" in readStyles unless the file declares them itself. The code for 13
    // is split into adjacent literals because a question mark pair followed by a slash is a
    // trigraph, which a compiler that honours trigraphs turns into a backslash.
    static const QHash<int, QString> f = {
        {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
        {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?" "?/?" "?"}, {14, "dd.mm.yyyy"}, {15, "d-mmm-yy"}, {16, "d-mmm"},
        {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
        {22, "dd.mm.yyyy h:mm"}, {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"}, {49, "@"},
    };
    return f;
}

// One row of a table tying an attribute word of the file format to the number of a model enum. The
// numbers are cast straight to HAlign, VAlign and BorderWeight, so they have to change together
// with those enums.
struct Named {
    const char* name;
    uint8_t value;
};
constexpr Named kHAlign[] = {{"general", 0}, {"left", 1}, {"center", 2}, {"right", 3}, {"fill", 4},
                             {"justify", 5}, {"centerContinuous", 6}, {"distributed", 7}};
constexpr Named kVAlign[] = {{"bottom", 0}, {"top", 1}, {"center", 2}, {"justify", 3}, {"distributed", 4}};
// Many styles share one weight, so reading loses detail. The first row with a given value is the
// one written back, so the order matters: "dashed" reads as 2, and a new style with weight 2 is
// saved as "thin".
constexpr Named kBorder[] = {{"none", 0}, {"hair", 1}, {"thin", 2}, {"medium", 3}, {"thick", 4},
                             {"dotted", 1}, {"dashed", 2}, {"double", 4}, {"mediumDashed", 3},
                             {"dashDot", 2}, {"mediumDashDot", 3}, {"dashDotDot", 2},
                             {"mediumDashDotDot", 3}, {"slantDashDot", 3}};

// A word missing from the table gives 0, which is the default in all three tables, so an
// unfamiliar attribute value doesn't stop the load.
template <size_t N>
uint8_t lookup(const Named (&table)[N], const char* name)
{
    for (const Named& n : table)
        if (std::strcmp(n.name, name) == 0)
            return n.value;
    return 0;
}

// Takes the first match; a value without a row falls back to the table's first name.
template <size_t N>
const char* nameOf(const Named (&table)[N], uint8_t value)
{
    for (const Named& n : table)
        if (n.value == value)
            return n.name;
    return table[0].name;
}

// The first attribute found wins, in the order rgb, theme, indexed. A missing node, or one with
// none of these, gives a default-constructed Color.
Color readColor(pugi::xml_node c)
{
    if (!c)
        return {};
    if (auto a = c.attribute("rgb"))
        return Color::fromRgbHex(uint32_t(std::stoul(a.value(), nullptr, 16)));
    if (auto a = c.attribute("theme"))
        return Color::theme(a.as_int(), c.attribute("tint").as_double());
    if (auto a = c.attribute("indexed")) {
        const int i = a.as_int();
        // Palette slots count from 1. File indexes 0 to 7 and 8 to 15 name the same eight colours,
        // so both 0 and 8 become slot 1, and 63 becomes slot 56.
        return i < 8 ? Color::palette(i + 1) : Color::palette(i - 7);
    }
    return {};
}

// A theme colour keeps its index and tint, so it still follows the workbook's theme; a zero tint
// is left out because readColor takes a missing one as 0. Other colours are written as hex with a
// full alpha byte in front: 0x00FF00 becomes "FF00FF00".
void writeColor(pugi::xml_node parent, const char* name, const Color& c)
{
    pugi::xml_node n = parent.append_child(name);
    if (c.isTheme()) {
        n.append_attribute("theme") = c.themeIndex();
        if (c.tint() != 0)
            n.append_attribute("tint") = c.tint();
    } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "FF%06X", c.rgbValue());
        n.append_attribute("rgb") = buf;
    }
}

// Cell formats refer to fonts, fills and borders by position, and a vector gives that access
// without walking the siblings for each format.
std::vector<pugi::xml_node> children(pugi::xml_node parent, const char* name)
{
    std::vector<pugi::xml_node> v;
    for (pugi::xml_node n : parent.children(name))
        v.push_back(n);
    return v;
}

void applyFont(Style& s, pugi::xml_node f)
{
    s.fontName = QString::fromUtf8(f.child("name").attribute("val").value());
    s.fontSize = f.child("sz").attribute("val").as_double();
    // A flag element counts as set by its mere presence: "b" without val is bold, and only a false
    // val such as "0" turns it off.
    const auto on = [&](const char* tag) {
        pugi::xml_node n = f.child(tag);
        return n && n.attribute("val").as_bool(true);
    };
    s.bold = on("b");
    s.italic = on("i");
    // An underline element without val means a single line, so only an explicit "none" clears the
    // flag. Other kinds all become the same boolean.
    s.underline = f.child("u") && std::strcmp(f.child("u").attribute("val").as_string("single"), "none") != 0;
    s.fontColor = readColor(f.child("color"));
}

void applyBorder(Style& s, pugi::xml_node b)
{
    const auto weight = [&](const char* edge) {
        return BorderWeight(lookup(kBorder, b.child(edge).attribute("style").as_string("none")));
    };
    s.left = weight("left");
    s.right = weight("right");
    s.top = weight("top");
    s.bottom = weight("bottom");
}

void setCount(pugi::xml_node list, int count)
{
    pugi::xml_attribute a = list.attribute("count");
    (a ? a : list.append_attribute("count")).set_value(count);
}

// Raw format adds no indents or line breaks, so nodes built the same way give the same text and
// can be compared as keys.
std::string nodeText(pugi::xml_node n)
{
    std::ostringstream os;
    n.print(os, "", pugi::format_raw);
    return os.str();
}

// Adds `build`'s node under `list` unless an equal one was added before; returns its index.
int addUnique(pugi::xml_node list, QHash<QByteArray, int>& seen, const std::function<void(pugi::xml_node)>& build)
{
    // The node is built in a scratch document first, so that a duplicate never touches the real
    // list.
    pugi::xml_document scratch;
    build(scratch);
    const QByteArray key = QByteArray::fromStdString(nodeText(scratch.first_child()));
    if (const auto it = seen.find(key); it != seen.end())
        return *it;
    // The index is the number of children before the append, as the format counts from 0. With one
    // font in the list, the first new font gets 1 and the next different one 2. `seen` starts
    // empty in appendStyles, so records already in the file are not reused.
    const int index = int(std::distance(list.children().begin(), list.children().end()));
    list.append_copy(scratch.first_child());
    setCount(list, index + 1);
    seen.insert(key, index);
    return index;
}

// Returns the named child, creating it if needed just ahead of `before`, or at the end when that
// one is missing. The styles part has a fixed order of sections, hence the neighbour.
pugi::xml_node ensure(pugi::xml_node root, const char* name, const char* before)
{
    if (pugi::xml_node n = root.child(name))
        return n;
    pugi::xml_node next = root.child(before);
    return next ? root.insert_child_before(name, next) : root.append_child(name);
}

} // namespace

void readStyles(WorkbookData& book, const QByteArray& xml)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), size_t(xml.size())))
        throw Error(QStringLiteral("Повреждена таблица стилей книги"));
    const pugi::xml_node root = doc.child("styleSheet");
    // The file's own declarations are laid over the built-in ones, so a file may redefine a
    // built-in number.
    QHash<int, QString> formats = builtinFormats();
    for (pugi::xml_node f : root.child("numFmts").children("numFmt"))
        formats[f.attribute("numFmtId").as_int()] = QString::fromUtf8(f.attribute("formatCode").value());
    const auto fonts = children(root.child("fonts"), "font");
    const auto fills = children(root.child("fills"), "fill");
    const auto borders = children(root.child("borders"), "border");
    for (pugi::xml_node xf : root.child("cellXfs").children("xf")) {
        Style s;
        s.numberFormat = formats.value(xf.attribute("numFmtId").as_int(), QStringLiteral("General"));
        // An index outside its list is skipped and leaves that part of the Style at its defaults.
        // A missing attribute reads as 0 and so picks the first record.
        if (const size_t i = xf.attribute("fontId").as_uint(); i < fonts.size())
            applyFont(s, fonts[i]);
        if (const size_t i = xf.attribute("fillId").as_uint(); i < fills.size()) {
            // Only solid fills are taken into the model. In a solid pattern the visible colour is
            // fgColor, not bgColor.
            const pugi::xml_node p = fills[i].child("patternFill");
            if (std::strcmp(p.attribute("patternType").value(), "solid") == 0)
                s.fill = readColor(p.child("fgColor"));
        }
        if (const size_t i = xf.attribute("borderId").as_uint(); i < borders.size())
            applyBorder(s, borders[i]);
        const pugi::xml_node a = xf.child("alignment");
        s.horizontal = HAlign(lookup(kHAlign, a.attribute("horizontal").as_string("general")));
        s.vertical = VAlign(lookup(kVAlign, a.attribute("vertical").as_string("bottom")));
        s.wrap = a.attribute("wrapText").as_bool();
        // The file's records keep their numbers even when two of them look alike to this model.
        book.styles.push_back(s);
        book.styleIndex.emplace(s, uint32_t(book.styles.size() - 1));
    }
    // Marks the border between styles that came from the file and those added later; appendStyles
    // starts from here.
    book.fileStyleCount = book.styles.size();
}

QByteArray appendStyles(const WorkbookData& book, const QByteArray& xml)
{
    // The default flags drop the XML declaration, so it is asked for explicitly to stay in the
    // document.
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_declaration))
        throw Error(QStringLiteral("Повреждена таблица стилей книги"));
    pugi::xml_node root = doc.child("styleSheet");
    pugi::xml_node numFmts = ensure(root, "numFmts", "fonts");
    pugi::xml_node fonts = ensure(root, "fonts", "fills");
    pugi::xml_node fills = ensure(root, "fills", "borders");
    pugi::xml_node borders = ensure(root, "borders", "cellStyleXfs");
    pugi::xml_node xfs = ensure(root, "cellXfs", "cellStyles");

    QHash<QString, int> formatIds;
    // Only these built-in numbers are reused. A style with "dd.mm.yyyy" gets its own numFmt record
    // instead of number 14, so the written code decides how the cell looks, not the reader's
    // locale.
    for (auto it = builtinFormats().begin(); it != builtinFormats().end(); ++it)
        if (it.key() <= 4 || it.key() == 9 || it.key() == 10 || it.key() == 49)
            formatIds.insert(it.value(), it.key());
    // Custom formats start at 164 by convention. New numbers go above the highest one declared:
    // with 164 and 170 in the file the next is 171, and gaps are not filled.
    int nextFormat = 164;
    for (pugi::xml_node f : numFmts.children("numFmt")) {
        formatIds.insert(QString::fromUtf8(f.attribute("formatCode").value()), f.attribute("numFmtId").as_int());
        nextFormat = std::max(nextFormat, f.attribute("numFmtId").as_int() + 1);
    }
    QHash<QByteArray, int> seenFonts, seenFills, seenBorders;
    // Cells refer to a format by its position in book.styles, so each new style adds exactly one
    // xf, in order and without merging duplicates. The positions agree only if cellXfs already
    // holds fileStyleCount records.
    for (size_t i = book.fileStyleCount; i < book.styles.size(); ++i) {
        const Style& s = book.styles[i];
        int fmt = formatIds.value(s.numberFormat, -1);
        if (fmt < 0) {
            fmt = nextFormat++;
            pugi::xml_node n = numFmts.append_child("numFmt");
            n.append_attribute("numFmtId") = fmt;
            n.append_attribute("formatCode") = s.numberFormat.toUtf8().constData();
            formatIds.insert(s.numberFormat, fmt);
        }
        const int font = addUnique(fonts, seenFonts, [&](pugi::xml_node d) {
            pugi::xml_node f = d.append_child("font");
            if (s.bold) f.append_child("b");
            if (s.italic) f.append_child("i");
            if (s.underline) f.append_child("u");
            if (s.fontSize > 0) f.append_child("sz").append_attribute("val") = s.fontSize;
            if (s.fontColor.isSet()) writeColor(f, "color", s.fontColor);
            if (!s.fontName.isEmpty()) f.append_child("name").append_attribute("val") = s.fontName.toUtf8().constData();
            f.append_child("charset").append_attribute("val") = 204;
        });
        // Index 0 is the "none" fill by convention, so a style without a fill needs no record.
        const int fill = !s.fill.isSet() ? 0 : addUnique(fills, seenFills, [&](pugi::xml_node d) {
            pugi::xml_node p = d.append_child("fill").append_child("patternFill");
            p.append_attribute("patternType") = "solid";
            writeColor(p, "fgColor", s.fill);
            p.append_child("bgColor").append_attribute("indexed") = 64;
        });
        const int border = addUnique(borders, seenBorders, [&](pugi::xml_node d) {
            pugi::xml_node b = d.append_child("border");
            for (const auto& [edge, w] : {std::pair{"left", s.left}, {"right", s.right}, {"top", s.top},
                                          {"bottom", s.bottom}}) {
                // All four edges and the diagonal are written even when empty, in the order the
                // format expects; an edge without a style draws nothing.
                pugi::xml_node e = b.append_child(edge);
                if (w != BorderWeight::None) {
                    e.append_attribute("style") = nameOf(kBorder, uint8_t(w));
                    e.append_child("color").append_attribute("indexed") = 64;
                }
            }
            b.append_child("diagonal");
        });
        pugi::xml_node xf = xfs.append_child("xf");
        xf.append_attribute("numFmtId") = fmt;
        xf.append_attribute("fontId") = font;
        xf.append_attribute("fillId") = fill;
        xf.append_attribute("borderId") = border;
        xf.append_attribute("xfId") = 0;
        // These flags tell readers to use the values of this record rather than those of the cell
        // style behind it.
        for (const char* a : {"applyNumberFormat", "applyFont", "applyFill", "applyBorder", "applyAlignment"})
            xf.append_attribute(a) = 1;
        // General, bottom and no wrapping are what readStyles assumes when the element is missing,
        // so nothing is lost by leaving it out.
        if (s.horizontal != HAlign::General || s.vertical != VAlign::Bottom || s.wrap) {
            pugi::xml_node a = xf.append_child("alignment");
            if (s.horizontal != HAlign::General) a.append_attribute("horizontal") = nameOf(kHAlign, uint8_t(s.horizontal));
            if (s.vertical != VAlign::Bottom) a.append_attribute("vertical") = nameOf(kVAlign, uint8_t(s.vertical));
            if (s.wrap) a.append_attribute("wrapText") = 1;
        }
    }
    setCount(xfs, int(book.styles.size()));
    // `ensure` may have created an empty numFmts list. The format wants at least one entry in it,
    // so an unused list is taken out again.
    const auto count = std::distance(numFmts.children().begin(), numFmts.children().end());
    if (count == 0)
        root.remove_child(numFmts);
    else
        setCount(numFmts, int(count));
    return saveXml(doc);
}

} // namespace sheet

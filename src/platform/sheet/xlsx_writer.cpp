// Saving a workbook as .xlsx: changed sheets are written anew, every other part of the package is kept as read.
#include "platform/sheet/error.h"
#include "platform/sheet/formula.h"
#include "platform/sheet/workbook_data.h"
#include "platform/sheet/xlsx_package.h"
#include "platform/sheet/xlsx_sheet.h"
#include "platform/sheet/xlsx_styles.h"
#include "platform/sheet/xml_text.h"
#include "platform/sheet/zip_package.h"

#include <QRegularExpression>

namespace sheet {
namespace {

const char kNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Sheets, strings and comments need an override by part name, because the skeleton's default for
// the xml extension is plain application/xml. The VML type is registered for its extension
// instead.
const char kSheetType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char kStringsType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char kCommentsType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
const char kVmlType[] = "application/vnd.openxmlformats-officedocument.vmlDrawing";

// Children of a workbook part in the order the file format requires (for placing calcPr).
const char* const kWorkbookOrder[] = {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews",
                                      "sheets", "functionGroups", "externalReferences", "definedNames", "calcPr"};

// An empty source name stands for the package itself, whose relationships lead to the workbook
// part. Its location is looked up because a template may keep it somewhere other than
// xl/workbook.xml.
QString workbookPartName(WorkbookData& book)
{
    const QStringList t = Rels(book, QString()).targetsOfType(reltype::kOfficeDocument);
    if (t.isEmpty())
        throw Error(QStringLiteral("Поврежден состав книги"));
    return t.first();
}

// New strings are spliced in before the closing tag of the old part, so existing entries keep
// their indexes and untouched sheets stay valid. Without an old part a whole table is built. The
// total is the strings already known plus the added ones: 120 and 3 give 123.
QByteArray stringsPart(const QByteArray* old, const StringTable& strings)
{
    std::string added;
    for (const QString& s : strings.added) {
        added += "<si>";
        appendTextElement(added, s);
        added += "</si>";
    }
    const int total = strings.base + int(strings.added.size());
    if (!old || old->isEmpty()) {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
        out += kNs;
        out += "\" count=\"" + std::to_string(total) + "\" uniqueCount=\"" + std::to_string(total) + "\">";
        out += added;
        out += "</sst>";
        return QByteArray::fromStdString(out);
    }
    QByteArray xml = *old;
    // The last match is the root's closing tag. Inserting there first is harmless to the header
    // edit below, which finds its own positions afterwards.
    const qsizetype end = xml.lastIndexOf("</sst>");
    if (end < 0)
        throw Error(QStringLiteral("Повреждена таблица строк книги"));
    xml.insert(end, QByteArray::fromStdString(added));
    // The counts are hints to readers; keep them true.
    const qsizetype open = xml.indexOf("<sst");
    const qsizetype close = xml.indexOf('>', open);
    QString tag = QString::fromUtf8(xml.mid(open, close - open));
    // Both old attributes are removed before new ones are added, as a repeated attribute would
    // make the XML invalid. The text held in `tag` stops short of the closing bracket, which stays
    // in place.
    tag.remove(QRegularExpression(QStringLiteral("\\s(count|uniqueCount)=\"[^\"]*\"")));
    tag += QStringLiteral(" count=\"%1\" uniqueCount=\"%1\"").arg(total);
    xml.replace(open, close - open, tag.toUtf8());
    return xml;
}

// Replaces the sheet's comments and their drawing as a whole instead of editing them. `drawingId`
// is set only if the sheet has comments; otherwise it stays empty and worksheetXml refers to no
// drawing. The sheet needs its part name by now, since the relationships are looked up by it.
void writeComments(WorkbookData& book, const Sheet& sheet, ContentTypes& types, QString& drawingId)
{
    Rels rels(book, sheet.partName);
    for (const char* type : {reltype::kComments, reltype::kVml})
        for (const QString& old : rels.targetsOfType(type)) {
            removePart(book, old);
            types.remove(old);
        }
    // The relationships go only after the loop above has used them to find the parts to delete.
    rels.removeType(reltype::kComments);
    rels.removeType(reltype::kVml);
    if (!sheet.comments().empty()) {
        const QString comments = freePartName(book, QStringLiteral("xl/comments%1.xml"));
        putPart(book, comments, commentsXml(sheet));
        const QString vmlPattern = QStringLiteral("xl/drawings/vmlDrawing%1.vml");
        // The same number names the part and goes to commentsVml, which needs it to keep shape ids
        // distinct between sheets.
        const int drawing = freePartNumber(book, vmlPattern);
        const QString vml = vmlPattern.arg(drawing);
        putPart(book, vml, commentsVml(sheet, drawing));
        rels.add(reltype::kComments, comments);
        drawingId = rels.add(reltype::kVml, vml);
        types.addOverride(comments, kCommentsType);
        types.addDefault("vml", kVmlType);
    }
    rels.save();
}

// Makes the spreadsheet recalculate everything on opening, since the saved formulas may have
// outdated results.
void placeCalcPr(pugi::xml_node root)
{
    pugi::xml_node calc = root.child("calcPr");
    if (!calc) {
        pugi::xml_node after;
        // The walk ends with the last listed element that exists, and calcPr goes right after it.
        // A workbook with sheets and definedNames gets it after definedNames, and one made from
        // the skeleton gets it after sheets.
        for (const char* name : kWorkbookOrder)
            if (pugi::xml_node n = root.child(name))
                after = n;
        calc = after ? root.insert_child_after("calcPr", after) : root.append_child("calcPr");
    }
    // Removing the attribute first prevents a second copy when the file already had it.
    calc.remove_attribute("fullCalcOnLoad");
    calc.append_attribute("fullCalcOnLoad") = 1;
}

// Print titles and other names keep pointing at a renamed sheet.
void renameInDefinedNames(pugi::xml_node root, const QString& oldName, const QString& newName)
{
    for (pugi::xml_node n : root.child("definedNames").children("definedName")) {
        const QString text = QString::fromUtf8(n.text().get());
        const QString renamed = renameSheet(text, oldName, newName);
        if (renamed != text)
            n.text().set(renamed.toUtf8().constData());
    }
}

// Rebuilds the sheet list in the model's order. Entries are matched by relationship id, not by
// name, so a renamed or moved sheet keeps its other attributes, while a sheet no longer in the
// model drops out. New sheets must already have their relationships in `rels`, as their ids are
// taken from there.
void writeWorkbookPart(WorkbookData& book, const QString& workbookPart, Rels& rels)
{
    Part* part = book.findPart(workbookPart);
    pugi::xml_document doc;
    if (!part || !doc.load_buffer(part->bytes.constData(), size_t(part->bytes.size())))
        throw Error(QStringLiteral("Поврежден состав книги"));
    pugi::xml_node root = doc.child("workbook");
    // The r:id attributes below need this prefix declared, or the part would not be well-formed
    // for a namespace-aware reader.
    if (!root.attribute("xmlns:r"))
        root.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    pugi::xml_node sheets = root.child("sheets");
    std::map<QString, pugi::xml_node> old;
    int nextId = 1;
    for (pugi::xml_node s : sheets.children("sheet")) {
        old[QString::fromUtf8(s.attribute("r:id").value())] = s;
        // Kept sheets retain their sheetId, so new ones are numbered above the highest: with 1 and
        // 5 present the next is 6.
        nextId = std::max(nextId, s.attribute("sheetId").as_int() + 1);
    }
    // The new list stands beside the old one until the loop ends, because `old` holds handles to
    // nodes inside the old list. Removing it earlier would leave them dangling.
    pugi::xml_node fresh = root.insert_child_after("sheets", sheets);
    for (const auto& s : book.sheets) {
        const QString id = rels.idOfTarget(s->partName);
        const auto it = old.find(id);
        pugi::xml_node n = it != old.end() ? fresh.append_copy(it->second) : fresh.append_child("sheet");
        // The old name is still in the original node, which lets defined names be updated before
        // the copy gets its new name.
        if (it != old.end() && s->name() != QString::fromUtf8(it->second.attribute("name").value()))
            renameInDefinedNames(root, QString::fromUtf8(it->second.attribute("name").value()), s->name());
        n.remove_attribute("name");
        n.prepend_attribute("name") = s->name().toUtf8().constData();
        if (it == old.end()) {
            n.append_attribute("sheetId") = nextId++;
            n.append_attribute("r:id") = id.toUtf8().constData();
        }
    }
    root.remove_child(sheets);
    if (book.formulasWritten)
        placeCalcPr(root);
    part->bytes = saveXml(doc);
}

} // namespace

// The smallest package the writer can build on: one cell format and no sheets, which writeXlsx
// adds. The styles part starts with the two fills the format reserves, so the first solid fill
// added by appendStyles gets index 2. writeXlsx also borrows this styles part for packages that
// lack one.
std::vector<Part> skeletonPackage()
{
    const auto p = [](const char* name, const char* xml) { return Part{QString::fromLatin1(name), QByteArray(xml)}; };
    return {
        p("[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"),
        p("_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"xl/workbook.xml\"/></Relationships>"),
        p("xl/workbook.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<workbookPr/><bookViews><workbookView/></bookViews><sheets/></workbook>"),
        p("xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
          "Target=\"styles.xml\"/></Relationships>"),
        p("xl/styles.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/><charset val=\"204\"/></font></fonts>"
          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
          "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
          "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>"),
    };
}

// Saves in dependent steps: new sheets get names and relationships, changed sheets are written,
// and then come the strings and styles, whose additions are known only after that. All edits are
// made in book.parts, and a failure at any point puts the parts and the sheets' part names back
// before the exception goes on.
void writeXlsx(WorkbookData& book, const QString& path)
{
    // QByteArray shares its data until it is modified, so this copy does not duplicate the
    // contents of the parts.
    const std::vector<Part> before = book.parts;
    // New sheets have an empty name here. Restoring it after a failure makes the next attempt
    // register them again.
    std::vector<QString> namesBefore;
    for (const auto& s : book.sheets)
        namesBefore.push_back(s->partName);
    try {
        const QString workbookPart = workbookPartName(book);
        Rels rels(book, workbookPart);
        ContentTypes types(book);
        bool newSheets = false;
        for (auto& s : book.sheets)
            if (s->partName.isEmpty()) {
                s->partName = freePartName(book, QStringLiteral("xl/worksheets/sheet%1.xml"));
                // The empty part is added at once so that its name is taken when the next new
                // sheet asks for one. Empty contents also tell worksheetXml that there is no
                // original to preserve.
                book.parts.push_back(Part{s->partName, {}});
                rels.add(reltype::kWorksheet, s->partName);
                types.addOverride(s->partName, kSheetType);
                newSheets = true;
            }

        StringTable strings;
        strings.base = int(book.sharedStrings.size());
        // Entries not marked plain keep their place in the table but are not offered for reuse by
        // text.
        for (int i = 0; i < strings.base; ++i)
            if (book.plainSharedString[size_t(i)])
                strings.index.insert(book.sharedStrings[i], i);
        bool anyChanged = false;
        for (auto& s : book.sheets) {
            if (!s->changed())
                continue;
            anyChanged = true;
            QString drawingId;
            writeComments(book, *s, types, drawingId);
            // Looked up only after writeComments, which adds and removes parts and may move the
            // others in memory, leaving an earlier pointer invalid.
            Part* part = book.findPart(s->partName);
            part->bytes = worksheetXml(*s, part->bytes, strings, drawingId);
        }
        // Waits for the sheet loop, as writing the sheets is what fills the table. With nothing
        // added, the strings part stays as read.
        if (!strings.added.empty()) {
            QStringList targets = rels.targetsOfType(reltype::kStrings);
            if (targets.isEmpty()) {
                targets << QStringLiteral("xl/sharedStrings.xml");
                rels.add(reltype::kStrings, targets.first());
                types.addOverride(targets.first(), kStringsType);
            }
            const Part* old = book.findPart(targets.first());
            putPart(book, targets.first(), stringsPart(old ? &old->bytes : nullptr, strings));
        }
        if (book.styles.size() > book.fileStyleCount) {
            const char* type = reltype::kStyles;
            // Without a styles relationship this is an empty name, for which no part is expected,
            // and the branch below supplies one.
            QString name = rels.targetsOfType(type).value(0);
            if (!book.findPart(name)) {    // a package made without one: ours has the default format only
                name = freePartName(book, QStringLiteral("xl/styles%1.xml"));
                for (const Part& p : skeletonPackage())
                    if (p.name == QLatin1String("xl/styles.xml"))
                        book.parts.push_back(Part{name, p.bytes});
                rels.add(type, name);
                types.addOverride(name, "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
            }
            // Found anew because the push_back above may have moved the parts.
            Part* styles = book.findPart(name);
            styles->bytes = appendStyles(book, styles->bytes);
        }
        // A calculation chain that lists changed formula cells makes the spreadsheet report a damaged file.
        if (anyChanged)
            for (const QString& chain : rels.targetsOfType(reltype::kCalcChain)) {
                removePart(book, chain);
                types.remove(chain);
                rels.removeType(reltype::kCalcChain);
            }
        // Otherwise the workbook part keeps its bytes exactly as read, for example when only plain
        // values in existing sheets have changed.
        if (newSheets || book.sheetsChanged || book.formulasWritten)
            writeWorkbookPart(book, workbookPart, rels);
        // writeZip sees only book.parts, so the pending relationships and content types have to be
        // stored before it runs.
        rels.save();
        types.save();
        writeZip(path, book.parts);

        // The model is brought up to date only once the file is written. The added strings and
        // styles now count as part of the package, so the next save continues from there instead
        // of appending them again: 120 strings and 3 new ones make the next base 123.
        for (const QString& s : strings.added) {
            book.sharedStrings << s;
            book.plainSharedString.push_back(true);
        }
        book.fileStyleCount = book.styles.size();
        book.sheetsChanged = book.formulasWritten = false;
        for (auto& s : book.sheets)
            s->markUnchanged();
    } catch (...) {
        // Strings, style count and change flags are untouched if the write failed, so only parts
        // and names need restoring. The sheets are still marked as changed, and saving can be
        // tried again.
        book.parts = before;
        for (size_t i = 0; i < namesBefore.size(); ++i)
            book.sheets[i]->partName = namesBefore[i];
        throw;
    }
}

} // namespace sheet

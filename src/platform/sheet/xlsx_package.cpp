// Relationship and content-type parts: parsed with pugixml, changed only where the save needs it.
#include "platform/sheet/xlsx_package.h"

#include "platform/sheet/error.h"

#include <QDir>
#include <sstream>

namespace sheet {

// Maps part names to their relationship paths, resolves targets, and edits relationship and
// content-type XML of a package held in memory. Rels and ContentTypes parse their part into a
// pugixml document when constructed, then answer queries and take edits on that document, setting
// changed_ when an edit takes effect. Edits reach book.parts through save(), which serialises with
// saveXml and stores with putPart, so an edit without a later save() is lost. Both keep a
// reference to the WorkbookData, which has to outlive them.
QString relsPathOf(const QString& part)
{
    // Without a slash lastIndexOf gives -1, so the directory is empty and the whole name is kept:
    // the empty owner name gives "_rels/.rels", the relationships of the package itself.
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString resolveTarget(const QString& ownerPart, const QString& target)
{
    // Part names in the book carry no leading slash, so an absolute target just loses its own.
    if (target.startsWith(u'/'))
        return target.mid(1);
    const QString dir = ownerPart.left(ownerPart.lastIndexOf(u'/') + 1);
    // cleanPath folds the ".." steps: "../comments1.xml" owned by "xl/worksheets/sheet1.xml"
    // becomes "xl/comments1.xml".
    return QDir::cleanPath(dir + target);
}

namespace {

QString relativeTarget(const QString& ownerPart, const QString& part)
{
    const QString dir = ownerPart.left(ownerPart.lastIndexOf(u'/') + 1);
    // A part outside the owner's directory gets an absolute target instead of "../" steps;
    // resolveTarget reads both forms back to the same name.
    if (part.startsWith(dir))
        return part.mid(dir.size());
    return u'/' + part;
}

void load(WorkbookData& book, pugi::xml_document& doc, const QString& name, const char* empty)
{
    const Part* p = book.findPart(name);
    // An absent part is replaced by the text in `empty`, so absence is an error only if that text
    // does not parse.
    const bool ok = p ? bool(doc.load_buffer(p->bytes.constData(), size_t(p->bytes.size()))) : bool(doc.load_string(empty));
    if (!ok)
        throw Error(QStringLiteral("Поврежден состав книги (%1)").arg(name));
}

} // namespace

void putPart(WorkbookData& book, const QString& name, const QByteArray& bytes)
{
    if (Part* p = book.findPart(name))
        p->bytes = bytes;
    else
        book.parts.push_back(Part{name, bytes});
}

QByteArray saveXml(const pugi::xml_document& doc)
{
    std::ostringstream os;
    // Raw format adds no indentation or line breaks, so the saved text gains no whitespace that
    // was not in the tree.
    doc.save(os, "", pugi::format_raw);
    return QByteArray::fromStdString(os.str());
}

void removePart(WorkbookData& book, const QString& name)
{
    // Drops just the bytes. Relationships and content-type overrides that name the part are
    // separate entries, taken out by Rels::removeType and ContentTypes::remove.
    std::erase_if(book.parts, [&](const Part& p) { return p.name == name; });
}

int freePartNumber(WorkbookData& book, const QString& pattern)
{
    int i = 1;
    // Gaps are filled: with sheet1 and sheet3 present the result is 2. The number is not reserved,
    // so a second call before the part is added returns it again.
    while (book.findPart(pattern.arg(i)))
        ++i;
    return i;
}

QString freePartName(WorkbookData& book, const QString& pattern)
{
    return pattern.arg(freePartNumber(book, pattern));
}

Rels::Rels(WorkbookData& book, const QString& ownerPart) : book_(book), owner_(ownerPart)
{
    // An owner without relationships starts from an empty root element, which lets add() work on
    // it at once.
    load(book, doc_, relsPathOf(ownerPart),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
}

QString Rels::targetOf(const QString& id) const
{
    const auto n = doc_.child("Relationships").find_child_by_attribute("Id", id.toUtf8().constData());
    return n ? resolveTarget(owner_, QString::fromUtf8(n.attribute("Target").value())) : QString();
}

QString Rels::idOfTarget(const QString& partName) const
{
    // Targets are compared after resolving, so relative and absolute spellings of one part both
    // match. The first match wins, and no match gives an empty string.
    for (pugi::xml_node r : doc_.child("Relationships").children("Relationship"))
        if (resolveTarget(owner_, QString::fromUtf8(r.attribute("Target").value())) == partName)
            return QString::fromUtf8(r.attribute("Id").value());
    return {};
}

QStringList Rels::targetsOfType(const char* type) const
{
    QStringList out;
    for (pugi::xml_node r : doc_.child("Relationships").children("Relationship"))
        if (std::strcmp(r.attribute("Type").value(), type) == 0)
            out << resolveTarget(owner_, QString::fromUtf8(r.attribute("Target").value()));
    return out;
}

QString Rels::add(const char* type, const QString& partName)
{
    pugi::xml_node root = doc_.child("Relationships");
    int n = 1;
    // Ids must be unique within the part, so the lowest free number is taken: rId1 and rId3
    // present gives rId2.
    while (root.find_child_by_attribute("Id", QStringLiteral("rId%1").arg(n).toUtf8().constData()))
        ++n;
    const QString id = QStringLiteral("rId%1").arg(n);
    pugi::xml_node r = root.append_child("Relationship");
    r.append_attribute("Id") = id.toUtf8().constData();
    r.append_attribute("Type") = type;
    r.append_attribute("Target") = relativeTarget(owner_, partName).toUtf8().constData();
    changed_ = true;
    return id;
}

void Rels::removeType(const char* type)
{
    pugi::xml_node root = doc_.child("Relationships");
    for (pugi::xml_node r = root.first_child(); r;) {
        // The next sibling is fetched first because remove_child destroys r.
        pugi::xml_node next = r.next_sibling();
        if (std::strcmp(r.attribute("Type").value(), type) == 0) {
            root.remove_child(r);
            changed_ = true;
        }
        r = next;
    }
}

void Rels::save()
{
    // An unedited part keeps its original bytes rather than being serialised again.
    if (changed_)
        putPart(book_, relsPathOf(owner_), saveXml(doc_));
}

ContentTypes::ContentTypes(WorkbookData& book) : book_(book)
{
    load(book, doc_, QStringLiteral("[Content_Types].xml"), "");
}

void ContentTypes::addOverride(const QString& partName, const char* type)
{
    pugi::xml_node root = doc_.child("Types");
    // PartName is stored with a leading slash, unlike the names in book.parts.
    const QByteArray name = (u'/' + partName).toUtf8();
    // An override already present keeps its content type, even if `type` differs.
    if (root.find_child_by_attribute("Override", "PartName", name.constData()))
        return;
    pugi::xml_node o = root.append_child("Override");
    o.append_attribute("PartName") = name.constData();
    o.append_attribute("ContentType") = type;
    changed_ = true;
}

void ContentTypes::addDefault(const char* extension, const char* type)
{
    pugi::xml_node root = doc_.child("Types");
    // Extensions match without regard to case, so an existing "VML" entry stops a second one for
    // "vml".
    for (pugi::xml_node d : root.children("Default"))
        if (QByteArray(d.attribute("Extension").value()).compare(extension, Qt::CaseInsensitive) == 0)
            return;
    pugi::xml_node d = root.prepend_child("Default");
    d.append_attribute("Extension") = extension;
    d.append_attribute("ContentType") = type;
    changed_ = true;
}

void ContentTypes::remove(const QString& partName)
{
    pugi::xml_node root = doc_.child("Types");
    const QByteArray name = (u'/' + partName).toUtf8();
    if (pugi::xml_node o = root.find_child_by_attribute("Override", "PartName", name.constData())) {
        root.remove_child(o);
        changed_ = true;
    }
}

void ContentTypes::save()
{
    if (changed_)
        putPart(book_, QStringLiteral("[Content_Types].xml"), saveXml(doc_));
}

} // namespace sheet

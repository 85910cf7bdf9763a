// .docx through libzip and pugixml: text runs of each paragraph joined to find placeholders split over runs.
#include "platform/docs/document.h"

#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/xlsx_package.h"
#include "platform/sheet/zip_package.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <pugixml.hpp>

namespace docs {

namespace {

// Edits a .docx as a list of zip parts, of which the text parts are also held as parsed XML trees.
// open and plain fill both, and the other methods then work on the trees. Replacing goes part by
// part and paragraph by paragraph: the w:t pieces are joined, searched as one string, and only
// altered pieces are written back. A part with a hit is marked as changed, and save serializes
// just the marked trees, taking the stored bytes for the rest. Failures in the zip layer come out
// as docs::Error.
constexpr auto kParse = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;

bool isName(pugi::xml_node n, const char* name)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// Text nodes (w:t) of one paragraph, in order, leaving out paragraphs nested in it (text boxes).
void collectRuns(pugi::xml_node n, std::vector<pugi::xml_node>& out)
{
    // Recursion reaches w:t nodes inside runs, hyperlinks and other wrappers. A nested w:p is
    // skipped because collectParagraphs lists it as a paragraph of its own, so no text is handled
    // twice.
    for (pugi::xml_node c : n.children()) {
        if (isName(c, "w:p"))
            continue;
        if (isName(c, "w:t"))
            out.push_back(c);
        else
            collectRuns(c, out);
    }
}

void collectParagraphs(pugi::xml_node n, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node c : n.children()) {
        if (isName(c, "w:p"))
            out.push_back(c);
        // Descends into a w:p as well, so text box paragraphs are listed, right after the
        // paragraph that holds them.
        collectParagraphs(c, out);
    }
}

void setText(pugi::xml_node t, const QString& text)
{
    t.text().set(text.toUtf8().constData());
    // Without this attribute the word processor may drop blanks at the ends of a piece, and a
    // placeholder's neighbours would run together.
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// A w:t holding line breaks becomes text, w:br, text ... within its run.
void splitLines(pugi::xml_node t, const QString& text)
{
    QString normal = text;
    // The pair goes first: replacing a lone \r before it would turn "a\r\nb" into two breaks
    // instead of one.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Control characters cannot stand in XML text; the word processor would refuse the file.
    normal.removeIf([](QChar c) { return c < u' ' && c != u'\n' && c != u'\t'; });
    const QStringList lines = normal.split(u'\n');
    // split gives at least one element even for an empty text, so first() is valid and an empty
    // value leaves an empty w:t.
    setText(t, lines.first());
    pugi::xml_node after = t;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Moving `after` along keeps the order: "a\nb" becomes w:t "a", w:br, w:t "b", all under
        // the same parent and so in the same formatting.
        after = t.parent().insert_child_after("w:br", after);
        after = t.parent().insert_child_after("w:t", after);
        setText(after, lines[i]);
    }
}

// Replaces the placeholders in one pass from left to right: a value is never searched again, so a value
// that holds another placeholder's text stays as it is.
int replaceInParagraph(pugi::xml_node p, const Replacements& pairs)
{
    std::vector<pugi::xml_node> runs;
    collectRuns(p, runs);
    QString all;
    std::vector<qsizetype> starts;
    QStringList texts;
    for (pugi::xml_node t : runs) {
        // starts[i] is the offset of piece i in the joined text; runs, starts and texts share one
        // index.
        starts.push_back(all.size());
        texts << QString::fromUtf8(t.text().get());
        all += texts.back();
    }
    struct Hit {
        qsizetype at;
        size_t pair;
    };
    std::vector<Hit> found;
    for (qsizetype at = 0; at < all.size();) {
        qsizetype best = -1;
        size_t which = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            // An empty placeholder would match at every position with length 0, and the search
            // would never move on.
            if (pairs[i].first.isEmpty())
                continue;
            const qsizetype here = all.indexOf(pairs[i].first, at);
            // The earliest match; at one place, the longest placeholder.
            if (here >= 0 && (best < 0 || here < best ||
                              (here == best && pairs[i].first.size() > pairs[which].first.size()))) {
                best = here;
                which = i;
            }
        }
        if (best < 0)
            break;
        found.push_back({best, which});
        at = best + pairs[which].first.size();
    }
    // The last piece starting at or before pos. With starts 0, 3, 3 position 3 gives piece 2, not
    // the empty piece 1.
    const auto pieceOf = [&](qsizetype pos) {
        return size_t(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1);
    };
    // Right to left, so that earlier positions stay true while pieces change.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const QString& placeholder = pairs[it->pair].first;
        const QString& value = pairs[it->pair].second;
        const qsizetype s = it->at, e = s + placeholder.size();
        const size_t first = pieceOf(s), last = pieceOf(e - 1);
        // Taken before the pieces are cleared. Example: pieces "<NU" and "MZ> x", "<NUMZ>" to
        // become "7": s = 0, e = 6, first = 0, last = 1, and the tail is "MZ> x" from 3, that is "
        // x". The pieces end as "7" and " x", so the value takes the formatting of the run where
        // the placeholder began.
        const QString tail = texts[last].mid(e - starts[last]);
        for (size_t i = first + 1; i <= last; ++i)
            texts[i].clear();
        texts[first] = texts[first].left(s - starts[first]) + value + (first == last ? tail : QString());
        if (first != last)
            texts[last] = tail;
    }
    // Untouched pieces keep their nodes as they are. The nodes splitLines inserts do not disturb
    // the handles still waiting in runs.
    if (!found.empty())
        for (size_t i = 0; i < runs.size(); ++i)
            if (texts[i] != QString::fromUtf8(runs[i].text().get()))
                splitLines(runs[i], texts[i]);
    return int(found.size());
}

QString paragraphText(pugi::xml_node p)
{
    QString text;
    for (pugi::xml_node c : p.children()) {
        if (isName(c, "w:t"))
            text += QString::fromUtf8(c.text().get());
        else if (isName(c, "w:tab"))
            text += u'\t';
        else if (isName(c, "w:br") || isName(c, "w:cr"))
            text += u'\n';
        else if (!isName(c, "w:p"))
            text += paragraphText(c);
    }
    return text;
}

QString cellText(pugi::xml_node tc)
{
    QStringList paragraphs;
    std::vector<pugi::xml_node> ps;
    // Takes in paragraphs at any depth, which is how a nested table's text lands in the outer
    // cell.
    collectParagraphs(tc, ps);
    for (pugi::xml_node p : ps)
        paragraphs << paragraphText(p);
    return paragraphs.join(u'\n');
}

void collectTables(pugi::xml_node n, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node c : n.children()) {
        if (isName(c, "w:tbl"))
            out.push_back(c);    // its own nested tables are not listed
        else
            collectTables(c, out);
    }
}

std::vector<pugi::xml_node> bodyTables(const pugi::xml_document& document)
{
    // A missing w:document or w:body gives a null node without children, hence an empty list.
    std::vector<pugi::xml_node> tables;
    collectTables(document.child("w:document").child("w:body"), tables);
    return tables;
}

QString damaged(const QString& path)
{
    return QStringLiteral("Файл %1 поврежден или не является документом WORD").arg(QDir::toNativeSeparators(path));
}

bool isTextPart(const QString& name)
{
    // Matches the whole part name: "word/header12.xml" is a text part, "word/styles.xml" is not
    // and stays as raw bytes.
    static const QRegularExpression re(QStringLiteral("^word/(document|header\\d*|footer\\d*|footnotes|endnotes)\\.xml$"));
    return re.match(name).hasMatch();
}

} // namespace

struct Document::Data {
    std::vector<sheet::Part> parts;
    std::map<QString, std::unique_ptr<pugi::xml_document>> xml;    // text parts, parsed
    // Set only for names that are also in xml; save relies on this when it looks the tree up with
    // at().
    std::map<QString, bool> changed;
};

// These are defined here because unique_ptr needs the complete Data to destroy it. A moved-from
// Document has a null d_ and may only be assigned to or destroyed.
Document::Document() : d_(std::make_unique<Data>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document Document::open(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("Не удается открыть файл %1").arg(QDir::toNativeSeparators(path)));
    Document doc;
    try {
        doc.d_->parts = sheet::readZip(path, damaged(path));
    } catch (const sheet::Error& e) {
        throw Error(e.message(), e.reason());
    }
    for (const sheet::Part& p : doc.d_->parts)
        if (isTextPart(p.name)) {
            auto x = std::make_unique<pugi::xml_document>();
            // load_buffer works on its own copy, so the part's bytes stay intact. kParse keeps
            // text made only of blanks, so a run holding a single space is not lost, and keeps the
            // XML declaration in the tree.
            if (!x->load_buffer(p.bytes.constData(), size_t(p.bytes.size()), kParse))
                throw Error(damaged(path));
            doc.d_->xml[p.name] = std::move(x);
        }
    // text, table and tableCount fetch this part with at() and count on it being there.
    if (!doc.d_->xml.count(QStringLiteral("word/document.xml")))
        throw Error(damaged(path));
    return doc;
}

Document Document::plain(const QStringList& paragraphs)
{
    Document doc;
    const auto part = [&doc](const char* name, const QByteArray& bytes) {
        doc.d_->parts.push_back({QString::fromLatin1(name), bytes});
    };
    part("[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>");
    part("_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>");
    auto x = std::make_unique<pugi::xml_document>();
    pugi::xml_node decl = x->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = x->append_child("w:document");
    root.append_attribute("xmlns:w") = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    pugi::xml_node body = root.append_child("w:body");
    for (const QString& text : paragraphs)
        splitLines(body.append_child("w:p").append_child("w:r").append_child("w:t"), text);
    // The part must be in the list too, since save walks parts and not xml. It is serialized
    // before the tree is moved away.
    part("word/document.xml", sheet::saveXml(*x));
    doc.d_->xml[QStringLiteral("word/document.xml")] = std::move(x);
    doc.d_->changed[QStringLiteral("word/document.xml")] = true;
    return doc;
}

QString Document::text() const
{
    std::vector<pugi::xml_node> paragraphs;
    collectParagraphs(*d_->xml.at(QStringLiteral("word/document.xml")), paragraphs);
    QStringList out;
    for (pugi::xml_node p : paragraphs)
        out << paragraphText(p);
    return out.join(u'\n');
}

Document Document::openTemplate(const QString& path)
{
    const QString file = docxPath(path);
    if (!QFileInfo::exists(file))
        throw Error(QStringLiteral("Не найден шаблон %1").arg(QDir::toNativeSeparators(file)));
    return open(file);
}

int Document::replace(const QString& placeholder, const QString& value)
{
    return replaceAll({{placeholder, value}});
}

int Document::replaceAll(const Replacements& pairs)
{
    int count = 0;
    for (auto& [name, x] : d_->xml) {
        std::vector<pugi::xml_node> paragraphs;
        collectParagraphs(*x, paragraphs);
        int here = 0;
        // The collected handles stay valid, because a replacement adds nodes only beside a w:t and
        // removes none.
        for (pugi::xml_node p : paragraphs)
            here += replaceInParagraph(p, pairs);
        // A part without a hit is not marked, so its original bytes are saved. A mark from an
        // earlier call stays.
        if (here > 0)
            d_->changed[name] = true;
        count += here;
    }
    return count;
}

int Document::tableCount() const
{
    return int(bodyTables(*d_->xml.at(QStringLiteral("word/document.xml"))).size());
}

std::vector<std::vector<QString>> Document::table(int index) const
{
    const std::vector<pugi::xml_node> tables = bodyTables(*d_->xml.at(QStringLiteral("word/document.xml")));
    if (index < 1 || index > int(tables.size()))
        throw Error(QStringLiteral("В документе нет таблицы %1").arg(index));
    std::vector<std::vector<QString>> rows;
    // Only direct children are taken, so rows of a nested table do not mix with these. Rows may
    // differ in length.
    for (pugi::xml_node tr : tables[size_t(index - 1)].children("w:tr")) {
        rows.emplace_back();
        for (pugi::xml_node tc : tr.children("w:tc"))
            rows.back().push_back(cellText(tc));
    }
    return rows;
}

QString Document::cell(int tableIndex, int row, int column) const
{
    // A missing table throws, while a row or column outside it gives an empty string. The column
    // is checked against its own row. The whole table is read on each call, so table() suits a
    // loop over many cells better.
    const auto rows = table(tableIndex);
    if (row < 1 || row > int(rows.size()) || column < 1 || column > int(rows[size_t(row - 1)].size()))
        return {};
    return rows[size_t(row - 1)][size_t(column - 1)];
}

void Document::save(const QString& path)
{
    try {
        const QString file = docxPath(path);
        sheet::checkWritable(file);
        // Works on a copy: the document keeps its loaded parts and can be changed and saved again.
        std::vector<sheet::Part> parts = d_->parts;
        // A name not yet in changed is added as false, which counts as unchanged.
        for (sheet::Part& p : parts)
            if (d_->changed[p.name])
                p.bytes = sheet::saveXml(*d_->xml.at(p.name));
        sheet::writeZip(file, parts);
    } catch (const sheet::Error& e) {
        throw Error(e.message(), e.reason());
    }
}

QString docxPath(const QString& path)
{
    // "zin.doc" loses 4 characters and becomes "zin.docx", and ".DOC" is treated alike. "zin.docx"
    // does not end in ".doc", so it and other names pass unchanged.
    if (path.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive))
        return path.left(path.size() - 4) + QStringLiteral(".docx");
    return path;
}

} // namespace docs

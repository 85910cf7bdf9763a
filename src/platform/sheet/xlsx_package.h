// Relationship and content-type parts of an .xlsx package, edited in place.
#pragma once

#include "platform/sheet/workbook_data.h"

#include <pugixml.hpp>

namespace sheet {

namespace reltype {
inline constexpr const char* kOfficeDocument = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kStrings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kComments = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr const char* kVml = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
inline constexpr const char* kCalcChain = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
} // namespace reltype

// "xl/worksheets/_rels/sheet1.xml.rels" for "xl/worksheets/sheet1.xml".
QString relsPathOf(const QString& part);
// A relationship target made into a package part name, relative to the part that owns the relationships.
QString resolveTarget(const QString& ownerPart, const QString& target);

// One relationships part, parsed; written back only when changed.
class Rels {
public:
    Rels(WorkbookData& book, const QString& ownerPart);
    QString targetOf(const QString& id) const;                 // part name, empty when unknown
    QString idOfTarget(const QString& partName) const;
    QStringList targetsOfType(const char* type) const;
    QString add(const char* type, const QString& partName);     // returns the new id
    void removeType(const char* type);
    void save();
private:
    WorkbookData& book_;
    QString owner_;
    pugi::xml_document doc_;
    bool changed_ = false;
};

// [Content_Types].xml, parsed; written back only when changed.
class ContentTypes {
public:
    explicit ContentTypes(WorkbookData& book);
    void addOverride(const QString& partName, const char* type);
    void addDefault(const char* extension, const char* type);
    void remove(const QString& partName);
    void save();
private:
    WorkbookData& book_;
    pugi::xml_document doc_;
    bool changed_ = false;
};

QByteArray saveXml(const pugi::xml_document& doc);
void removePart(WorkbookData& book, const QString& name);
// Replaces the bytes of the part `name`, or adds the part.
void putPart(WorkbookData& book, const QString& name, const QByteArray& bytes);
// The first number that makes a free part name of a pattern like "xl/worksheets/sheet%1.xml", and that name.
int freePartNumber(WorkbookData& book, const QString& pattern);
QString freePartName(WorkbookData& book, const QString& pattern);

} // namespace sheet

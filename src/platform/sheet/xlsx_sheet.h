// One worksheet part written from the model, and its comments parts.
#pragma once

#include "platform/sheet/workbook.h"

#include <QByteArray>
#include <QHash>
#include <vector>

namespace sheet {

// The package's shared strings plus those this save adds.
struct StringTable {
    QHash<QString, int> index;
    std::vector<QString> added;
    int base = 0;
    int add(const QString& s);
};

// The worksheet part; `original` is the part as read from a template (empty for a new sheet), whose other
// elements (views, print setup, ...) are kept. `drawingRelId` names the comments' drawing, empty for none.
QByteArray worksheetXml(const Sheet& sheet, const QByteArray& original, StringTable& strings,
                        const QString& drawingRelId);
QByteArray commentsXml(const Sheet& sheet);
// `drawing` numbers the drawing within the workbook; shape ids must not repeat across sheets.
QByteArray commentsVml(const Sheet& sheet, int drawing);

} // namespace sheet

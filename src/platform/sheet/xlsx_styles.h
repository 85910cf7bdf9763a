// The styles part of an .xlsx: its cell formats read into Style values, new Style values appended to it.
#pragma once

#include "platform/sheet/workbook_data.h"

namespace sheet {

// Fills book.styles from the part, one Style per cell format, in the file's order.
void readStyles(WorkbookData& book, const QByteArray& xml);
// The part with the styles after book.fileStyleCount appended; the earlier records stay as they were.
QByteArray appendStyles(const WorkbookData& book, const QByteArray& xml);

} // namespace sheet

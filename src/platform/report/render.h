// Drawing laid-out pages: into a PDF file, onto any paged device (a printer), or into an image for the screen.
#pragma once

#include "platform/report/document.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

// Draws one page with a painter whose coordinates are dots (scale it first for other resolutions).
void paintPage(QPainter& painter, const Page& page);

// Writes the PDF with the fonts embedded, as files::saveFile saves a file: a file that stood at `path` stays as it was
// unless the whole PDF takes its place. Throws Error naming the file and the cause when it cannot be written.
void writePdf(const Document& doc, const QString& path);

// Draws pages first..last (1-based, inclusive; 0 for the last page) on a paged device such as a printer,
// whose paint area must be the whole sheet. Throws Error when the device cannot be painted on.
void renderPages(const Document& doc, QPagedPaintDevice& device, int first = 1, int last = 0);

// One page (0-based) as an image at a resolution in dots per inch, white paper.
QImage pageImage(const Document& doc, int index, double dpi);

} // namespace report

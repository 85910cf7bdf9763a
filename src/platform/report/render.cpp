// Page drawing of the report layer.
#include "platform/report/render.h"

#include "platform/files/whole_file.h"
#include "platform/report/rows.h"

#include <QBuffer>
#include <QPdfWriter>

namespace report {

namespace {

// Each branch sets the pen it draws with, so an item does not depend on what was painted before
// it.
void paintItem(QPainter& painter, const PlacedItem& item)
{
    std::visit([&](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, PlacedText>) {
            painter.save();
            // The clip lasts until the restore below; without that pair, items painted later would
            // be cut at this text's box too.
            if (p.clip)
                painter.setClipRect(p.box);
            painter.setFont(p.font);
            painter.setPen(Qt::black);
            for (const TextLine& line : p.lines)
                painter.drawText(line.baseline, line.text);
            painter.restore();
        } else if constexpr (std::is_same_v<T, PlacedLine>) {
            painter.setPen(QPen(Qt::black, p.width, p.style, Qt::FlatCap));
            painter.drawLine(p.line);
        } else if constexpr (std::is_same_v<T, PlacedBox>) {
            // The fill goes first so that the border lies on top of it. An invalid colour means no
            // fill, and a width of 0 skips the border, because Qt draws a pen of width 0 as a
            // hairline.
            if (p.fill.isValid())
                painter.fillRect(p.rect, p.fill);
            if (p.width > 0) {
                painter.setPen(QPen(Qt::black, p.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(p.rect);
            }
        } else {
            painter.drawImage(p.rect, p.image);
        }
    }, item);
}

} // namespace

void paintPage(QPainter& painter, const Page& page)
{
    for (const PlacedItem& item : page.items)
        paintItem(painter, item);
}

void renderPages(const Document& doc, QPagedPaintDevice& device, int first, int last)
{
    const int count = int(doc.pages.size());
    // With 5 pages, 0..0 becomes 1..5 and 7..9 becomes 5..5. The inner max keeps the upper bound
    // from falling below 1, which std::clamp does not allow; an empty document gives 1..0, so the
    // loop draws nothing.
    first = std::clamp(first, 1, std::max(count, 1));
    last = last <= 0 ? count : std::min(last, count);
    // Set before the painter begins, so that the first page already has this layout.
    device.setPageLayout(doc.pageLayout);
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Не удалось начать печать отчета"));
    painter.setRenderHint(QPainter::Antialiasing);
    // Pages are laid out in dots; a device with twice dotsPerInch gets a scale of 2.
    painter.scale(device.logicalDpiX() / dotsPerInch, device.logicalDpiY() / dotsPerInch);
    for (int i = first; i <= last; ++i) {
        // Beginning to paint already opens the first page, so a new one is started only between
        // pages.
        if (i > first)
            device.newPage();
        paintPage(painter, doc.pages[size_t(i - 1)]);
    }
    painter.end();
}

void writePdf(const Document& doc, const QString& path)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer's bytes are read for saving.
        QPdfWriter writer(&pdf);
        writer.setResolution(int(dotsPerInch));
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("ZELTO - Казначейство"));
        renderPages(doc, writer);
    }
    try {
        files::saveFile(path, pdf.data());
    } catch (const files::Error& e) {
        // Rethrown as this layer's Error, with message and reason kept, so callers need to catch
        // only one type.
        throw Error(e.message(), e.reason());
    }
}

QImage pageImage(const Document& doc, int index, double dpi)
{
    const QSizeF size = doc.pageSizeDots() * (dpi / dotsPerInch);
    QImage image(size.toSize(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the paper must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(dpi / dotsPerInch, dpi / dotsPerInch);
    paintPage(painter, doc.pages.at(size_t(index)));
    return image;
}

} // namespace report

// A laid-out report: its pages with every text line, line, box and image at its place. Coordinates are dots of
// 1/720 inch (a tenth of a point) from the page's top left corner, the same on paper, in the PDF and on screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

namespace report {

inline constexpr double dotsPerInch = 720;
inline constexpr double dotsPerPoint = dotsPerInch / 72;

inline double dots(double millimetres)
{
    return millimetres * dotsPerInch / 25.4;
}

inline QRectF dots(const QRectF& mm)
{
    return {dots(mm.x()), dots(mm.y()), dots(mm.width()), dots(mm.height())};
}

struct TextLine {
    QPointF baseline;
    QString text;
};

struct PlacedText {
    QRectF box;
    QFont font;
    std::vector<TextLine> lines;
    bool clip = false; // the text could not be made to fit: it is cut at its box
};

struct PlacedLine {
    QLineF line;
    double width = 0;
    Qt::PenStyle style = Qt::SolidLine;
};

struct PlacedBox {
    QRectF rect;
    double width = 0;
    QColor fill;
};

struct PlacedImage {
    QRectF rect;
    QImage image;
};

using PlacedItem = std::variant<PlacedText, PlacedLine, PlacedBox, PlacedImage>;

struct Page {
    std::vector<PlacedItem> items;
};

struct Document {
    QString title;
    QPageLayout pageLayout; // the paper and its orientation; margins are already in the positions
    std::vector<Page> pages;
    double zoom = 1.0; // the preview opens at this zoom when it is one of its steps

    QSizeF pageSizeDots() const { return dots(pageLayout.fullRect(QPageLayout::Millimeter)).size(); }
};

// Moves an item by an offset in dots.
void translate(PlacedItem& item, QPointF offset);

} // namespace report

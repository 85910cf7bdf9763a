// Fitting a text into its box: line breaks, shrinking and alignment, measured with the fonts the PDF embeds.
#pragma once

#include "platform/report/document.h"
#include "platform/report/layout.h"

namespace report {

struct FittedLine {
    double top = 0;    // from the top of the box
    double height = 0;
    TextLine line;     // baseline relative to the box's top left corner
};

struct FittedText {
    QFont font;
    std::vector<FittedLine> lines;
    double height = 0; // of all lines; more than the box's height only for Fit::Stretch (or when clipped)
    bool clip = false;
};

// Smallest size a shrinking text goes down to; below it the text is cut at its box.
inline constexpr double minimumPointSize = 4;

// The font at a size, set up so that measures scale exactly from the PDF to the screen.
QFont qtFont(const Font& font, double pointSize);

// Lays a text out in a box of the given size in dots.
FittedText fitText(const QString& text, const Font& font, QSizeF box, Fit fit, Qt::Alignment align);

// Throws Error naming the first font family of the layout that is not installed.
void requireFonts(const Layout& layout);

} // namespace report

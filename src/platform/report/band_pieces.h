// One band laid out for one row: its items cut into pieces that can go to different pages.
#pragma once

#include "platform/report/document.h"
#include "platform/report/layout.h"

namespace report {

// A part of a band that is never split: one item, or one line of a stretching text. Band-relative dots.
struct Piece {
    double top = 0;
    double bottom = 0;
    PlacedItem item;
};

struct BandPieces {
    double height = 0;
    std::vector<Piece> pieces;
    bool splittable = false; // has stretching text, so it may continue on the next page

    bool isEmpty() const { return height <= 0 && pieces.empty(); }
};

// Evaluates the band's texts in the context; items below a stretching text move down by its growth.
// A band whose height is 0 is hidden: nothing of it prints.
BandPieces layoutBand(const Band& band, const Context& ctx);

// Takes out of a band the pieces that fit in `room` for this page and moves the rest up to start at the
// top of the next one. A band taller than a whole page (`atTop`) gives at least one piece, cut by the page.
std::vector<Piece> takeFitting(BandPieces& band, double room, bool atTop);

} // namespace report

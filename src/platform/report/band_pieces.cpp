// Laying out one band: texts fitted, stretching texts grown line by line, the items below them pushed down.
#include "platform/report/band_pieces.h"

#include "platform/report/text_fit.h"

namespace report {

namespace {

// Lays a band out in two passes: the first fits the texts and works out how far the stretching
// ones push what is below them, the second turns the items into pieces, in the band's order,
// shifted by that push. Positions are dots from the band's top until the engine puts the pieces on
// a page. takeFitting then shares the pieces out between pages, changing the band it is given so
// that the next call goes on with the rest. Comparisons allow a hundredth of a dot, so that
// rounding from millimetres does not decide where things go.
constexpr double epsilon = 0.01;

struct Growth {
    double bottom; // of the text's box as drawn in the layout
    double push;   // how far everything at or below that bottom moves down
};

// How far an item whose top is at `top` in the layout moves down.
double pushAt(const std::vector<Growth>& growths, double top)
{
    // The largest push counts, not the sum: two texts side by side that grow by 30 and 50 dots
    // move what is below both by 50. Texts one under another are already added up in the pushes
    // layoutBand records.
    double push = 0;
    for (const Growth& g : growths)
        if (g.bottom <= top + epsilon)
            push = std::max(push, g.push);
    return push;
}

struct Fitted {
    const Text* text;
    QRectF box;
    FittedText fitted;
};

void addText(BandPieces& out, const Fitted& f, double push)
{
    const QPointF origin = f.box.topLeft() + QPointF(0, push);
    if (f.text->fit != Fit::Stretch) {
        PlacedText placed{QRectF(origin, f.box.size()), f.fitted.font, {}, f.fitted.clip};
        for (const FittedLine& line : f.fitted.lines)
            placed.lines.push_back({line.line.baseline + origin, line.line.text});
        out.pieces.push_back({origin.y(), origin.y() + f.box.height(), placed});
        return;
    }
    // Each line becomes a piece of its own, so that takeFitting can end a page between two lines.
    for (const FittedLine& line : f.fitted.lines) {
        const QRectF lineBox(origin.x(), origin.y() + line.top, f.box.width(), line.height);
        PlacedText placed{lineBox, f.fitted.font, {{line.line.baseline + origin, line.line.text}}, false};
        out.pieces.push_back({lineBox.top(), lineBox.bottom(), placed});
    }
}

PlacedItem placeShape(const Item& item)
{
    if (const Line* l = std::get_if<Line>(&item))
        return PlacedLine{QLineF(dots(l->line.x1()), dots(l->line.y1()), dots(l->line.x2()), dots(l->line.y2())),
                          dots(l->width), l->style};
    if (const Box* b = std::get_if<Box>(&item))
        return PlacedBox{dots(b->rect), dots(b->width), b->fill};
    const Image& i = std::get<Image>(item);
    return PlacedImage{dots(i.rect), i.image};
}

} // namespace

BandPieces layoutBand(const Band& band, const Context& ctx)
{
    BandPieces out;
    const double base = dots(band.heightAt ? band.heightAt(ctx) : band.height);
    if (base <= 0)
        return out;

    // Fit every text first: the growth of the stretching ones decides where the rest goes.
    std::vector<Fitted> texts;
    for (const Item& item : band.items)
        if (const Text* t = std::get_if<Text>(&item)) {
            const QRectF box = dots(t->rect);
            const QString value = t->value ? t->value(ctx) : QString();
            texts.push_back({t, box, fitText(value, t->font, box.size(), t->fit, t->align)});
        }
    std::vector<Growth> growths;
    std::vector<const Fitted*> stretching;
    for (const Fitted& f : texts)
        if (f.text->fit == Fit::Stretch)
            stretching.push_back(&f);
    // From the top down, so that the growths above a text are recorded before its own push is
    // worked out from them. Only pointers are sorted; `texts` keeps the band's order, which the
    // second pass relies on.
    std::sort(stretching.begin(), stretching.end(),
              [](const Fitted* a, const Fitted* b) { return a->box.top() < b->box.top(); });
    double grown = 0;
    for (const Fitted* f : stretching) {
        // A box 60 dots high whose text needs 100 adds 40; below a text that pushes by 25, its own
        // push is 65. A text shorter than its box adds 0, so nothing moves up.
        const double push = pushAt(growths, f->box.top()) + std::max(0.0, f->fitted.height - f->box.height());
        growths.push_back({f->box.bottom(), push});
        grown = std::max(grown, push);
        out.splittable = true;
    }

    auto nextText = texts.begin();
    for (const Item& item : band.items) {
        if (std::holds_alternative<Text>(item)) {
            // `texts` has one entry for each Text of the band, in the same order, so stepping
            // through both together pairs an item with its fit.
            const Fitted& f = *nextText++;
            addText(out, f, pushAt(growths, f.box.top()));
            continue;
        }
        PlacedItem placed = placeShape(item);
        QRectF bounds;
        std::visit([&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, PlacedLine>)
                bounds = QRectF(p.line.p1(), p.line.p2()).normalized();
            else if constexpr (std::is_same_v<T, PlacedText>)
                bounds = p.box;
            else
                bounds = p.rect;
        }, placed);
        const double push = pushAt(growths, bounds.top());
        translate(placed, QPointF(0, push));
        out.pieces.push_back({bounds.top() + push, bounds.bottom() + push, placed});
    }
    out.height = base + grown;
    return out;
}

std::vector<Piece> takeFitting(BandPieces& band, double room, bool atTop)
{
    // The partition is stable, so the pieces taken and the pieces left both keep the order they
    // are drawn in. A piece that crosses the end of the room stays whole for the next page.
    auto rest = std::stable_partition(band.pieces.begin(), band.pieces.end(),
                                      [&](const Piece& p) { return p.bottom <= room + epsilon; });
    if (rest == band.pieces.begin() && atTop)
        ++rest;
    std::vector<Piece> here(std::make_move_iterator(band.pieces.begin()), std::make_move_iterator(rest));
    band.pieces.erase(band.pieces.begin(), rest);
    if (band.pieces.empty())
        return here;
    // The cut is the highest top among the pieces left, not the room: with tops at 480 and 500
    // left over, they move to 0 and 20, and the height shrinks by 480.
    double cut = band.pieces.front().top;
    for (const Piece& p : band.pieces)
        cut = std::min(cut, p.top);
    for (Piece& p : band.pieces) {
        p.top -= cut;
        p.bottom -= cut;
        translate(p.item, QPointF(0, -cut));
    }
    band.height -= cut;
    return here;
}

} // namespace report

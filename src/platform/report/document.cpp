// Moving laid-out items on their page.
#include "platform/report/document.h"

namespace report {

// Adds the offset to an item's coordinates in place. A text's baselines are stored apart from its
// box, so both must move, or the lines would be left behind.
void translate(PlacedItem& item, QPointF offset)
{
    std::visit([&](auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, PlacedText>) {
            p.box.translate(offset);
            for (TextLine& line : p.lines)
                line.baseline += offset;
        } else if constexpr (std::is_same_v<T, PlacedLine>) {
            p.line.translate(offset);
        } else {
            p.rect.translate(offset);
        }
    }, item);
}

} // namespace report

// The wrapping layout of button panels.
#include "ui/flow_layout.h"

#include <QWidget>

namespace ui {

// Wraps visible items onto lines from left to right. Measuring and placing share one pass,
// arrange(): heightForWidth() runs it without moving anything and setGeometry() runs it to place
// the items, so the height reported matches the lines laid out for the same width. Items that
// report themselves empty, such as hidden widgets, take neither room nor spacing. The layout owns
// its items until takeAt() hands one over.
FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    // The null for an index out of range is also what ends the destructor's loop.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    QSize line(0, 0);
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        line.rwidth() += (line.width() > 0 ? spacing() : 0) + hint.width();
        line.setHeight(std::max(line.height(), hint.height()));
    }
    const QMargins m = contentsMargins();
    return line + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    QSize widest(0, 0);
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            widest = widest.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return widest + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Lines are filled first and placed after, so the items of a line share its middle.
    QList<QLayoutItem*> line;
    int top = area.y(), lineWidth = 0, lineHeight = 0;
    auto finishLine = [&] {
        int x = area.x();
        for (QLayoutItem* item : line) {
            const QSize hint = item->sizeHint();
            // Centres the item in its line: a height of 20 in a line of 30 starts 5 lower.
            if (place)
                item->setGeometry(QRect(QPoint(x, top + (lineHeight - hint.height()) / 2), hint));
            x += hint.width() + spacing();
        }
        if (!line.isEmpty())
            top += lineHeight + spacing();
        line.clear();
        lineWidth = lineHeight = 0;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // With width 100 and spacing 4, items of 40, 40 and 30 break before the third, as 84 + 4 +
        // 30 exceeds 100. An item wider than the area still gets a line, since an empty line never
        // breaks.
        if (!line.isEmpty() && lineWidth + spacing() + hint.width() > area.width())
            finishLine();
        lineWidth += (line.isEmpty() ? 0 : spacing()) + hint.width();
        lineHeight = std::max(lineHeight, hint.height());
        line.append(item);
    }
    finishLine();
    // Each finished line added a spacing below it, so the last one is taken off: two lines of 24
    // with spacing 4 move top by 56 and use 52.
    const int used = top > area.y() ? top - spacing() - area.y() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

} // namespace ui

// Progress callbacks shown on a progress bar.
#include "ui/progress.h"

#include <QProgressBar>
#include <algorithm>

namespace ui {
namespace {

// The routine holds the window's thread, so the bar is painted at once, though only when its percent moves.
void show(QProgressBar* bar, int value)
{
    const auto percent = [bar](int v) {
        const qint64 span = std::max(1, bar->maximum() - bar->minimum());
        return (qint64(v) - bar->minimum()) * 100 / span;
    };
    const bool moved = percent(value) != percent(bar->value());
    bar->setValue(value);
    if (moved && bar->isVisible())
        bar->repaint();
}

} // namespace

std::function<void(int, int)> barProgress(QProgressBar* bar)
{
    return [bar](int done, int total) {
        bar->setRange(0, std::max(total, 1));
        show(bar, std::clamp(done, 0, std::max(total, 1)));
    };
}

std::function<void()> barStep(QProgressBar* bar)
{
    return [bar] { show(bar, std::min(bar->value() + 1, bar->maximum())); };
}

} // namespace ui

// A window's progress bar moved by the plain routines' progress callbacks.
#pragma once

#include <functional>

class QProgressBar;

namespace ui {

// A callback fn(done, total) that shows `done` of `total` on `bar`.
std::function<void(int, int)> barProgress(QProgressBar* bar);
// A callback fn() that moves `bar` one step on, never past its end.
std::function<void()> barStep(QProgressBar* bar);

} // namespace ui

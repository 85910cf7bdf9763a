// The clock as an offset from the system clock, so a moved clock still runs.
#include "platform/text/clock.h"

#include <atomic>

namespace text {
namespace {

std::atomic<qint64> offsetMs{0};

} // namespace

QDateTime now()
{
    const qint64 offset = offsetMs.load(std::memory_order_relaxed);
    const QDateTime system = QDateTime::currentDateTime();
    return offset == 0 ? system : system.addMSecs(offset);
}

QDate today() { return now().date(); }

void setClock(const QDateTime& moment)
{
    offsetMs.store(moment.isValid() ? QDateTime::currentDateTime().msecsTo(moment) : 0, std::memory_order_relaxed);
}

} // namespace text

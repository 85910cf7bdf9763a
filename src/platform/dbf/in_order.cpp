// How many threads read tables at once.
#include "platform/dbf/in_order.h"

#include <algorithm>
#include <sched.h>

namespace dbf {

int readerThreads()
{
    // The processors this process may run on (a `taskset` or a container may allow fewer than the machine has).
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed =
        sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
    return std::clamp(allowed - 1, 1, 4);
}

std::vector<RecordRange> recordRanges(const std::vector<std::pair<qint64, int>>& tables)
{
    constexpr qint64 kBytes = qint64(4) << 20;
    std::vector<RecordRange> ranges;
    for (size_t t = 0; t < tables.size(); ++t) {
        const auto [records, size] = tables[t];
        const qint64 step = std::max<qint64>(1, kBytes / std::max(1, size));
        if (records <= 0)
            ranges.push_back({qsizetype(t), 1, 0});
        for (qint64 first = 1; first <= records; first += step)
            ranges.push_back({qsizetype(t), first, std::min(records, first + step - 1)});
    }
    return ranges;
}

} // namespace dbf

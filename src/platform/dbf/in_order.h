// Work over several tables done a few tables at a time on threads of their own, its results taken on the calling
// thread in the tables' order: as if each table had been read after the other, in about the time of the slowest.
#pragma once

#include <QScopeGuard>
#include <QtGlobal>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace dbf {

// Threads worth reading tables on at once: the processors this process may run on less the caller's, 1 to 4.
int readerThreads();

// Records first .. last of table `table` (a position in the caller's list of tables).
struct RecordRange {
    qsizetype table = 0;
    qint64 first = 1, last = 0;
};
// The records of the tables, of `records` records of `recordSize` bytes each, in ranges of about four
// megabytes, in order; a table without records (or whose size is not known, -1) gives one empty range, so that
// it is still opened in its turn.
std::vector<RecordRange> recordRanges(const std::vector<std::pair<qint64, int>>& tables);

// Calls read(i) for i = 0 .. count - 1 on up to `threads` threads, never more than a few ahead of the caller (so
// memory stays bounded whatever the count), and take(i, result) on the calling thread in the order of i. An
// exception of read(i) is thrown here in its turn, after take() of every i before it; the threads are stopped
// and joined before this returns or throws.
template <class Read, class Take> void inOrder(qsizetype count, Read&& read, Take&& take, int threads = readerThreads())
{
    using Result = decltype(read(qsizetype(0)));
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };
    std::vector<Slot> results(static_cast<size_t>(count));
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype next = 0;
    qsizetype taken = 0;
    bool stop = false;
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= count || next - taken < threads + 1; });
            if (stop || next >= count)
                return;
            const qsizetype i = next++;
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(read(i));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            Slot& entry = results[size_t(i)];
            if (result)
                entry.result.emplace(std::move(*result));
            entry.failure = failure;
            entry.done = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const auto joinAll = qScopeGuard([&] {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : workers)
            t.join();
    });
    for (qsizetype t = 0; t < std::min<qsizetype>(threads, count); ++t)
        workers.emplace_back(work);
    for (qsizetype i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        Slot& entry = results[size_t(i)];
        changed.wait(lock, [&] { return entry.done; });
        taken = i + 1;
        lock.unlock();
        changed.notify_all();
        if (entry.failure)
            std::rethrow_exception(entry.failure);
        take(i, std::move(*entry.result));
        entry.result.reset();
    }
}

} // namespace dbf

// The locks this thread holds, read off its running transaction and the cursors that hold headers.
#include "platform/dbf/held_locks.h"

#include "platform/dbf/transaction_state.h"

#include <algorithm>
#include <utility>

namespace dbf {

namespace {

thread_local std::vector<std::pair<const void*, QString>> headers;

} // namespace

namespace detail {

void noteHeaderHeld(const void* cursor, const QString& path, bool held)
{
    std::erase_if(headers, [cursor](const auto& h) { return h.first == cursor; });
    if (held)
        headers.emplace_back(cursor, path);
}

} // namespace detail

std::vector<LockHeld> heldLocks()
{
    std::vector<LockHeld> out;
    if (const detail::TxState* tx = detail::TxState::current()) {
        for (const auto& t : tx->tables()) {
            std::vector<qint64> recs(t->held.begin(), t->held.end());
            std::sort(recs.begin(), recs.end());
            for (const qint64 r : recs)
                out.push_back({t->path, r});
        }
    }
    for (const auto& [cursor, path] : headers)
        out.push_back({path, 0});
    return out;
}

} // namespace dbf

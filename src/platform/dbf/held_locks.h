// The locks this thread holds that other copies wait for: the record locks of its running transaction and the table
// headers its cursors hold for appends. Whoever is about to make the user wait (a message box) reads them first.
#pragma once

#include <QString>
#include <vector>

namespace dbf {

struct LockHeld {
    QString path;         // the table file
    qint64 record = 0; // 0: the table's header, held for appends
};

// Every such lock, the running transaction's records first (in the order it named their tables), then the headers.
std::vector<LockHeld> heldLocks();

namespace detail {
// Called by a cursor that takes (held true) or lets go of its header lock for appends.
void noteHeaderHeld(const void* cursor, const QString& path, bool held);
} // namespace detail

} // namespace dbf

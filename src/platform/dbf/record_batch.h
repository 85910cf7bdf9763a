// Records of one or more tables changed together, all or nothing: a posting that adds to a budget row, a
// contract, its stage and the limits either changes every one of them or none.
#pragma once

#include "platform/dbf/table.h"

#include <functional>
#include <span>
#include <vector>

namespace dbf {

// Each record joins locked and read again (as Table::edit does) and stays in Edit while the caller sets its new
// values; post() writes them all before letting any lock go. When a lock cannot be had or a write fails, the
// records written so far are written back as they were read, every lock is let go and the error is thrown
// again, so the records stay as they were. Several records of one table need one Table (cursor) each.
class RecordBatch {
public:
    RecordBatch() = default;
    ~RecordBatch();   // lets go what was not posted, writing nothing
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;

    // Locks and reads again the table's current record; the table must stay alive until post() or cancel().
    // Throws Error (recordLockedText after the table's lock wait, a deleted record, ...) after letting go of
    // every record joined so far.
    void edit(Table& table);
    // Writes every record, then lets every lock go. Throws Error when a write fails, with nothing changed.
    void post();
    // Lets every lock go, writing nothing.
    void cancel();

    size_t size() const { return tables_.size(); }

    // Several records of one table rewritten all or nothing through the one cursor `table` (in Browse): every
    // record of `recs` is locked first (each within the table's lock wait), then each is read again, `change(rec)`
    // sets its new values through table.field(...) as in an edit, and it is written; every lock goes only after
    // the last write. A lock not had (recordLockedText), a deleted record, a change that throws or a write that
    // fails writes back the records written so far as they were read, lets every lock go and throws again, so
    // the table stays as it was. The cursor is back on the record it stood on before.
    static void rewrite(Table& table, std::span<const qint64> recs, const std::function<void(qint64 rec)>& change);

private:
    std::vector<Table*> tables_;
};

namespace detail {
// Tests stop a batch before its write number i (0-based) by throwing from here.
extern std::function<void(size_t index)> batchWriteHook;
}

} // namespace dbf

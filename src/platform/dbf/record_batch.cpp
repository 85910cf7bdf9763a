// All-or-nothing writes of several locked records.
#include "platform/dbf/record_batch.h"

#include "platform/dbf/lock.h"
#include "platform/dbf/table_impl.h"

#include <algorithm>

namespace dbf {

namespace detail {
// Receives the 0-based number of the write about to happen: post() passes its count of finished
// writes, rewrite() the size of its saved list.
std::function<void(size_t)> batchWriteHook;
}

RecordBatch::~RecordBatch()
{
    cancel();
}

void RecordBatch::edit(Table& table)
{
    // A table already joined is in Edit, so a second record through the same cursor stops here.
    if (table.state() != State::Browse)
        table.d_->fail(QStringLiteral("Запись уже в правке"), table.recNo());
    try {
        table.edit();
    } catch (...) {
        cancel();
        throw;
    }
    // Joined only once edit() has succeeded, so cancel() and post() meet only tables that hold a
    // locked record.
    tables_.push_back(&table);
}

void RecordBatch::post()
{
    // Also bounds the undo: with three tables and a failure on the second, written is 1 and only
    // tables_[0] is written back.
    size_t written = 0;
    try {
        for (Table* t : tables_) {
            if (detail::batchWriteHook)
                detail::batchWriteHook(written);
            t->d_->writeEdited();
            ++written;
        }
    } catch (...) {
        // What was read under the locks goes back; a record that cannot be written back is left to the error.
        for (size_t i = 0; i < written; ++i) {
            Table::Impl& d = *tables_[i]->d_;
            try {
                d.writeExact(d.saved.constData(), size_t(d.saved.size()), d.recordOffset(d.rec), d.rec);
            } catch (...) {
            }
        }
        cancel();
        throw;
    }
    // Edits end only after the last write, because the undo above needs every record still locked.
    for (Table* t : tables_)
        t->d_->finishEdit();
    tables_.clear();
}

void RecordBatch::rewrite(Table& table, std::span<const qint64> recs, const std::function<void(qint64)>& change)
{
    Table::Impl& d = *table.d_;
    if (d.state != State::Browse)
        d.fail(QStringLiteral("Запись уже в правке"), d.rec);
    if (!d.writable)
        d.fail(QStringLiteral("Таблица открыта только для чтения"));
    // Sorting makes overlapping calls lock in the same ascending order, so two of them cannot each
    // hold what the other waits for. Duplicates go, so {7, 3, 7} becomes {3, 7} and each record is
    // changed once.
    std::vector<qint64> order(recs.begin(), recs.end());
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    if (order.empty())
        return;

    d.refreshCount();
    const qint64 stoodOn = d.rec;
    const bool eof = d.eof, bof = d.bof;
    // Record 0 means the cursor stood on no record, so the blank buffer and both end flags are
    // restored by hand instead of through go().
    const auto standBack = [&] {
        if (stoodOn > 0) {
            table.go(stoodOn);
            return;
        }
        d.rec = 0;
        d.buf = d.blank;
        d.eof = eof;
        d.bof = bof;
    };
    std::vector<qint64> locked;
    std::vector<QByteArray> saved;
    const auto letGo = [&] {
        for (qint64 r : locked)
            detail::unlock(d.fd, detail::recordLockByte(r));
        locked.clear();
    };
    try {
        for (qint64 r : order) {
            if (r < 1 || r > qint64(d.layout.recordCount()))
                d.fail(QStringLiteral("Нет такой записи"), r);
            if (!detail::lockWithin(d.fd, detail::recordLockByte(r), detail::LockKind::Write, d.lockWait))
                d.fail(QString::fromUtf8(recordLockedText), r);
            locked.push_back(r);
        }
        d.clearIndexMark();
        for (qint64 r : order) {
            // Keeps the bytes as read: d.buf shares them until change() modifies it, and then
            // detaches.
            QByteArray fresh(d.layout.recordSize(), '\0');
            d.readExact(fresh.data(), size_t(fresh.size()), d.recordOffset(r), r);
            if (fresh[0] == '*')
                d.fail(QStringLiteral("Запись удалена другим пользователем"), r);
            d.buf = fresh;
            d.rec = r;
            d.memoPending.clear();
            d.state = State::Edit;
            change(r);
            // Only the record's bytes are written here, so a pending memo text is refused rather
            // than dropped.
            if (!d.memoPending.empty())
                d.fail(QStringLiteral("Текст примечания не пишется вместе с другими записями"), r);
            d.state = State::Browse;
            if (detail::batchWriteHook)
                detail::batchWriteHook(saved.size());
            d.writeExact(d.buf.constData(), size_t(d.buf.size()), d.recordOffset(r), r);
            // Added after the write succeeds, so saved[i] belongs to order[i]: if record 9 of {3,
            // 7, 9} fails, 3 and 7 are restored.
            saved.push_back(fresh);
        }
    } catch (...) {
        // The failure may have come from inside change(), with the cursor still in Edit. Old bytes
        // are written back before letGo(), while the locks still keep other writers out.
        d.state = State::Browse;
        d.memoPending.clear();
        for (size_t i = 0; i < saved.size(); ++i) {
            try {
                d.writeExact(saved[i].constData(), size_t(saved[i].size()), d.recordOffset(order[i]), order[i]);
            } catch (...) {
            }
        }
        letGo();
        d.dropCache();
        standBack();
        throw;
    }
    letGo();
    d.stampHeader();
    d.dropCache();
    // New values may sort elsewhere, so each record leaves the order and enters it again.
    if (d.order)
        for (qint64 r : order) {
            d.orderErase(r);
            d.orderInsert(r);
        }
    standBack();
}

void RecordBatch::cancel()
{
    for (Table* t : tables_)
        t->cancel();
    // Emptied so that the destructor, or a second call, finds nothing to cancel.
    tables_.clear();
}

} // namespace dbf

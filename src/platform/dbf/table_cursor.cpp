// Moving the cursor: file order or key order, skipping deleted records, filtered-out records and the range.
#include "platform/dbf/journal.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/table_impl.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/values.h"

#include <unistd.h>

namespace dbf {

namespace {
// Moves a cursor over a table by record number or, when an order exists, by position in it.
// seekForward and seekBackward do the searching: they fetch a record's bytes, test them with
// accepts and pass the first match to settle, which copies it into the cursor. The public moves
// post a pending edit first, then search, then set eof and bof. refreshCount takes the count from
// the file's header and drops the cached block, so it runs before code that needs a current count.
constexpr qint64 readAheadBytes = 256 * 1024;

// A walk from either end starts over: the edit is posted (as any move does), records other copies appended
// are counted, and an order that lacks them is rebuilt.
void startOver(Table& table, Table::Impl& d)
{
    if (d.state != State::Browse)
        table.post();
    d.refreshCount();
    // Only the sizes are compared: 100 places against 103 records rebuild the order, equal numbers
    // keep it. refresh() rebuilds it either way.
    if (d.order && d.order->recs.size() != d.layout.recordCount())
        d.buildOrder();
}
} // namespace

void Table::Impl::readExact(char* into, size_t n, off_t at, qint64 r) const
{
    size_t done = 0;
    while (done < n) {
        // pread may return less than asked: 60 bytes of 100 make the next pass read 40 at at + 60.
        // End of file and a read error both end in the failure below.
        const ssize_t got = ::pread(fd, into + done, n - done, at + off_t(done));
        if (got <= 0)
            fail(QStringLiteral("Запись за концом файла"), r);
        done += size_t(got);
    }
}

void Table::Impl::writeExact(const char* from, size_t n, off_t at, qint64 r) const
{
    if (!writable)
        fail(QStringLiteral("Таблица открыта только для чтения"), r);
    if (!detail::diskTakes(detail::IoStep::TableWrite, path) || !detail::writeAt(fd, from, n, at))
        throw detail::tableWriteFault(path, errno, r);
}

uint32_t Table::Impl::readCount() const
{
    char c[4];
    readExact(c, 4, Layout::countOffset, 0);
    return detail::getLE32(c);
}

void Table::Impl::refreshCount()
{
    const uint32_t n = readCount();
    const off_t end = ::lseek(fd, 0, SEEK_END);
    // Computed in off_t, so a large count cannot overflow 32 bits. With a header of 97 bytes and
    // records of 50, a count of 10 needs 597 bytes; a file of exactly that size passes, so no
    // end-of-file mark is required. Layout and cache change only after this check.
    if (off_t(layout.headerSize()) + off_t(n) * layout.recordSize() > end)
        fail(QStringLiteral("Число записей в заголовке (%1) больше, чем записей в файле").arg(n));
    layout.setRecordCount(n);
    dropCache();
}

// Pointer to record r's bytes, valid until the next fetch; a record that does not start with its deletion mark
// fails. `ahead` reads a block of following records too; the block is dropped whenever the cursor starts over
// (first, last, go, refresh) or writes.
const char* Table::Impl::fetch(qint64 r, bool ahead)
{
    if (!(r >= cacheFirst && r < cacheFirst + cacheCount)) {
        const qint64 rs = layout.recordSize();
        const qint64 left = qint64(layout.recordCount()) - r + 1;
        // Records of 100 bytes give a block of 2621, cut to 10 when only 10 are left. The inner
        // max keeps the upper bound from falling below 1, which std::clamp requires; a record
        // longer than the block is still read whole.
        const qint64 n = ahead ? std::clamp<qint64>(readAheadBytes / rs, 1, std::max<qint64>(left, 1)) : 1;
        if (cache.size() < n * rs)
            cache.resize(n * rs);
        readExact(cache.data(), size_t(n * rs), recordOffset(r), r);
        cacheFirst = r;
        cacheCount = n;
    }
    const char* data = cache.constData() + (r - cacheFirst) * layout.recordSize();
    if (!isDeletionMark(data[0]))
        fail(notADeletionMarkText(data[0]), r);
    return data;
}

bool Table::Impl::accepts(const char* data, qint64 r) const
{
    // The deletion mark is tested first, so the filter never sees a deleted record here.
    return data[0] != '*' && (!filter || filter(view(data, r)));
}

void Table::Impl::settle(qint64 r, qint64 p, const char* data)
{
    rec = r;
    pos = p;
    // A deep copy, because data points into the cache, which the next fetch may overwrite.
    buf = QByteArray(data, layout.recordSize());
    // Callers that want a flag set must do so after this call.
    eof = bof = false;
}

// First accepted record at or after `from` (a record number, or an order position); false when none.
bool Table::Impl::seekForward(qint64 from)
{
    if (order) {
        // hi is exclusive: with lo 3 and hi 7 the positions tried are 3 to 6, even when from is 0.
        // A search that finds nothing leaves rec, pos and buf as they were.
        for (qint64 p = std::max(from, order->lo); p < order->hi; ++p) {
            // Neighbours in the order may lie far apart in the file, so one record is read at a
            // time.
            const char* data = fetch(order->recs[size_t(p)], false);
            if (accepts(data, order->recs[size_t(p)])) {
                settle(order->recs[size_t(p)], p, data);
                return true;
            }
        }
        return false;
    }
    for (qint64 r = std::max<qint64>(from, 1); r <= qint64(layout.recordCount()); ++r) {
        const char* data = fetch(r, true);
        if (accepts(data, r)) {
            settle(r, -1, data);
            return true;
        }
    }
    return false;
}

bool Table::Impl::seekBackward(qint64 from)
{
    if (order) {
        for (qint64 p = std::min(from, order->hi - 1); p >= order->lo; --p) {
            const char* data = fetch(order->recs[size_t(p)], false);
            if (accepts(data, order->recs[size_t(p)])) {
                settle(order->recs[size_t(p)], p, data);
                return true;
            }
        }
        return false;
    }
    for (qint64 r = std::min<qint64>(from, layout.recordCount()); r >= 1; --r) {
        // A block read ahead would run forward from r, over records this walk has already passed.
        const char* data = fetch(r, false);
        if (accepts(data, r)) {
            settle(r, -1, data);
            return true;
        }
    }
    return false;
}

// Moving while editing posts the edit first, as a dBase cursor does.
void Table::first()
{
    startOver(*this, *d_);
    const bool found = d_->seekForward(d_->order ? d_->order->lo : 1);
    if (!found) {
        d_->rec = 0;
        d_->pos = -1;
    }
    // Set after the search because settle clears both flags. An empty result leaves both true.
    d_->bof = true;
    d_->eof = !found;
}

void Table::last()
{
    startOver(*this, *d_);
    const bool found = d_->seekBackward(d_->order ? d_->order->hi - 1 : qint64(d_->layout.recordCount()));
    if (!found) {
        d_->rec = 0;
        d_->pos = -1;
    }
    d_->eof = true;
    d_->bof = !found;
}

void Table::next()
{
    if (d_->state != State::Browse)
        post();
    if (d_->rec == 0 || d_->eof) {
        d_->eof = true;
        return;
    }
    // The header is reread only at the last known record, not on each step; with an order the walk
    // keeps to the positions it has.
    if (!d_->order && d_->rec >= qint64(d_->layout.recordCount()))
        d_->refreshCount();   // another copy may have appended
    // A record absent from the order has pos -1, so the search starts at 0, which seekForward
    // raises to lo. When nothing follows, the cursor stays on its record with eof set.
    const bool found = d_->seekForward(d_->order ? d_->pos + 1 : d_->rec + 1);
    d_->eof = !found;
    d_->bof = false;
}

void Table::prior()
{
    if (d_->state != State::Browse)
        post();
    if (d_->rec == 0 || d_->bof) {
        d_->bof = true;
        return;
    }
    const bool found = d_->seekBackward(d_->order ? d_->pos - 1 : d_->rec - 1);
    d_->bof = !found;
    d_->eof = false;
}

bool Table::eof() const { return d_->eof; }
bool Table::bof() const { return d_->bof; }
qint64 Table::recNo() const { return d_->rec; }
qint64 Table::physicalCount() const { return d_->layout.recordCount(); }
bool Table::isDeleted() const { return d_->rec > 0 && d_->buf.size() > 0 && d_->buf[0] == '*'; }

bool Table::isEmpty()
{
    return recordCount() == 0;
}

void Table::go(qint64 recNo)
{
    if (d_->state != State::Browse)
        post();
    d_->refreshCount();
    // Only the number is checked: go() can land on a record that is deleted, filtered out or
    // outside the range.
    if (recNo < 1 || recNo > qint64(d_->layout.recordCount()))
        d_->fail(QStringLiteral("Нет записи с номером %1").arg(recNo));
    d_->settle(recNo, d_->order ? d_->orderPosition(recNo) : -1, d_->fetch(recNo, false));
}

qint64 Table::recordCount()
{
    // During an edit the known count is used, and the records are read from the file, not from the
    // edit buffer.
    if (d_->state == State::Browse)
        d_->refreshCount();
    qint64 n = 0;
    if (d_->order) {
        for (qint64 p = d_->order->lo; p < d_->order->hi; ++p)
            n += d_->accepts(d_->fetch(d_->order->recs[size_t(p)], false), d_->order->recs[size_t(p)]);
    } else {
        for (qint64 r = 1; r <= qint64(d_->layout.recordCount()); ++r)
            n += d_->accepts(d_->fetch(r, true), r);
    }
    return n;
}

void Table::refresh()
{
    // Settling would overwrite the edit buffer, so an open edit makes this a no-op.
    if (d_->state != State::Browse)
        return;
    const qint64 keep = d_->rec;
    d_->refreshCount();
    if (d_->order)
        d_->buildOrder();
    if (keep > 0 && keep <= qint64(d_->layout.recordCount())) {
        const char* data = d_->fetch(keep, false);
        // settle clears both flags, so they are kept here and put back.
        const bool eof = d_->eof, bof = d_->bof;
        d_->settle(keep, d_->order ? d_->orderPosition(keep) : -1, data);
        d_->eof = eof;
        d_->bof = bof;
    }
}

RecordView Table::current() const
{
    // A new record may have rec 0 too, but its bytes are in buf.
    if (d_->rec == 0 && d_->state != State::Insert)
        return d_->view(d_->blank.constData(), 0);
    return d_->view(d_->buf.constData(), d_->rec);
}

void Table::setFilter(Predicate predicate)
{
    d_->filter = std::move(predicate);
    first();
}

void Table::clearFilter()
{
    d_->filter = nullptr;
    first();
}

bool Table::hasFilter() const { return bool(d_->filter); }

} // namespace dbf

// Writing through the cursor: record locks, appends under the header lock (record first, then the count),
// deletion marks, zap, pack and copying records between tables.
#include "platform/dbf/held_locks.h"
#include "platform/dbf/lock.h"
#include "platform/text/clock.h"
#include "platform/dbf/table_impl.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/transaction_state.h"
#include "platform/dbf/values.h"
#include "platform/files/error.h"

#include <QDate>
#include <cerrno>
#include <chrono>
#include <sys/uio.h>
#include <unistd.h>

namespace dbf {

using namespace detail;

QByteArray blankRecord(const Layout& l)
{
    QByteArray b(l.recordSize(), ' ');
    for (const FieldInfo& f : l.fields())
        if (f.type == 'I' || f.type == '+' || f.type == 'O' || f.type == '@')
            std::fill_n(b.data() + f.offset, f.width, '\0');
    return b;
}

namespace {

// Today's date for the header, looked up at most once a second: the lookup reads the time zone each time.
QDate today()
{
    using clock = std::chrono::steady_clock;
    thread_local QDate date;
    thread_local clock::time_point checked;
    const auto now = clock::now();
    if (!date.isValid() || now - checked > std::chrono::seconds(1)) {
        date = text::today();
        checked = now;
    }
    return date;
}

// Lets a byte lock go when the scope ends, however it ends.
class HeldLock {
public:
    HeldLock(int fd, off_t at) : fd_(fd), at_(at) {}
    ~HeldLock() { unlock(fd_, at_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_;
    off_t at_;
};

// The header lock for one write: taken here, and let go when the scope ends, unless the cursor holds it already
// (holdAppends), which then keeps it.
class HeaderScope {
public:
    explicit HeaderScope(Table::Impl& d) : d_(d), taken_(!d.appendsHeld)
    {
        if (taken_)
            d_.lockHeader();
    }
    ~HeaderScope()
    {
        if (taken_)
            unlock(d_.fd, headerLockByte);
    }
    HeaderScope(const HeaderScope&) = delete;
    HeaderScope& operator=(const HeaderScope&) = delete;

private:
    Table::Impl& d_;
    bool taken_;
};
} // namespace

// Appends check for journals under the header lock: a record number that a stopped copy's journal names as
// appended must not be given out again before that journal is rolled back.
void Table::Impl::lockHeader()
{
    if (!lockSettled(
            folder, journalDir, lockWait, [&] { return lockWithin(fd, headerLockByte, LockKind::Write, lockWait); },
            [&] { unlock(fd, headerLockByte); }))
        fail(QString::fromUtf8(recordLockedText), 0);
}

void Table::Impl::lockRecord(qint64 r)
{
    if (TxState* tx = TxState::current()) {
        if (!tx->lock(tx->table(*this), r, lockWait))
            fail(QString::fromUtf8(recordLockedText), r);
        return;
    }
    if (!lockSettled(
            folder, journalDir, lockWait,
            [&] { return lockWithin(fd, recordLockByte(r), LockKind::Write, lockWait); },
            [&] { unlock(fd, recordLockByte(r)); }))
        fail(QString::fromUtf8(recordLockedText), r);
}

// A header announcing a production index would make other tools trust an index we do not keep.
void Table::Impl::clearIndexMark()
{
    if (!layout.productionIndexMark())
        return;
    const char zero = 0;
    writeExact(&zero, 1, Layout::mdxFlagOffset, 0);
    layout.clearProductionIndexMark();
}

// The date of last update (and, for an append, the new count, written in the same call).
void Table::Impl::stampHeader(const QDate& date, uint32_t count)
{
    char h[7];
    h[0] = char(date.year() - 1900);
    h[1] = char(date.month());
    h[2] = char(date.day());
    putLE32(h + Layout::countOffset - Layout::dateOffset, count);
    writeExact(h, sizeof h, Layout::dateOffset, 0);
    stamped = date;
}

// An edit or a deletion dates the header too, as dBase does, so other tools see that the table changed. The
// date alone is written (the count beside it belongs to appends under the header lock), once a day per cursor.
void Table::Impl::stampHeader()
{
    const QDate date = today();
    if (stamped == date)
        return;
    const char h[3] = {char(date.year() - 1900), char(date.month()), char(date.day())};
    writeExact(h, sizeof h, Layout::dateOffset, 0);
    stamped = date;
}

void Table::Impl::writeMemos()
{
    for (const auto& [f, data] : memoPending) {
        const FieldInfo& info = layout.field(f);
        const QByteArray ref = Memo::reference(data.isEmpty() ? 0 : memo->write(data), info.width);
        std::copy(ref.begin(), ref.end(), buf.data() + info.offset);
    }
    memoPending.clear();
}

void Table::holdAppends()
{
    if (d_->appendsHeld)
        return;
    d_->lockHeader();
    d_->appendsHeld = true;
    detail::noteHeaderHeld(d_.get(), d_->path, true);
    refresh();
}

void Table::releaseAppends()
{
    if (!d_->appendsHeld)
        return;
    unlock(d_->fd, headerLockByte);
    d_->appendsHeld = false;
    detail::noteHeaderHeld(d_.get(), d_->path, false);
}

void Table::append()
{
    if (d_->state != State::Browse)
        post();
    if (!d_->writable)
        d_->fail(QStringLiteral("Таблица открыта только для чтения"));
    d_->saved = d_->buf;
    d_->savedRec = d_->rec;
    d_->buf = d_->blank;
    d_->memoPending.clear();
    d_->state = State::Insert;
    d_->eof = d_->bof = false;
}

void Table::edit()
{
    if (d_->state != State::Browse)
        return;
    if (d_->rec == 0)
        d_->fail(QStringLiteral("Нет текущей записи для правки"));
    if (!d_->writable)
        d_->fail(QStringLiteral("Таблица открыта только для чтения"), d_->rec);
    const qint64 r = d_->rec;
    TxState* tx = TxState::current();
    TxTable* t = tx ? &tx->table(*d_) : nullptr;
    if (t && t->editing.count(r))
        d_->fail(QString::fromUtf8(recordLockedText), r);   // another cursor of this thread has it open
    const bool heldBefore = t && t->held.count(r);
    d_->lockRecord(r);
    const auto letGo = [&] {
        if (t && !heldBefore)
            tx->unlock(*t, r);
        else if (!t)
            unlock(d_->fd, recordLockByte(r));
    };
    QByteArray fresh(d_->layout.recordSize(), '\0');
    try {
        d_->readExact(fresh.data(), size_t(fresh.size()), d_->recordOffset(r), r);
    } catch (...) {
        letGo();
        throw;
    }
    if (fresh[0] == '*') {
        letGo();
        d_->fail(QStringLiteral("Запись удалена другим пользователем"), r);
    }
    if (t) {
        tx->note(*t, r, fresh.constData(), int(fresh.size()));
        t->editing.insert(r);
        tx->addEditor(d_.get());
        d_->txEdit = true;
    }
    d_->dropCache();
    d_->buf = fresh;
    d_->saved = fresh;
    d_->savedRec = d_->rec;
    d_->memoPending.clear();
    d_->state = State::Edit;
}

void Table::post()
{
    Impl& d = *d_;
    if (d.state == State::Browse)
        return;
    if (d.state == State::Edit) {
        d.writeEdited();
        d.finishEdit();
        return;
    }
    const HeaderScope header(d);
    const uint32_t count = d.readCount();
    const qint64 r = qint64(count) + 1;
    d.joinAppend(r, 1);
    d.writeMemos();
    d.clearIndexMark();
    // Record (and the end-of-file mark) first, the count after: a crash in between leaves a table
    // that simply does not have the new record yet.
    char eofMark = 0x1A;
    const iovec parts[2] = {{d.buf.data(), size_t(d.buf.size())}, {&eofMark, 1}};
    if (!d.writable)
        throw tableWriteFault(d.path, EACCES, r);
    if (!diskTakes(IoStep::TableWrite, d.path) || !writeAt(d.fd, parts, d.recordOffset(r)))
        throw tableWriteFault(d.path, errno, r);
    d.stampHeader(today(), uint32_t(r));
    d.layout.setRecordCount(uint32_t(r));
    d.rec = r;
    d.dropCache();
    d.state = State::Browse;
    d.eof = d.bof = false;
    if (d.order)
        d.orderInsert(d.rec);
}

void appendRecords(Table& table, const QByteArray& records)
{
    Table::Impl& d = FieldAccess::d(&table);
    if (d.state != State::Browse)
        table.post();
    if (!d.writable)
        d.fail(QStringLiteral("Таблица открыта только для чтения"));
    if (d.memo)
        d.fail(QStringLiteral("Записи таблицы с примечаниями добавляются по одной"));
    const qint64 rs = d.layout.recordSize();
    if (records.isEmpty())
        return;
    if (records.size() % rs != 0)
        d.fail(QStringLiteral("Длина новых записей не кратна длине записи"));
    const qint64 n = records.size() / rs;
    const HeaderScope header(d);
    const qint64 first = qint64(d.readCount()) + 1;
    d.joinAppend(first, n);
    d.clearIndexMark();
    char eofMark = 0x1A;
    const iovec parts[2] = {{const_cast<char*>(records.constData()), size_t(records.size())}, {&eofMark, 1}};
    if (!diskTakes(IoStep::TableWrite, d.path) || !writeAt(d.fd, parts, d.recordOffset(first)))
        throw tableWriteFault(d.path, errno, first);
    d.stampHeader(today(), uint32_t(first + n - 1));
    d.layout.setRecordCount(uint32_t(first + n - 1));
    d.dropCache();
    if (d.order)
        for (qint64 r = first; r < first + n; ++r)
            d.orderInsert(r);
    table.go(first + n - 1);
}

void Table::Impl::writeEdited()
{
    if (TxState* tx = TxState::current()) {
        TxTable& t = tx->table(*this);
        if (!txEdit)
            adoptEdit(*tx, t);
        tx->writing(t, rec, saved);
        t.memoWritten = t.memoWritten || !memoPending.empty();
    }
    if (!memoPending.empty()) {
        const HeaderScope header(*this);
        writeMemos();
    }
    clearIndexMark();
    // The header's date before the record: a write refused after the record was written would tell refused an edit
    // that is done.
    stampHeader();
    writeExact(buf.constData(), size_t(buf.size()), recordOffset(rec), rec);
}

// An edit begun before the transaction and posted inside it: its lock passes to the transaction (and the record
// is read again, in case another copy changed it in the moment between), its before-image to the journal.
void Table::Impl::adoptEdit(TxState& tx, TxTable& t)
{
    if (t.editing.count(rec))
        fail(QString::fromUtf8(recordLockedText), rec);
    const bool heldBefore = t.held.count(rec);
    unlock(fd, recordLockByte(rec));
    if (!tx.lock(t, rec, lockWait))
        fail(QString::fromUtf8(recordLockedText), rec);
    QByteArray now(layout.recordSize(), '\0');
    readExact(now.data(), size_t(now.size()), recordOffset(rec), rec);
    if (now != saved) {
        if (!heldBefore)
            tx.unlock(t, rec);
        fail(QStringLiteral("Запись изменена другим пользователем"), rec);
    }
    tx.note(t, rec, saved.constData(), int(saved.size()));
    t.editing.insert(rec);
    tx.addEditor(this);
    txEdit = true;
}

void Table::Impl::joinAppend(qint64 first, qint64 count)
{
    TxState* tx = TxState::current();
    if (!tx)
        return;
    TxTable& t = tx->table(*this);
    // New record numbers given out under the header lock, after its check for journals: nobody holds them.
    for (qint64 r = first; r < first + count; ++r)
        if (!tx->lockNew(t, r))
            fail(QString::fromUtf8(recordLockedText), r);
    tx->appending(t, first, count);
    t.memoWritten = t.memoWritten || !memoPending.empty();
}

void Table::Impl::releaseEdit()
{
    if (!txEdit) {
        unlock(fd, recordLockByte(rec));
        return;
    }
    if (TxState* tx = TxState::current())
        tx->removeEditor(this);
    txEdit = false;
}

void Table::Impl::finishEdit()
{
    releaseEdit();
    stampHeader();
    dropCache();
    state = State::Browse;
    eof = bof = false;
    if (order) {
        orderErase(rec);
        orderInsert(rec);
    }
}

void Table::cancel()
{
    Impl& d = *d_;
    if (d.state == State::Edit)
        d.releaseEdit();
    if (d.state != State::Browse) {
        d.buf = d.saved;
        d.rec = d.savedRec;
        d.memoPending.clear();
        d.state = State::Browse;
        d.eof = d.bof = d.rec == 0;
    }
}

void Table::remove()
{
    Impl& d = *d_;
    if (d.state == State::Insert) {
        cancel();
        return;
    }
    if (d.rec == 0 || (d.eof && d.bof))
        d.fail(QStringLiteral("Нет текущей записи для удаления"));
    const qint64 r = d.rec;
    if (TxState* tx = TxState::current())
        d.removeInTransaction(*tx);
    else {
        if (d.state == State::Browse)
            d.lockRecord(r);
        d.state = State::Browse;
        d.memoPending.clear();
        const HeldLock record(d.fd, recordLockByte(r));
        d.clearIndexMark();
        d.stampHeader(); // before the mark, as an edit's
        d.writeExact("*", 1, d.recordOffset(r), r);
    }
    d.dropCache();
    qint64 from = r;
    if (d.order) {
        from = d.pos;
        d.orderErase(r);
        d.applyRange();
    }
    // The next record becomes current; after the last one the cursor stays on the one before, at eof.
    if (d.seekForward(d.order ? from : r + 1))
        return;
    if (d.seekBackward(d.order ? from - 1 : r - 1)) {
        d.eof = true;
        return;
    }
    d.rec = 0;
    d.pos = -1;
    d.eof = d.bof = true;
}

// The deletion mark of a record the transaction keeps locked, its before-image noted first (read again unless
// an edit of this cursor holds it).
void Table::Impl::removeInTransaction(TxState& tx)
{
    TxTable& t = tx.table(*this);
    if (state == State::Edit && !txEdit)
        adoptEdit(tx, t);
    const bool editing = state == State::Edit;
    QByteArray before = saved;
    if (!editing) {
        if (t.editing.count(rec))
            fail(QString::fromUtf8(recordLockedText), rec);
        lockRecord(rec);
        before = QByteArray(layout.recordSize(), '\0');
        readExact(before.data(), size_t(before.size()), recordOffset(rec), rec);
        tx.note(t, rec, before.constData(), int(before.size()));
    }
    tx.writing(t, rec, before);
    if (editing)
        releaseEdit();
    state = State::Browse;
    memoPending.clear();
    clearIndexMark();
    stampHeader(); // before the mark, as an edit's
    writeExact("*", 1, recordOffset(rec), rec);
}

void Table::sync()
{
    if (!syncData(d_->fd))
        throw tableNotOnDisk(d_->path, errno);
    if (d_->memo)
        d_->memo->sync();
}

void Table::zap()
{
    Impl& d = *d_;
    if (d.mode != OpenMode::Exclusive)
        d.fail(QStringLiteral("Для очистки таблица должна быть открыта монопольно"));
    d.refuseJournaled();
    cancel();
    if (::ftruncate(d.fd, d.layout.headerSize()) != 0)
        throw diskError(QStringLiteral("Не удалось очистить таблицу"), errno, d.path);
    const char zero[5] = {0x1A, 0, 0, 0, 0};
    d.writeExact(zero, 1, d.layout.headerSize(), 0);
    d.writeExact(zero + 1, 4, Layout::countOffset, 0);
    d.clearIndexMark();
    if (d.memo)
        d.memo->clear();
    d.layout.setRecordCount(0);
    if (d.order)
        d.buildOrder();
    first();
}

void Table::copyRecordByName(const Table& source)
{
    for (int i = 0; i < fieldCount(); ++i) {
        const int j = source.fieldIndex(d_->layout.field(i).name);
        if (j >= 0)
            field(i).set(Field(const_cast<Table*>(&source), j).value());
    }
}

void Table::copyRecordByPosition(const Table& source)
{
    const int n = std::min(fieldCount(), source.fieldCount());
    for (int i = 0; i < n; ++i)
        field(i).set(Field(const_cast<Table*>(&source), i).value());
}

} // namespace dbf

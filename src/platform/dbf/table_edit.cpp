// Writing through the cursor: record locks, appends under the header lock (record first, then the count),
// deletion marks, zap, pack and copying records between tables.
#include "platform/dbf/lock.h"
#include "platform/text/clock.h"
#include "platform/dbf/table_impl.h"
#include "platform/dbf/values.h"

#include <QDate>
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

void Table::Impl::lockHeader()
{
    if (!lockWithin(fd, headerLockByte, LockKind::Write, lockWait))
        fail(QString::fromUtf8(recordLockedText), 0);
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
    refresh();
}

void Table::releaseAppends()
{
    if (!d_->appendsHeld)
        return;
    unlock(d_->fd, headerLockByte);
    d_->appendsHeld = false;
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
    if (!lockWithin(d_->fd, recordLockByte(d_->rec), LockKind::Write, d_->lockWait))
        d_->fail(QString::fromUtf8(recordLockedText), d_->rec);
    QByteArray fresh(d_->layout.recordSize(), '\0');
    try {
        d_->readExact(fresh.data(), size_t(fresh.size()), d_->recordOffset(d_->rec), d_->rec);
    } catch (...) {
        unlock(d_->fd, recordLockByte(d_->rec));
        throw;
    }
    if (fresh[0] == '*') {
        unlock(d_->fd, recordLockByte(d_->rec));
        d_->fail(QStringLiteral("Запись удалена другим пользователем"), d_->rec);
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
    d.writeMemos();
    d.clearIndexMark();
    // Record (and the end-of-file mark) first, the count after: a crash in between leaves a table
    // that simply does not have the new record yet.
    char eofMark = 0x1A;
    iovec parts[2] = {{d.buf.data(), size_t(d.buf.size())}, {&eofMark, 1}};
    if (!d.writable || ::pwritev(d.fd, parts, 2, d.recordOffset(r)) != d.buf.size() + 1)
        d.fail(QStringLiteral("Не удалось записать в таблицу"), r);
    d.stampHeader(today(), uint32_t(r));
    d.layout.setRecordCount(uint32_t(r));
    d.rec = r;
    d.dropCache();
    d.state = State::Browse;
    d.eof = d.bof = false;
    if (d.order)
        d.orderInsert(d.rec);
}

void Table::Impl::writeEdited()
{
    if (!memoPending.empty()) {
        const HeaderScope header(*this);
        writeMemos();
    }
    clearIndexMark();
    writeExact(buf.constData(), size_t(buf.size()), recordOffset(rec), rec);
}

void Table::Impl::finishEdit()
{
    unlock(fd, recordLockByte(rec));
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
        unlock(d.fd, recordLockByte(d.rec));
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
    if (d.state == State::Browse && !lockWithin(d.fd, recordLockByte(r), LockKind::Write, d.lockWait))
        d.fail(QString::fromUtf8(recordLockedText), r);
    d.state = State::Browse;
    d.memoPending.clear();
    {
        const HeldLock record(d.fd, recordLockByte(r));
        d.clearIndexMark();
        d.writeExact("*", 1, d.recordOffset(r), r);
    }
    d.stampHeader();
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

void Table::sync()
{
    if (::fdatasync(d_->fd) != 0)
        d_->fail(QStringLiteral("Не удалось записать таблицу на диск"));
    if (d_->memo)
        d_->memo->sync();
}

void Table::zap()
{
    Impl& d = *d_;
    if (d.mode != OpenMode::Exclusive)
        d.fail(QStringLiteral("Для очистки таблица должна быть открыта монопольно"));
    cancel();
    if (::ftruncate(d.fd, d.layout.headerSize()) != 0)
        d.fail(QStringLiteral("Не удалось очистить таблицу"));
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

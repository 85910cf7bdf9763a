// A table written sequentially into a scratch file, by a thread of its own, and renamed over its name at the end.
#include "platform/dbf/table_writer.h"

#include "platform/dbf/error.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/record_view.h"
#include "platform/dbf/table_files.h"
#include "platform/dbf/values.h"
#include "platform/files/error.h"
#include "platform/files/new_name.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dbf {

using namespace detail;

namespace {

// 0, or the errno of what refused writing all `size` bytes at `at`.
int writeAll(int fd, const char* data, qsizetype size, off_t at)
{
    return files::writeAllAt(fd, data, size_t(size), at) ? 0 : errno;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A stored number as the number formatter writes it with `decimals` places: right-aligned, an optional minus,
// an integer part without leading zeros, exactly `decimals` places, and at most 15 digits, so that it reads as
// exactly this decimal and is written back digit for digit. Nothing for any other text (and for "-0").
struct PlainNumber {
    bool negative = false;
    std::string_view whole, fraction;
};

std::optional<PlainNumber> plainNumber(std::string_view s, int decimals)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    PlainNumber n;
    if (i < s.size() && s[i] == '-') {
        n.negative = true;
        ++i;
    }
    const size_t whole = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    n.whole = s.substr(whole, i - whole);
    if (n.whole.empty() || (n.whole.size() > 1 && n.whole[0] == '0'))
        return std::nullopt;
    if (decimals > 0) {
        if (i == s.size() || s[i] != '.')
            return std::nullopt;
        n.fraction = s.substr(i + 1);
        if (n.fraction.size() != size_t(decimals) || !std::all_of(n.fraction.begin(), n.fraction.end(), isDigit))
            return std::nullopt;
    } else if (i != s.size()) {
        return std::nullopt;
    }
    if (n.whole.size() + n.fraction.size() > 15)
        return std::nullopt;
    const auto zero = [](char c) { return c == '0'; };
    if (n.negative && std::all_of(n.whole.begin(), n.whole.end(), zero) &&
        std::all_of(n.fraction.begin(), n.fraction.end(), zero))
        return std::nullopt;
    return n;
}

// A stored date "yyyymmdd" of a real calendar day, which reads and is written back as itself.
bool isStoredDate(std::string_view s)
{
    if (s.size() != 8 || !std::all_of(s.begin(), s.end(), isDigit))
        return false;
    const auto number = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i)
            v = v * 10 + (s[i] - '0');
        return v;
    };
    return QDate::isValid(number(0, 4), number(4, 2), number(6, 2));
}

} // namespace

// --- records in memory ---

RecordBuffer::RecordBuffer(const Layout& layout, const QString& file, qint64 firstRecord)
    : layout_(layout), file_(file), firstRecord_(firstRecord)
{
}

void RecordBuffer::fail(const QString& fault, const QString& field) const
{
    throw Error(fault, file_, firstRecord_ + count_, field);
}

void RecordBuffer::beginRecord()
{
    current_ = bytes_.size();
    bytes_.resize(current_ + layout_.recordSize());
    std::fill_n(bytes_.data() + current_, layout_.recordSize(), ' ');
}

void RecordBuffer::setText1251(int field, std::string_view cp1251)
{
    const FieldInfo& f = layout_.field(field);
    if (f.type != 'C')
        fail(QStringLiteral("Текст в поле другого типа"), f.name);
    char* p = at(f);
    const size_t n = std::min(cp1251.size(), size_t(f.width));
    std::memcpy(p, cp1251.data(), n);
    std::fill(p + n, p + f.width, ' ');
}

void RecordBuffer::setText(int field, QStringView value)
{
    const QByteArray bytes = text::encode(value, text::CodePage::Cp1251);
    setText1251(field, std::string_view(bytes.constData(), size_t(bytes.size())));
}

void RecordBuffer::setNumber(int field, double value)
{
    const FieldInfo& f = layout_.field(field);
    if (f.type != 'N' && f.type != 'F')
        fail(QStringLiteral("Число в поле другого типа"), f.name);
    if (!formatNumberInto(value, f.width, f.decimals, at(f))) {
        std::fill_n(at(f), f.width, ' ');
        fail(QStringLiteral("Число %1 не помещается в поле %2.%3").arg(numberText(value)).arg(f.width).arg(f.decimals),
             f.name);
    }
}

void RecordBuffer::setStored(int field, std::string_view stored)
{
    const FieldInfo& f = layout_.field(field);
    if (stored.size() != size_t(f.width))
        fail(QStringLiteral("Значение другой ширины"), f.name);
    std::memcpy(at(f), stored.data(), stored.size());
}

void RecordBuffer::setDate(int field, const QDate& value)
{
    const FieldInfo& f = layout_.field(field);
    if (f.type != 'D')
        fail(QStringLiteral("Дата в поле другого типа"), f.name);
    const QByteArray text = formatDate(value);
    std::memcpy(at(f), text.constData(), 8);
}

void RecordBuffer::copyField(int field, const RecordView& source, int from)
{
    const FieldInfo& f = layout_.field(field);
    const FieldInfo& s = source.layout().field(from);
    switch (f.type) {
    case 'C':
        if (s.type == 'C' && source.layout().codePage() == text::CodePage::Cp1251)
            setText1251(field, source.trimmed(from));
        else
            setText(field, source.string(from));
        return;
    case 'N':
    case 'F':
        if (s.type == 'N' || s.type == 'F') {
            // The digits of the stored text, with places added where the target keeps more.
            const std::optional<PlainNumber> n = plainNumber(source.raw(from), s.decimals);
            const size_t length =
                n ? (n->negative ? 1 : 0) + n->whole.size() + (f.decimals > 0 ? f.decimals + 1 : 0) : 0;
            if (n && f.decimals >= s.decimals && length <= size_t(f.width)) {
                char* p = std::fill_n(at(f), f.width - length, ' ');
                if (n->negative)
                    *p++ = '-';
                p = std::copy(n->whole.begin(), n->whole.end(), p);
                if (f.decimals > 0) {
                    *p++ = '.';
                    p = std::copy(n->fraction.begin(), n->fraction.end(), p);
                    std::fill_n(p, f.decimals - int(n->fraction.size()), '0');
                }
                return;
            }
        }
        if (const std::optional<double> v = source.number(from))
            setNumber(field, *v);
        return;
    case 'D':
        if (s.type == 'D' && isStoredDate(source.raw(from)))
            std::memcpy(at(f), source.raw(from).data(), 8);
        else if (const std::optional<QDate> d = source.date(from))
            setDate(field, *d);
        return;
    default:
        if (s.type != f.type || s.width != f.width)
            fail(QStringLiteral("Значение другого типа"), f.name);
        setStored(field, source.raw(from));
    }
}

void RecordBuffer::endRecord()
{
    ++count_;
}

QByteArray RecordBuffer::takeBytes()
{
    firstRecord_ += count_;
    count_ = 0;
    return std::exchange(bytes_, QByteArray());
}

// --- the table file ---

// Writes one buffer at a time while the caller fills the next; a failed write is kept and reported by the
// next hand-over.
struct TableWriter::Background {
    // Writes from `at` on, each buffer after the one before.
    Background(int fd, off_t at) : fd(fd), at(at), thread([this] { run(); }) {}
    ~Background()
    {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }

    // Waits for the previous buffer to be written, then takes this one; `bytes` is given the memory of the
    // buffer written last, emptied, so filling buffers in turn takes no new memory.
    // 0, or the errno of the write that failed.
    int handOver(QByteArray& bytes)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        if (failed != 0)
            return failed;
        std::swap(pending, bytes);
        busy = true;
        lock.unlock();
        changed.notify_all();
        return 0;
    }
    int waitIdle()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        return failed;
    }
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return busy || stop; });
            if (!busy)
                return;
            lock.unlock();
            const int err = writeAll(fd, pending.constData(), pending.size(), at);
            at += off_t(pending.size());
            lock.lock();
            pending.resize(0);   // its memory is handed back with the next buffer
            if (failed == 0)
                failed = err;
            busy = false;
            changed.notify_all();
        }
    }

    const int fd;
    off_t at; // where the next buffer goes: the writing thread's own
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray pending;
    bool busy = false;
    bool stop = false;
    int failed = 0;       // the errno of the first write that failed
    std::thread thread;   // last: started once the rest is ready
};

TableWriter::TableWriter(const QString& folder, const QString& name, const FieldList& fields, Spare spare)
    : path_(tablePath(folder, name))
{
    for (const FieldDef& f : fields)
        if (std::toupper(uchar(f.type)) == 'M')
            throw Error(QStringLiteral("Таблица с примечаниями пишется через курсор"), path_, 0, f.name);
    const QByteArray header = Layout::build(fields, path_);
    layout_ = Layout::parse(std::string_view(header.constData(), size_t(header.size())), path_);
    scratch_ = QStringLiteral("%1.%2.new").arg(path_).arg(QCoreApplication::applicationPid());
    const QByteArray scratch = files::nativePath(scratch_);
    if (spare == Spare::Keep) {
        spare_ = sparePath(path_);
        // Renamed to our scratch name, the spare is ours alone; one a stray reader still holds is left to it.
        if (::rename(files::nativePath(spare_).constData(), scratch.constData()) == 0) {
            fd_ = ::open(scratch.constData(), O_WRONLY | O_CLOEXEC);
            // Never the table itself, which a replacement cut short could have left under the spare's name too.
            struct stat held {
            }, named{};
            overwriting_ = fd_ >= 0 && tryLock(fd_, openLockByte, LockKind::Write) && ::fstat(fd_, &held) == 0 &&
                           !(::stat(files::nativePath(path_).constData(), &named) == 0 && named.st_dev == held.st_dev &&
                             named.st_ino == held.st_ino);
            if (!overwriting_) {
                if (fd_ >= 0)
                    ::close(fd_);
                ::unlink(scratch.constData());
            }
        }
    }
    if (!overwriting_)
        fd_ = files::playedRefusal(path_) ? -1
                                          : ::open(scratch.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (const int err = fd_ < 0 ? errno : writeAll(fd_, header.constData(), header.size(), 0)) {
        // No destructor runs for a writer not made: the scratch goes here.
        if (fd_ >= 0)
            ::close(fd_);
        ::unlink(scratch.constData());
        throw diskError(QStringLiteral("Не удалось создать таблицу"), err, path_);
    }
    background_ = std::make_unique<Background>(fd_, off_t(header.size()));
}

TableWriter::~TableWriter()
{
    background_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(files::nativePath(scratch_).constData());
}

RecordBuffer TableWriter::records() const
{
    RecordBuffer b(layout_, path_, count_ + 1);
    const std::lock_guard lock(poolMutex_);
    if (!pool_.empty()) {
        b.bytes_ = std::move(pool_.back());
        pool_.pop_back();
    }
    return b;
}

void TableWriter::append(RecordBuffer& records)
{
    const qint64 n = records.count();
    if (n == 0)
        return;
    QByteArray bytes = records.takeBytes();
    if (const int err = background_->handOver(bytes))
        throw diskError(QStringLiteral("Не удалось записать таблицу"), err, path_);
    records.bytes_ = std::move(bytes);
    count_ += n;
}

void TableWriter::append(RecordBuffer&& records)
{
    append(records);
    if (records.bytes_.capacity() > 0) {
        const std::lock_guard lock(poolMutex_);
        pool_.push_back(std::move(records.bytes_));
    }
}

void TableWriter::rethrowInTurn(const std::exception_ptr& failure, const RecordBuffer& records) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        if (e.file() != path_ || e.record() < records.firstRecord_)
            throw;
        throw Error(e.fault(), e.file(), count_ + 1 + (e.record() - records.firstRecord_), e.field());
    }
}

void TableWriter::commit()
{
    int err = background_->waitIdle();
    background_.reset();
    const char end = 0x1A;
    char count[4];
    putLE32(count, uint32_t(count_));
    const off_t endAt = off_t(layout_.headerSize() + count_ * layout_.recordSize());
    if (err == 0)
        err = writeAll(fd_, &end, 1, endAt);
    if (err == 0)
        err = writeAll(fd_, count, 4, Layout::countOffset);
    // A spare written over keeps what lay beyond the new end.
    if (err == 0 && overwriting_ && ::ftruncate(fd_, endAt + 1) != 0)
        err = errno;
    if (::close(fd_) != 0 && err == 0)
        err = errno;
    fd_ = -1;
    if (err != 0)
        throw diskError(QStringLiteral("Не удалось записать таблицу"), err, path_);
    // The old table is claimed as an exclusive open would: no copy reading it loses it under its feet. One this user
    // may only read is refused, not replaced.
    int claim = -1;
    if (files::exists(path_))
        claim = openLockedForWriting(path_, 0);
    const QStringList oldCompanions = claim >= 0 ? companions(path_) : QStringList();
    // The table replaced, which nobody else has open now, becomes the spare (unless one is there already).
    const bool spared = claim >= 0 && !spare_.isEmpty() && files::linkName(path_, spare_) == 0;
    const bool renamed = ::rename(files::nativePath(scratch_).constData(), files::nativePath(path_).constData()) == 0;
    const int renameErr = renamed ? 0 : errno;
    if (spared && !renamed)
        ::unlink(files::nativePath(spare_).constData());
    if (claim >= 0)
        ::close(claim);
    if (!renamed)
        throw diskError(QStringLiteral("Не удалось заменить таблицу"), renameErr, path_);
    committed_ = true;
    for (const QString& c : oldCompanions)
        QFile::remove(c);
}

} // namespace dbf

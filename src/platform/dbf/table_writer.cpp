// A table written sequentially into a scratch file, by a thread of its own, and renamed over its name at the end.
#include "platform/dbf/table_writer.h"

#include "platform/dbf/error.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/table_files.h"
#include "platform/dbf/values.h"
#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace dbf {

using namespace detail;

namespace {

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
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
    explicit Background(int fd) : fd(fd), thread([this] { run(); }) {}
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
    bool handOver(QByteArray& bytes)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        if (failed)
            return false;
        std::swap(pending, bytes);
        busy = true;
        lock.unlock();
        changed.notify_all();
        return true;
    }
    bool waitIdle()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        return !failed;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return busy || stop; });
            if (!busy)
                return;
            lock.unlock();
            const bool ok = writeAll(fd, pending.constData(), pending.size());
            lock.lock();
            pending.resize(0);   // its memory is handed back with the next buffer
            failed = failed || !ok;
            busy = false;
            changed.notify_all();
        }
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray pending;
    bool busy = false;
    bool stop = false;
    bool failed = false;
    std::thread thread;   // last: started once the rest is ready
};

TableWriter::TableWriter(const QString& folder, const QString& name, const FieldList& fields)
    : path_(tablePath(folder, name))
{
    for (const FieldDef& f : fields)
        if (std::toupper(uchar(f.type)) == 'M')
            throw Error(QStringLiteral("Таблица с примечаниями пишется через курсор"), path_, 0, f.name);
    const QByteArray header = Layout::build(fields, path_);
    layout_ = Layout::parse(std::string_view(header.constData(), size_t(header.size())), path_);
    scratch_ = QStringLiteral("%1.%2.new").arg(path_).arg(QCoreApplication::applicationPid());
    fd_ = ::open(files::nativePath(scratch_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0 || !writeAll(fd_, header.constData(), header.size()))
        fail(QStringLiteral("Не удалось создать таблицу"));
    background_ = std::make_unique<Background>(fd_);
}

TableWriter::~TableWriter()
{
    background_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(files::nativePath(scratch_).constData());
}

void TableWriter::fail(const QString& fault) const
{
    throw Error(fault, path_);
}

void TableWriter::append(RecordBuffer& records)
{
    const qint64 n = records.count();
    if (n == 0)
        return;
    QByteArray bytes = records.takeBytes();
    if (!background_->handOver(bytes))
        fail(QStringLiteral("Не удалось записать таблицу"));
    records.bytes_ = std::move(bytes);
    count_ += n;
}

void TableWriter::commit()
{
    const bool written = background_->waitIdle();
    background_.reset();
    const char end = 0x1A;
    char count[4];
    putLE32(count, uint32_t(count_));
    bool closed = written && writeAll(fd_, &end, 1) && ::pwrite(fd_, count, 4, Layout::countOffset) == 4;
    closed = ::close(fd_) == 0 && closed;
    fd_ = -1;
    if (!closed)
        fail(QStringLiteral("Не удалось записать таблицу"));
    // The old table is claimed as an exclusive open would: no copy reading it loses it under its feet.
    int claim = -1;
    if (files::exists(path_))
        claim = openLocked(path_, [this] { return ::open(files::nativePath(path_).constData(), O_RDWR | O_CLOEXEC); },
                           LockKind::Write, 0);
    const QStringList oldCompanions = claim >= 0 ? companions(path_) : QStringList();
    const bool renamed = ::rename(files::nativePath(scratch_).constData(), files::nativePath(path_).constData()) == 0;
    if (claim >= 0)
        ::close(claim);
    if (!renamed)
        fail(QStringLiteral("Не удалось заменить таблицу"));
    committed_ = true;
    for (const QString& c : oldCompanions)
        QFile::remove(c);
}

} // namespace dbf

// Read-only walks over a table's records, through a mapping of the file or, streamed, in chunks.
#include "platform/dbf/scan.h"

#include "platform/dbf/error.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/memo.h"
#include "platform/dbf/table_files.h"
#include "platform/dbf/table_impl.h"
#include "platform/dbf/transaction_state.h"
#include "platform/files/paths.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace dbf {

// The file mapped on the first walk or record(), by whichever thread asks first; unmapped with the scan.
struct Scan::Mapping {
    std::once_flag once;
    const char* base = nullptr;
    size_t size = 0;
};

Scan::Scan(const QString& folder, const QString& name) { openPath(detail::requireTable(folder, name)); }

Scan::Scan(const QString& path) { openPath(path); }

Scan::Scan(const QString& folder, const QString& name, Streamed) { openPath(detail::requireTable(folder, name), false); }

Scan::Scan(const QString& path, Streamed)
{
    openPath(path, false);
}

void Scan::readRecords(qint64 first, qint64 count, char* to) const
{
    const qint64 size = count * layout_.recordSize();
    qint64 at = layout_.headerSize() + (first - 1) * layout_.recordSize();
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::pread(fd_, to + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Error(QStringLiteral("Не удалось прочитать таблицу"), path_, first + done / layout_.recordSize());
        done += n;
    }
}

void Scan::refuseRecord(qint64 recNo, char first) const
{
    throw Error(notADeletionMarkText(first), path_, recNo);
}

qint64 Scan::chunkRecords() const
{
    // Small enough to stay in a core's own cache while it is walked: with several threads reading, larger chunks
    // make the copy dearer.
    constexpr qint64 kChunkBytes = qint64(128) << 10;
    return std::max<qint64>(1, kChunkBytes / std::max(1, layout_.recordSize()));
}

int Scan::fieldIndex(QStringView name) const
{
    const int i = layout_.indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Нет поля"), path_, 0, name.toString());
    return i;
}

Scan::Scan(const Table& table)
{
    openTable(table, true);
}

Scan::Scan(const Table& table, Streamed)
{
    openTable(table, false);
}

void Scan::openTable(const Table& table, bool mappable)
{
    path_ = table.d_->path;
    // A duplicate shares the table's open file description, and so the lock it already holds.
    fd_ = ::fcntl(table.d_->fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0)
        throw diskError(QStringLiteral("Не удалось открыть таблицу"), errno, path_);
    if (mappable)
        mapping_ = std::make_unique<Mapping>();
    readLayout();
}

Scan::~Scan() { release(); }

Scan::Scan(Scan&& o) noexcept
    : path_(std::move(o.path_)), layout_(std::move(o.layout_)), size_(o.size_), fd_(std::exchange(o.fd_, -1)),
      memo_(std::move(o.memo_)), mapping_(std::move(o.mapping_))
{
}

Scan& Scan::operator=(Scan&& o) noexcept
{
    if (this != &o) {
        release();
        path_ = std::move(o.path_);
        layout_ = std::move(o.layout_);
        size_ = o.size_;
        fd_ = std::exchange(o.fd_, -1);
        memo_ = std::move(o.memo_);
        mapping_ = std::move(o.mapping_);
    }
    return *this;
}

void Scan::release()
{
    if (mapping_ && mapping_->base)
        ::munmap(const_cast<char*>(mapping_->base), mapping_->size);
    mapping_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void Scan::openPath(const QString& path, bool mappable)
{
    path_ = path;
    const QByteArray native = files::nativePath(path);
    // A transaction a stopped copy left half-written here is rolled back before anything is read.
    const QString folder = QFileInfo(path).absolutePath();
    detail::settleFolder(folder, files::nativePath(detail::journalFolder(folder)), 2000);
    fd_ = detail::openLocked(path, [&] { return ::open(native.constData(), O_RDONLY | O_CLOEXEC); },
                             detail::LockKind::Read, detail::openWaitMs);
    if (fd_ < 0)
        throw diskError(QStringLiteral("Не удалось открыть таблицу"), errno, path);
    if (mappable)
        mapping_ = std::make_unique<Mapping>();
    readLayout();
}

void Scan::readLayout()
{
    try {
        layout_ = Layout::read(fd_, path_, &size_);
    } catch (...) {
        release();
        throw;
    }
    // Without its .dbt only the memo fields are unreadable; reading one names the .dbt as opening the table does.
    if (layout_.hasMemo())
        memo_ = Memo::openForReading(path_, layout_.dbase3Memo());
}

const char* Scan::mapped() const
{
    Q_ASSERT(mapping_);
    Mapping& m = *mapping_;
    std::call_once(m.once, [&] {
        // The size the header was checked against covers every record it counts, so that much is mapped.
        void* p = ::mmap(nullptr, size_t(size_), PROT_READ, MAP_SHARED | MAP_POPULATE, fd_, 0);
        if (p == MAP_FAILED)
            throw Error(QStringLiteral("Не удалось прочитать таблицу"), path_);
        ::madvise(p, size_t(size_), MADV_SEQUENTIAL);
        ::madvise(p, size_t(size_), MADV_WILLNEED);
        m.base = static_cast<const char*>(p);
        m.size = size_t(size_);
    });
    return m.base;
}

} // namespace dbf

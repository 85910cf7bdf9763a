// Read-only mapping of a whole table file for fast scans.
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
#include <sys/mman.h>
#include <unistd.h>

namespace dbf {

Scan::Scan(const QString& folder, const QString& name) { openPath(detail::requireTable(folder, name)); }

Scan::Scan(const QString& path) { openPath(path); }

Scan::Scan(const QString& folder, const QString& name, Streamed) { openPath(detail::requireTable(folder, name), false); }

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

int Scan::fieldIndex(QStringView name) const
{
    const int i = layout_.indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Нет поля"), path_, 0, name.toString());
    return i;
}

Scan::Scan(const Table& table)
{
    path_ = table.d_->path;
    // A duplicate shares the table's open file description, and so the lock it already holds.
    fd_ = ::fcntl(table.d_->fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0)
        throw Error(QStringLiteral("Не удалось открыть таблицу"), path_);
    mapOpenFile();
}

Scan::~Scan() { release(); }

Scan::Scan(Scan&& o) noexcept
    : path_(std::move(o.path_)), layout_(std::move(o.layout_)), base_(std::exchange(o.base_, nullptr)),
      mapped_(std::exchange(o.mapped_, 0)), fd_(std::exchange(o.fd_, -1)), memo_(std::move(o.memo_))
{
}

Scan& Scan::operator=(Scan&& o) noexcept
{
    if (this != &o) {
        release();
        path_ = std::move(o.path_);
        layout_ = std::move(o.layout_);
        base_ = std::exchange(o.base_, nullptr);
        mapped_ = std::exchange(o.mapped_, 0);
        fd_ = std::exchange(o.fd_, -1);
        memo_ = std::move(o.memo_);
    }
    return *this;
}

void Scan::release()
{
    if (base_)
        ::munmap(const_cast<char*>(base_), mapped_);
    base_ = nullptr;
    mapped_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void Scan::openPath(const QString& path, bool map)
{
    path_ = path;
    const QByteArray native = files::nativePath(path);
    // A transaction a stopped copy left half-written here is rolled back before anything is read.
    const QString folder = QFileInfo(path).absolutePath();
    detail::settleFolder(folder, files::nativePath(detail::journalFolder(folder)), 2000);
    fd_ = detail::openLocked(path, [&] { return ::open(native.constData(), O_RDONLY | O_CLOEXEC); },
                             detail::LockKind::Read, detail::openWaitMs);
    if (fd_ < 0)
        throw Error(QStringLiteral("Не удалось открыть таблицу"), path);
    if (map) {
        mapOpenFile();
        return;
    }
    try {
        layout_ = Layout::read(fd_, path_);
    } catch (...) {
        release();
        throw;
    }
    openMemo();
}

void Scan::mapOpenFile()
{
    // The size the header was checked against covers every record it counts, so that much is mapped.
    qint64 size = 0;
    try {
        layout_ = Layout::read(fd_, path_, &size);
    } catch (...) {
        release();
        throw;
    }
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd_, 0);
    if (p == MAP_FAILED) {
        release();
        throw Error(QStringLiteral("Не удалось прочитать таблицу"), path_);
    }
    base_ = static_cast<const char*>(p);
    mapped_ = size_t(size);
    ::madvise(p, mapped_, MADV_SEQUENTIAL);
    ::madvise(p, mapped_, MADV_WILLNEED);
    openMemo();
}

void Scan::openMemo()
{
    if (layout_.hasMemo()) {
        try {
            memo_ = std::make_unique<Memo>(path_, layout_.dbase3Memo(), false);
        } catch (const Error&) {
            // Without its .dbt only the memo fields are unreadable; RecordView says so when asked.
        }
    }
}

} // namespace dbf

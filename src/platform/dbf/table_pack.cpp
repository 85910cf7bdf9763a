// Pack: the live records and the memos they refer to are written to new files beside the table, which then
// replace the old ones by rename, so a crash at any moment leaves a table that reads fully before or after.
//
// Why the memos keep their block numbers: the .dbf and the .dbt are two files and cannot be replaced by one
// rename. Whichever goes first, a crash between the two renames would pair a .dbf with a .dbt it was not
// written for, if pack moved memos to new blocks. So the new .dbt holds each surviving memo byte for byte at
// its old block number; the blocks of deleted memos become holes (their disk space is freed) and the file
// ends after the last memo kept. The new .dbf then reads correctly with the old .dbt as with the new one, and
// it is renamed first: the old .dbf never meets the new .dbt, whose holes would be its deleted records' memos.
#include "platform/dbf/table_pack.h"

#include "platform/dbf/lock.h"
#include "platform/dbf/table_impl.h"
#include "platform/files/paths.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

void (*detail::packStepHook)(detail::PackStep) = nullptr;

namespace {

using detail::PackStep;

void reached(PackStep step)
{
    if (detail::packStepHook)
        detail::packStepHook(step);
}

// A file built beside the table; removed again unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(QByteArray path) : path_(std::move(path))
    {
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    ~TempFile()
    {
        if (fd_ < 0)
            return;
        ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    // Renames the file over `target`; afterwards the file is no longer removed and the caller owns the fd.
    bool moveTo(const QByteArray& target)
    {
        if (::rename(path_.constData(), target.constData()) != 0)
            return false;
        path_.clear();
        return true;
    }
    int releaseFd() { return std::exchange(fd_, -1); }

private:
    QByteArray path_;
    int fd_ = -1;
};

bool writeAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

// The new file gets the old one's permissions (and its group where we may set it): the folder is shared.
void copyAccess(const struct stat& old, int fd)
{
    ::fchmod(fd, old.st_mode & 07777);
    [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), old.st_gid);
}

// A rename is durable, and ordered before the next one, only once the folder itself is synced.
void syncFolder(const QString& file)
{
    const int dir = ::open(files::nativePath(QFileInfo(file).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Memo blocks the record refers to (none blank); a malformed reference stops the pack.
void collectMemoBlocks(const Layout& l, const char* record, const QString& path, qint64 r,
                       std::vector<uint32_t>& blocks)
{
    for (const FieldInfo& f : l.fields()) {
        if (f.type != 'M')
            continue;
        const std::optional<uint32_t> block = Memo::blockOf(std::string_view(record + f.offset, size_t(f.width)));
        if (!block)
            throw Error(QStringLiteral("Неверная ссылка на примечание"), path, r, f.name);
        if (*block)
            blocks.push_back(*block);
    }
}

} // namespace

void Table::pack()
{
    Impl& d = *d_;
    if (d.mode != OpenMode::Exclusive)
        d.fail(QStringLiteral("Для сжатия таблица должна быть открыта монопольно"));
    if (!d.writable)
        d.fail(QStringLiteral("Таблица открыта только для чтения"));
    cancel();
    d.refreshCount();
    const qint64 rs = d.layout.recordSize();
    const qint64 n = d.layout.recordCount();
    const QByteArray dbfPath = files::nativePath(d.path);
    const auto failed = [&d] { d.fail(QStringLiteral("Не удалось сжать таблицу")); };

    struct stat old {};
    TempFile newDbf(dbfPath + ".pack");
    if (newDbf.fd() < 0 || ::fstat(d.fd, &old) != 0)
        failed();
    copyAccess(old, newDbf.fd());

    // Records go out in large sequential writes; the header, with the count now known, is written last.
    QByteArray header(d.layout.headerSize(), '\0');
    d.readExact(header.data(), size_t(header.size()), 0, 0);
    QByteArray out = header;
    constexpr qsizetype chunk = 1 << 20;
    std::vector<uint32_t> memoBlocks;
    qint64 kept = 0;
    for (qint64 r = 1; r <= n; ++r) {
        const char* record = d.fetch(r, true);
        if (record[0] == '*')
            continue;
        ++kept;
        if (d.memo)
            collectMemoBlocks(d.layout, record, d.path, r, memoBlocks);
        out.append(record, qsizetype(rs));
        if (out.size() >= chunk) {
            if (!writeAll(newDbf.fd(), out.constData(), size_t(out.size())))
                failed();
            out.clear();
        }
    }
    out.append('\x1A');
    for (int i = 0; i < 4; ++i)
        header[Layout::countOffset + i] = char((uint64_t(kept) >> (8 * i)) & 0xFF);
    header[Layout::mdxFlagOffset] = 0;   // no index file describes the new file
    if (!writeAll(newDbf.fd(), out.constData(), size_t(out.size()))
        || ::pwrite(newDbf.fd(), header.constData(), size_t(header.size()), 0) != header.size()
        || ::fsync(newDbf.fd()) != 0)
        failed();

    const QString memoPath = d.memo ? Memo::pathFor(d.path) : QString();
    std::optional<TempFile> newMemo;
    if (d.memo) {
        newMemo.emplace(files::nativePath(memoPath) + ".pack");
        struct stat oldMemo {};
        if (newMemo->fd() < 0 || ::stat(files::nativePath(memoPath).constData(), &oldMemo) != 0)
            failed();
        copyAccess(oldMemo, newMemo->fd());
        d.memo->copyKept(std::move(memoBlocks), newMemo->fd(), memoPath + QStringLiteral(".pack"));
        if (::fsync(newMemo->fd()) != 0)
            failed();
    }
    reached(PackStep::FilesBuilt);

    // The exclusive open lock is taken on the new file before it appears under the table's name, and the old
    // one is let go only after: no other copy can open the table in between.
    if (!detail::tryLock(newDbf.fd(), detail::openLockByte, detail::LockKind::Write) || !newDbf.moveTo(dbfPath))
        failed();
    syncFolder(d.path);
    ::close(d.fd);
    d.fd = newDbf.releaseFd();
    d.layout.setRecordCount(uint32_t(kept));
    d.layout.clearProductionIndexMark();
    d.dropCache();
    reached(PackStep::TableReplaced);

    // Should this rename fail, the old .dbt stays: the new .dbf reads right with it, only the space is not freed.
    if (newMemo && newMemo->moveTo(files::nativePath(memoPath))) {
        syncFolder(d.path);
        reached(PackStep::MemoReplaced);
        d.memo = std::make_unique<Memo>(d.path, d.layout.version() == 0x83, true);
    }
    if (d.order)
        d.buildOrder();
    first();
}

} // namespace dbf

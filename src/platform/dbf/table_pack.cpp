// Pack: the live records and the memos they refer to are written to new files beside the table, which then
// replace the old ones by rename, so a crash at any moment leaves a table that reads fully before or after.
//
// Why the memos keep their block numbers: the .dbf and the .dbt are two files and cannot be replaced by one
// rename. Whichever goes first, a crash between the two renames would pair a .dbf with a .dbt it was not
// written for, if pack moved memos to new blocks. So the new .dbt holds each surviving memo byte for byte at
// its old block number; the blocks of deleted memos become holes (the file system frees their space where
// it keeps sparse files) and the file ends after the last memo kept. The new .dbf then reads correctly with
// the old .dbt as with the new one, and it is renamed first: the old .dbf never meets the new .dbt, whose
// holes would be its deleted records' memos. A .dbt left beside the table by a crash is never used.
#include "platform/dbf/table_pack.h"
#include "platform/text/clock.h"

#include "platform/dbf/journal.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/table_impl.h"
#include "platform/dbf/values.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

std::function<void(detail::PackStep)> detail::packStepHook;

namespace {

using detail::PackStep;

// Called at once after the call that failed: errno is its cause.
[[noreturn]] void packFailed(const Table::Impl& d)
{
    throw diskError(QStringLiteral("Не удалось сжать таблицу"), errno, d.path);
}

void reached(PackStep step)
{
    if (detail::packStepHook)
        detail::packStepHook(step);
}

// "<file>.pack", built beside `file` with its permissions; removed again unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const QString& file) : target_(files::nativePath(file)), path_(target_ + ".pack")
    {
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // The folder is shared: the new file gets the old one's mode, and its group where we may set it.
        struct stat old {};
        if (fd_ >= 0 && ::stat(target_.constData(), &old) == 0) {
            ::fchmod(fd_, old.st_mode & 07777);
            [[maybe_unused]] const int ignored = ::fchown(fd_, uid_t(-1), old.st_gid);
        }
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
    QString path() const { return QFile::decodeName(path_); }
    // Renames the file over the one it was built for; from then on it is no longer removed.
    bool replace()
    {
        if (::rename(path_.constData(), target_.constData()) != 0)
            return false;
        path_.clear();
        return true;
    }
    int releaseFd() { return std::exchange(fd_, -1); }

private:
    QByteArray target_, path_;
    int fd_ = -1;
};

// A rename is durable, and ordered before the next one, only once the folder itself is synced.
void syncFolderOf(const QString& file)
{
    files::syncFolder(QFileInfo(file).path());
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

// Writes the table's live records to `fd` and syncs it, collecting the memo blocks they refer to; returns
// their count. Records go out in large sequential writes, each handed to the disk at once so that the final
// sync has little left to wait for; the header, with the count now known, is written last.
qint64 writeLiveRecords(Table::Impl& d, int fd, std::vector<uint32_t>& memoBlocks)
{
    const qint64 rs = d.layout.recordSize();
    constexpr qsizetype chunk = 1 << 20;
    QByteArray header(d.layout.headerSize(), '\0');
    d.readExact(header.data(), size_t(header.size()), 0, 0);
    QByteArray out = header;
    out.reserve(chunk + 2 * rs);
    qint64 kept = 0;
    off_t written = 0;
    const auto flush = [&] {
        if (!files::writeAllAt(fd, out.constData(), size_t(out.size()), written))
            packFailed(d);
        ::sync_file_range(fd, written, out.size(), SYNC_FILE_RANGE_WRITE);
        written += out.size();
        out.truncate(0);
    };
    for (qint64 r = 1; r <= qint64(d.layout.recordCount()); ++r) {
        const char* record = d.fetch(r, true);
        if (record[0] == '*')
            continue;
        ++kept;
        if (d.memo)
            collectMemoBlocks(d.layout, record, d.path, r, memoBlocks);
        out.append(record, qsizetype(rs));
        if (out.size() >= chunk)
            flush();
    }
    out.append('\x1A');
    flush();
    detail::putLE32(header.data() + Layout::countOffset, uint32_t(kept));
    header[Layout::mdxFlagOffset] = 0;   // no index file describes the new file
    if (!files::writeAllAt(fd, header.constData(), size_t(header.size()), 0) || ::fsync(fd) != 0)
        packFailed(d);
    return kept;
}

// Puts the built file in place of the table's file and lets the cursor read it. The exclusive open lock is
// taken on the new file before it appears under the table's name, and the old one is let go only after: no
// other copy can open the table in between.
void swapIn(Table::Impl& d, TempFile& newDbf, qint64 count)
{
    if (!detail::tryLock(newDbf.fd(), detail::openLockByte, detail::LockKind::Write) || !newDbf.replace())
        packFailed(d);
    syncFolderOf(d.path);
    ::close(d.fd);
    d.fd = newDbf.releaseFd();
    d.noteFile();
    d.layout.setRecordCount(uint32_t(count));
    d.layout.clearProductionIndexMark();
    d.dropCache();
}

} // namespace

// A journal names records by their numbers: a table it names is not renumbered, emptied or replaced.
void Table::Impl::refuseJournaled() const
{
    if (detail::namedByJournal(path))
        fail(QStringLiteral("Таблицу нельзя сжать или очистить: журнал незавершенной операции в папке %1 "
                            "указывает на ее записи")
                 .arg(folder));
}

void Table::pack()
{
    Impl& d = *d_;
    if (d.mode != OpenMode::Exclusive)
        d.fail(QStringLiteral("Для сжатия таблица должна быть открыта монопольно"));
    d.refuseJournaled();
    if (!d.writable)
        d.fail(QStringLiteral("Таблица открыта только для чтения"));
    cancel();
    d.refreshCount();

    TempFile newDbf(d.path);
    if (newDbf.fd() < 0)
        packFailed(d);
    std::vector<uint32_t> memoBlocks;
    const qint64 kept = writeLiveRecords(d, newDbf.fd(), memoBlocks);
    std::optional<TempFile> newMemo;
    if (d.memo) {
        newMemo.emplace(Memo::pathFor(d.path));
        if (newMemo->fd() < 0)
            packFailed(d);
        d.memo->copyKept(std::move(memoBlocks), newMemo->fd(), newMemo->path());
        if (::fsync(newMemo->fd()) != 0)
            packFailed(d);
    }
    reached(PackStep::FilesBuilt);

    swapIn(d, newDbf, kept);
    reached(PackStep::TableReplaced);

    // Should this rename fail, the old .dbt stays: the new .dbf reads right with it, only the space is not freed.
    if (newMemo && newMemo->replace()) {
        syncFolderOf(d.path);
        reached(PackStep::MemoReplaced);
        d.memo = std::make_unique<Memo>(d.path, d.layout.dbase3Memo(), true);
    }
    if (d.order)
        d.buildOrder();
    first();
}

void Table::replaceRecords(const QByteArray& records)
{
    Impl& d = *d_;
    if (d.mode != OpenMode::Exclusive)
        d.fail(QStringLiteral("Для замены записей таблица должна быть открыта монопольно"));
    if (!d.writable)
        d.fail(QStringLiteral("Таблица открыта только для чтения"));
    if (d.memo)
        d.fail(QStringLiteral("Записи таблицы с примечаниями заменяются только правкой"));
    d.refuseJournaled();
    const qint64 rs = d.layout.recordSize();
    if (records.size() % rs != 0)
        d.fail(QStringLiteral("Длина новых записей не кратна длине записи"));
    cancel();
    const qint64 count = records.size() / rs;

    TempFile newDbf(d.path);
    if (newDbf.fd() < 0)
        packFailed(d);
    QByteArray header(d.layout.headerSize(), '\0');
    d.readExact(header.data(), size_t(header.size()), 0, 0);
    const QDate date = text::today();
    header[Layout::dateOffset] = char(date.year() - 1900);
    header[Layout::dateOffset + 1] = char(date.month());
    header[Layout::dateOffset + 2] = char(date.day());
    detail::putLE32(header.data() + Layout::countOffset, uint32_t(count));
    header[Layout::mdxFlagOffset] = 0;
    const char eofMark = 0x1A;
    const off_t recordsAt = off_t(header.size()), endAt = recordsAt + off_t(records.size());
    if (!files::writeAllAt(newDbf.fd(), header.constData(), size_t(header.size()), 0) ||
        !files::writeAllAt(newDbf.fd(), records.constData(), size_t(records.size()), recordsAt) ||
        !files::writeAllAt(newDbf.fd(), &eofMark, 1, endAt) || ::fsync(newDbf.fd()) != 0)
        packFailed(d);
    reached(PackStep::FilesBuilt);
    swapIn(d, newDbf, count);
    if (d.order)
        d.buildOrder();
    first();
}

} // namespace dbf

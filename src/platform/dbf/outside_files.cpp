// Outside files of transactions: their folder's lock, their scratch names, and taking aside, placing and putting back.
#include "platform/dbf/outside_files.h"

#include "platform/dbf/journal.h"
#include "platform/dbf/transaction.h"
#include "platform/files/error.h"
#include "platform/files/lock_file.h"
#include "platform/files/new_name.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf::detail {

namespace {

QString scratchPath(const QString& path, quint64 id, int index, const char* kind)
{
    const QFileInfo info(path);
    return files::join(
        info.path(),
        QStringLiteral(".%1.~%2-%3.%4").arg(info.fileName(), journalIdText(id)).arg(index).arg(QLatin1String(kind)));
}

QString systemError(int err)
{
    return files::reasonOf(err);
}

// Bytes of the lock file of a folder's journals folder, far beyond the (empty) file, as every lock of the program: one
// held by the writers of the folder's outside files, one for a moment by whoever gives a new file its name there.
constexpr off_t outsideFilesByte = off_t(1) << 40;
constexpr off_t newNamesByte = outsideFilesByte + 1;

QString lockFilePath(const QString& folder)
{
    return files::join(journalFolder(folder), QStringLiteral("files.lck"));
}

// The descriptor of the lock file of `folder` with byte `at` locked within waitMs; -1 when another copy holds it, -2
// when the lock file cannot be made (errno tells why).
int lockFolderByte(const QString& folder, off_t at, int waitMs)
{
    if (files::playedRefusal(journalFolder(folder)) ||
        (::mkdir(files::nativePath(journalFolder(folder)).constData(), 0777) != 0 && errno != EEXIST))
        return -2;
    const QByteArray native = files::nativePath(lockFilePath(folder));
    const int fd = files::openLockedFile(
        lockFilePath(folder), [&] { return ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }, at,
        files::LockKind::Write, waitMs);
    return fd == -1 ? -2 : fd == -2 ? -1 : fd;
}

bool sameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

QString newContentPath(const QString& path, quint64 id, int index)
{
    return scratchPath(path, id, index, "new");
}

QString takenAsidePath(const QString& path, quint64 id, int index)
{
    return scratchPath(path, id, index, "old");
}

int lockFolder(const QString& folder, int waitMs)
{
    const int fd = lockFolderByte(folder, outsideFilesByte, waitMs);
    if (fd == -2) {
        // The lock file is the program's own: the folder is what the administrator can act on.
        const QString reason = systemError(errno);
        throw files::Error(QStringLiteral("Не удалось записать в папку %1: %2").arg(folder, reason), reason);
    }
    return fd;
}

bool takeAside(const QString& path, const QString& aside)
{
    reached(IoStep::FileRename, aside);
    if (::rename(files::nativePath(path).constData(), files::nativePath(aside).constData()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw files::Error(QStringLiteral("Не удалось убрать файл %1: %2").arg(path, systemError(errno)));
}

void writeWhole(const QString& path, const files::Pieces& fill, const QString& shownAs)
{
    files::writeNewFile(path, fill, shownAs,
                        {.beforeWrite = [&] { return diskTakes(IoStep::FileWrite, shownAs.isEmpty() ? path : shownAs); },
                         .sync = [](int fd) { return syncData(fd, IoStep::FileSync); }});
}

bool place(const QString& scratch, const QString& path, const std::function<void()>& renaming)
{
    reached(IoStep::FileRename, path);
    int err = files::linkName(scratch, path);
    const bool renamed = files::noHardLinks(err);
    if (renamed) {
        renaming();
        reached(IoStep::FileRename, path);
        err = files::renameToFree(scratch, path);
    }
    if (err == 0)
        return renamed;
    if (err == EEXIST)
        throw NameTaken(dbf::madeByAnotherProgramText(path));
    throw files::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(path, systemError(err)), systemError(err));
}

bool isPlaced(const QString& scratch, bool renamed)
{
    struct stat st {};
    const bool there = ::stat(files::nativePath(scratch).constData(), &st) == 0;
    if (!renamed)
        return there && st.st_nlink >= 2;
    if (!there && errno != ENOENT)
        throw files::Error(QStringLiteral("Не удалось прочитать папку %1: %2")
                               .arg(QFileInfo(scratch).absolutePath(), systemError(errno)));
    return !there;
}

namespace {

// The move of putBack, not yet synced.
std::shared_ptr<KeptFile> moveBack(const QString& aside, const QString& path, const KeptRecordPlace& place)
{
    if (!files::exists(aside))
        return {};
    // An earlier try whose copy stopped before the move: this one finds anew where the file goes.
    dropKeptRecord(place);
    reached(IoStep::FileRename, path);
    int err = files::renameToFree(aside, path);
    if (err == 0)
        return {};
    // A copy of an earlier version may have linked it back already: the name then leads to this very file.
    if (err == EEXIST && sameFile(files::nativePath(aside), files::nativePath(path))) {
        removeName(aside);
        return {};
    }
    // Another program made a file at the name meanwhile: both are kept, ours beside it where the user sees it, and
    // the name is not held up (a journal waiting for it would keep every table of its folders from opening). Recorded
    // first, so that the user is told whatever moment this copy stops at.
    for (int n = 1; err == EEXIST && n < 1000; ++n) {
        const QString kept = path + u'.' + QString::number(n);
        if (files::exists(kept))
            continue;
        std::shared_ptr<KeptFile> record = recordKept(place, path, kept, aside);
        reached(IoStep::FileRename, kept);
        err = files::renameToFree(aside, kept);
        if (err == 0)
            return record;
    }
    throw files::Error(QStringLiteral("Не удалось вернуть файл %1 на место: %2").arg(path, systemError(err)));
}

} // namespace

std::shared_ptr<KeptFile> putBack(const QString& aside, const QString& path, const KeptRecordPlace& place)
{
    std::shared_ptr<KeptFile> kept = moveBack(aside, path, place);
    // The journal that would repeat the move may go as soon as this returns: the move is on disk first, or a power cut
    // could leave the file under its scratch name with no journal naming it, removed at the next start as abandoned.
    // So also when there is nothing left to move: an earlier try may have moved it and stopped, or found the sync
    // refused, before the move was on disk. Refused now, the record of a file kept beside stays for the next start.
    syncFolder(QFileInfo(path).absolutePath());
    return kept;
}

void putBackOrKeepBeside(const QString& aside, const QString& path, const KeptRecordPlace& place)
{
    if (std::shared_ptr<KeptFile> kept = putBack(aside, path, place))
        tellKept(std::move(kept));
}

void removeName(const QString& path)
{
    reached(IoStep::FileRename, path);
    ::unlink(files::nativePath(path).constData());
}

int removeAbandonedFiles(const QString& folder)
{
    static const QRegularExpression scratch(QStringLiteral("^\\..+\\.~([0-9a-f]{16})-\\d+\\.(new|old)$"));
    const QString journals = journalFolder(folder);
    int removed = 0;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = scratch.match(name);
        if (!m.hasMatch())
            continue;
        // A journal or link of the transaction still there: its owner at work, or a rollback still to come.
        const QString id = m.captured(1);
        if (files::exists(files::join(journals, id + QStringLiteral(".jnl"))) ||
            files::exists(files::join(journals, id + QStringLiteral(".lnk"))))
            continue;
        removed += ::unlink(files::nativePath(files::join(folder, name)).constData()) == 0;
    }
    return removed;
}

} // namespace dbf::detail

namespace dbf {

QString madeByAnotherProgramText(const QString& path, bool whileWriting)
{
    return QStringLiteral("Файл %1 создан другой программой%2. Операция отменена.\nКогда файл %3 будет забран банком "
                          "или убран, повторите операцию.")
        .arg(path, whileWriting ? QStringLiteral(" во время записи") : QString(), QFileInfo(path).fileName());
}

int placeOnce(const QString& from, const QString& to)
{
    detail::reached(detail::IoStep::FileRename, to);
    const int err = files::linkName(from, to);
    if (!files::noHardLinks(err))
        return err;
    detail::reached(detail::IoStep::FileRename, to);
    int lock = -1;
    const int renamed = files::renameToFree(from, to, [&] {
        lock = detail::lockFolderByte(QFileInfo(to).absolutePath(), detail::newNamesByte, 10000);
        return lock >= 0 ? 0 : lock == -1 ? EAGAIN : errno;
    });
    if (lock >= 0)
        ::close(lock);
    return renamed;
}

void syncNamesIn(const QString& folder)
{
    detail::syncFolder(folder);
}

} // namespace dbf

// Outside files of transactions: their folder's lock, their scratch names, and taking aside, placing and putting back.
#include "platform/dbf/outside_files.h"

#include "platform/dbf/journal.h"
#include "platform/dbf/transaction.h"
#include "platform/files/error.h"
#include "platform/files/lock_file.h"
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
    return QString::fromLocal8Bit(std::strerror(err));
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
    const QString journals = journalFolder(folder);
    if (::mkdir(files::nativePath(journals).constData(), 0777) != 0 && errno != EEXIST)
        throw files::Error(QStringLiteral("Не удалось создать папку %1: %2").arg(journals, systemError(errno)));
    // Far beyond the (empty) lock file, as every lock of the program.
    constexpr off_t lockByte = off_t(1) << 40;
    const QString lockFile = files::join(journals, QStringLiteral("files.lck"));
    const QByteArray native = files::nativePath(lockFile);
    const int fd = files::openLockedFile(
        lockFile, [&] { return ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }, lockByte,
        files::LockKind::Write, waitMs);
    if (fd == -1)
        throw files::Error(QStringLiteral("Не удалось открыть файл %1: %2").arg(lockFile, systemError(errno)));
    return fd < 0 ? -1 : fd;
}

bool takeAside(const QString& path, const QString& aside)
{
    reached(IoStep::FileRename);
    if (::rename(files::nativePath(path).constData(), files::nativePath(aside).constData()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw files::Error(QStringLiteral("Не удалось убрать файл %1: %2").arg(path, systemError(errno)));
}

QByteArray readWhole(const QString& path)
{
    const int fd = ::open(files::nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0; fd >= 0;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : 0;
            ::close(fd);
            if (err == 0)
                return bytes;
            errno = err;
            break;
        }
        bytes.append(buffer, n);
        at += n;
    }
    throw files::Error(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, systemError(errno)));
}

void writeWhole(const QString& path, const Pieces& fill)
{
    const QByteArray native = files::nativePath(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw files::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(path, systemError(errno)));
    // Pieces gathered into writes of a good size: a file of many small pieces costs a few writes.
    constexpr qsizetype chunk = 1 << 16;
    QByteArray buffer;
    int err = 0;
    off_t at = 0;
    const auto out = [&] {
        if (err != 0 || buffer.isEmpty())
            return;
        reached(IoStep::FileWrite);
        if (!writeAt(fd, buffer.constData(), size_t(buffer.size()), at))
            err = errno != 0 ? errno : EIO;
        at += off_t(buffer.size());
        buffer.clear();
    };
    try {
        fill([&](std::string_view piece) {
            buffer.append(piece.data(), qsizetype(piece.size()));
            if (buffer.size() >= chunk)
                out();
        });
    } catch (...) {
        ::close(fd);
        ::unlink(native.constData());
        throw;
    }
    out();
    if (err == 0 && !syncData(fd, IoStep::FileSync))
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(native.constData());
        throw files::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(path, systemError(err)));
    }
}

void place(const QString& scratch, const QString& path)
{
    reached(IoStep::FileRename);
    if (::link(files::nativePath(scratch).constData(), files::nativePath(path).constData()) == 0)
        return;
    if (errno == EEXIST)
        throw files::Error(
            QStringLiteral("Файл %1 создан другой программой во время записи. Повторите операцию").arg(path));
    throw files::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(path, systemError(errno)));
}

bool isPlaced(const QString& scratch)
{
    struct stat st {};
    return ::stat(files::nativePath(scratch).constData(), &st) == 0 && st.st_nlink >= 2;
}

void putBack(const QString& aside, const QString& path)
{
    const QByteArray from = files::nativePath(aside), to = files::nativePath(path);
    if (::access(from.constData(), F_OK) != 0)
        return;
    reached(IoStep::FileRename);
    // An earlier try may have linked it already: the name then leads to this very file.
    if (::link(from.constData(), to.constData()) != 0 && !(errno == EEXIST && sameFile(from, to)))
        throw files::Error(QStringLiteral("Не удалось вернуть файл %1 на место: %2").arg(path, systemError(errno)));
    removeName(aside);
}

void removeName(const QString& path)
{
    reached(IoStep::FileRename);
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

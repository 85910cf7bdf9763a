// Writing a file whole, checked and synced, and putting it in place only once it is whole.
#include "platform/files/whole_file.h"

#include "platform/files/paths.h"

#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

Error writeRefusal(const QString& shown, int err)
{
    const QString reason = reasonOf(err);
    return Error(QStringLiteral("Не удалось записать файл %1: %2").arg(shown, reason), reason);
}

bool syncOwn(int fd)
{
    return !playedRefusal(fd) && ::fdatasync(fd) == 0;
}

// Writes the pieces of `fill` into `fd` from its start and syncs it: 0, or the errno of the first refusal (nothing is
// written after it). What `fill` throws passes through.
int writePieces(int fd, const Pieces& fill, const WriteSteps& steps)
{
    // Pieces gathered into writes of a good size: a file of many small pieces costs a few writes.
    constexpr qsizetype chunk = 1 << 16;
    QByteArray buffer;
    int err = 0;
    off_t at = 0;
    const auto out = [&] {
        if (err != 0 || buffer.isEmpty())
            return;
        if ((steps.beforeWrite && !steps.beforeWrite()) ||
            !writeAllAt(fd, buffer.constData(), size_t(buffer.size()), at))
            err = errno != 0 ? errno : EIO;
        at += off_t(buffer.size());
        buffer.clear();
    };
    fill([&](std::string_view piece) {
        buffer.append(piece.data(), qsizetype(piece.size()));
        if (buffer.size() >= chunk)
            out();
    });
    out();
    if (err == 0 && !(steps.sync ? steps.sync(fd) : syncOwn(fd)))
        err = errno != 0 ? errno : EIO;
    return err;
}

// Writes into the open `fd` of the file `native` and closes it; removes the file on any refusal (throwing it as
// writeRefusal naming `shown`) or when `fill` throws.
void fillAndClose(int fd, const QByteArray& native, const Pieces& fill, const QString& shown, const WriteSteps& steps)
{
    int err = 0;
    try {
        err = writePieces(fd, fill, steps);
    } catch (...) {
        ::close(fd);
        ::unlink(native.constData());
        throw;
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(native.constData());
        throw writeRefusal(shown, err);
    }
}

// A hidden name beside `native` that no file has, opened as a new file: its descriptor, or -1 with errno.
int openScratchBeside(const QByteArray& native, QByteArray& scratch)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = native.left(slash + 1), name = native.mid(slash + 1);
    for (int n = 0;; ++n) {
        scratch = folder + '.' + name + ".save-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(n);
        const int fd = ::open(scratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// The file a save writes: a symbolic link's target, so the link stays.
QByteArray savedFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    char real[PATH_MAX];
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(native.constData(), real))
        return QByteArray(real);
    return native;
}

// Whether the existing file `native` may be written over by this user: throws the refusal naming `path` otherwise.
void requireWritable(const QByteArray& native, const struct stat& st, const QString& path)
{
    if (S_ISDIR(st.st_mode))
        throw writeRefusal(path, EISDIR);
    // By the mode too: a program run by root may write anything.
    if ((st.st_mode & S_IWUSR) == 0)
        throw Error(QStringLiteral("Не удалось записать файл %1: файл доступен только для чтения").arg(path),
                    QStringLiteral("файл доступен только для чтения"));
    if (::access(native.constData(), W_OK) != 0)
        throw writeRefusal(path, errno);
}

// syncFolder for the folder at the system's own bytes `native`.
bool syncNativeFolder(const QByteArray& native, const std::function<bool(int fd)>& sync)
{
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    errno = 0;
    const bool synced = sync ? sync(fd) : ::fsync(fd) == 0;
    const int err = errno != 0 ? errno : EIO;
    ::close(fd);
    if (!synced)
        errno = err;
    return synced;
}

} // namespace

bool writeAllAt(int fd, const char* p, size_t n, off_t at)
{
    if (playedRefusal(fd))
        return false;
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= size_t(w);
        at += w;
    }
    return true;
}

void writeNewFile(const QString& path, const Pieces& fill, const QString& shownAs, const WriteSteps& steps)
{
    const QString shown = shownAs.isEmpty() ? path : shownAs;
    const QByteArray native = nativePath(path);
    const int fd = playedRefusal(path) ? -1 : ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw writeRefusal(shown, errno);
    fillAndClose(fd, native, fill, shown, steps);
}

void saveFile(const QString& path, const Pieces& fill)
{
    const QByteArray target = savedFile(path);
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (replacing)
        requireWritable(target, old, path);
    QByteArray scratch;
    const int fd = playedRefusal(path) ? -1 : openScratchBeside(target, scratch);
    if (fd < 0)
        throw writeRefusal(path, errno);
    // The old file's mode goes to the new one (a file made now takes the process's, as any new file).
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(scratch.constData());
        throw writeRefusal(path, err);
    }
    fillAndClose(fd, scratch, fill, path, {});
    if (::rename(scratch.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(scratch.constData());
        throw writeRefusal(path, err);
    }
    // The new name made sure on disk. The file is in place and whole whatever the folder's sync answers: a power cut
    // before the folder reaches the disk leaves the old file or the new one, each whole, so a refusal here is none.
    syncNativeFolder(target.left(target.lastIndexOf('/') + 1).append('.'), {});
}

void saveFile(const QString& path, const QByteArray& bytes)
{
    saveFile(path, [&](const auto& write) { write(std::string_view(bytes.constData(), size_t(bytes.size()))); });
}

bool syncFolder(const QString& folder, const std::function<bool(int fd)>& sync)
{
    return syncNativeFolder(nativePath(folder), sync);
}

bool readAll(int fd, QByteArray& out)
{
    out.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = playedReadRefusal(fd) ? -1 : ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        out.append(buffer, n);
        at += n;
    }
}

QByteArray readWholeFile(const QString& path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    QByteArray bytes;
    if (fd >= 0) {
        const bool read = readAll(fd, bytes);
        const int err = errno;
        ::close(fd);
        if (read)
            return bytes;
        errno = err;
    }
    const QString reason = readingReasonOf(errno);
    throw Error(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, reason), reason);
}

} // namespace files

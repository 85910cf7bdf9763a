// Taking the open lock of a table file.
#include "platform/dbf/lock.h"

#include "platform/dbf/error.h"
#include "platform/files/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dbf::detail {

// Opens table files and takes their open lock within a limited wait. openLocked() leaves the
// waiting to files::openLockedFile() and turns its -2 into the table-in-use Error, passing other
// results through. openLockedForWriting() gives it openTableFile() as the opener.
int openLocked(const QString& path, const std::function<int()>& openFile, LockKind kind, int waitMs)
{
    const int fd = files::openLockedFile(path, openFile, openLockByte, kind, waitMs);
    if (fd == -2)
        throw Error(QString::fromUtf8(tableInUseText), path);
    return fd;
}

int openTableFile(const QString& path, bool* writable, int* readOnly)
{
    const QByteArray native = files::nativePath(path);
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    // A read-only file as a test's disk plays it: opened for reading as below.
    if (fd >= 0 && files::playedRefusal(fd) && errno == EACCES) {
        ::close(fd);
        fd = -1;
        errno = EACCES;
    }
    *writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // Saved because the second open overwrites errno; it is reported if reading works.
        const int why = errno;
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && readOnly)
            *readOnly = why;
    }
    return fd;
}

int openLockedForWriting(const QString& path, int waitMs)
{
    bool writable = false;
    int readOnly = 0;
    const int fd = openLocked(
        path,
        [&] {
            const int opened = openTableFile(path, &writable, &readOnly);
            // The read-only descriptor is closed here since -1 is returned in its place.
            if (opened >= 0 && readOnly != 0)
                ::close(opened);
            return readOnly != 0 ? -1 : opened;
        },
        LockKind::Write, waitMs);
    // Tested before returning, so that a read-only file is not taken for one that failed to open.
    if (readOnly != 0)
        throw diskError(QStringLiteral("Не удалось записать таблицу"), readOnly, path);
    return fd;
}

} // namespace dbf::detail

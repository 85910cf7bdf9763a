// Open-file-description byte locks with a short bounded wait, and taking the open lock of a table file.
#include "platform/dbf/lock.h"

#include "platform/dbf/error.h"
#include "platform/files/paths.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dbf::detail {

namespace {
bool setLock(int fd, off_t at, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    fl.l_pid = 0;
    int rc;
    do
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}
} // namespace

bool tryLock(int fd, off_t at, LockKind kind)
{
    return setLock(fd, at, kind == LockKind::Read ? F_RDLCK : F_WRLCK);
}

bool lockWithin(int fd, off_t at, LockKind kind, int waitMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::microseconds(200);
    while (!tryLock(fd, at, kind)) {
        if (clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    return true;
}

void unlock(int fd, off_t at) { setLock(fd, at, F_UNLCK); }

int openLocked(const QString& path, const std::function<int()>& openFile, LockKind kind, int waitMs)
{
    const QByteArray native = files::nativePath(path);
    // A table is replaced once per pack or create, so a few tries are plenty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = openFile();
        if (fd < 0)
            return -1;
        if (!lockWithin(fd, openLockByte, kind, waitMs)) {
            ::close(fd);
            break;
        }
        struct stat named {}, held {};
        if (::stat(native.constData(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino)
            return fd;
        ::close(fd);
    }
    throw Error(QString::fromUtf8(tableInUseText), path);
}

} // namespace dbf::detail

// Byte locks and the lock on a shared file itself.
#include "platform/files/lock_file.h"

#include "platform/files/error.h"
#include "platform/files/paths.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace files {

namespace {

// Far beyond any real file, so the lock never covers bytes another program reads.
constexpr off_t kFileLockByte = off_t(1) << 40;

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

QString lockSystemError(int err)
{
    return reasonOf(err);
}

} // namespace

bool tryLockByte(int fd, off_t at, LockKind kind) { return setLock(fd, at, kind == LockKind::Read ? F_RDLCK : F_WRLCK); }

bool lockByteWithin(int fd, off_t at, LockKind kind, int waitMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::microseconds(200);
    while (!tryLockByte(fd, at, kind)) {
        if (clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    return true;
}

void unlockByte(int fd, off_t at) { setLock(fd, at, F_UNLCK); }

int openLockedFile(const QString& path, const std::function<int()>& openFile, off_t at, LockKind kind, int waitMs)
{
    using clock = std::chrono::steady_clock;
    const QByteArray native = nativePath(path);
    const auto deadline = clock::now() + std::chrono::milliseconds(waitMs);
    // The whole wait goes to the file, however often other copies replace it meanwhile: each replacement only
    // means the name is opened again and the rest of the wait spent on the new file.
    for (;;) {
        const int fd = openFile();
        if (fd < 0)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (!lockByteWithin(fd, at, kind, int(std::max<qint64>(left, 0)))) {
            ::close(fd);
            return -2;
        }
        struct stat named {}, held {};
        if (::stat(native.constData(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino)
            return fd;
        ::close(fd);
        if (clock::now() >= deadline)
            return -2;
    }
}

FileLock::FileLock(const QString& path, int waitMs) : path_(path)
{
    const QByteArray native = nativePath(path);
    fd_ = openLockedFile(path, [&] { return ::open(native.constData(), O_RDWR | O_CLOEXEC); }, kFileLockByte,
                         LockKind::Write, waitMs);
    if (fd_ == -1 && errno != ENOENT)
        throw Error(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, lockSystemError(errno)));
    if (fd_ == -2)
        throw Error(QStringLiteral("Файл %1 занят другой копией программы. Повторите операцию позже").arg(path));
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the descriptor releases the lock
}

QByteArray FileLock::readAll() const
{
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path_, lockSystemError(errno)));
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
        at += n;
    }
}

} // namespace files

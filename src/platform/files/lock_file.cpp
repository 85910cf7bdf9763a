// Exclusive lock files.
#include "platform/files/lock_file.h"

#include "platform/files/error.h"
#include "platform/files/paths.h"

#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

LockFile::LockFile(const QString& path, int waitMs)
{
    fd_ = ::open(nativePath(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw Error(
            QStringLiteral("Не удалось создать файл %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    for (int waited = 0;; waited += 20) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (waited >= waitMs)
            break;
        QThread::msleep(20);
    }
    ::close(fd_);
    fd_ = -1;
    throw Error(QStringLiteral("Файл %1 занят другой копией программы. Повторите операцию позже").arg(path));
}

LockFile::~LockFile()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the descriptor releases the lock
}

} // namespace files

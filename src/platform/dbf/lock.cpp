// Taking the open lock of a table file.
#include "platform/dbf/lock.h"

#include "platform/dbf/error.h"

namespace dbf::detail {

int openLocked(const QString& path, const std::function<int()>& openFile, LockKind kind, int waitMs)
{
    const int fd = files::openLockedFile(path, openFile, openLockByte, kind, waitMs);
    if (fd == -2)
        throw Error(QString::fromUtf8(tableInUseText), path);
    return fd;
}

} // namespace dbf::detail

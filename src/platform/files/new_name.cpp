// A finished file given its name by a link, or by a rename that refuses a taken name.
#include "platform/files/new_name.h"

#include "platform/files/paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace detail {

int (*linkCall)(const char* from, const char* to) = ::link;
int (*renameNoReplaceCall)(const char* from, const char* to) = [](const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
};

} // namespace detail

int linkName(const QString& from, const QString& to)
{
    return detail::linkCall(nativePath(from).constData(), nativePath(to).constData()) == 0 ? 0 : errno;
}

bool noHardLinks(int err)
{
    // EXDEV too: for a link within one folder it can only mean that the file system makes none.
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EXDEV;
}

int renameToFree(const QString& from, const QString& to, const std::function<int()>& holdName)
{
    const QByteArray source = nativePath(from), target = nativePath(to);
    if (detail::renameNoReplaceCall(source.constData(), target.constData()) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (const int err = holdName ? holdName() : 0)
        return err;
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

} // namespace files

// The causes of refused file operations in Russian: one table for every message of the program that tells one.
#include "platform/files/error.h"

#include <QFile>
#include <cerrno>
#include <utility>

namespace files {

QString reasonOf(int err)
{
    static const std::pair<int, const char*> reasons[] = {
        {ENOSPC, "на диске нет места"},
        {EDQUOT, "исчерпана дисковая квота пользователя"},
        {EFBIG, "файл стал бы больше, чем позволяет диск"},
        {EACCES, "нет прав на запись (папка или файл закрыты для этого пользователя)"},
        {EPERM, "нет прав на запись (папка или файл закрыты для этого пользователя)"},
        {EROFS, "диск доступен только для чтения"},
        {EIO, "диск не подтвердил запись (ошибка ввода-вывода)"},
        {ENOENT, "папка или файл не найдены"},
        {ENOTDIR, "в пути вместо папки стоит файл"},
        {EISDIR, "на месте файла стоит папка"},
        {EEXIST, "файл с таким именем уже есть"},
        {ENAMETOOLONG, "слишком длинное имя файла"},
        {EMFILE, "открыто слишком много файлов"},
        {ENFILE, "открыто слишком много файлов"},
        {EBUSY, "файл занят"},
        {ETXTBSY, "файл занят"},
        {EAGAIN, "файл занят другой программой"},
        {ESTALE, "сетевая папка недоступна"},
        {ENOTCONN, "сетевая папка недоступна"},
        {ETIMEDOUT, "сетевая папка недоступна"},
        {EHOSTDOWN, "сетевая папка недоступна"},
        {EHOSTUNREACH, "сетевая папка недоступна"},
        {ENETDOWN, "сетевая папка недоступна"},
        {ENETUNREACH, "сетевая папка недоступна"},
        {ECONNRESET, "сетевая папка недоступна"},
        {ENOLCK, "диск не дает заблокировать файл"},
        {EXDEV, "файлы лежат на разных дисках"},
    };
    for (const auto& [code, text] : reasons)
        if (code == err)
            return QString::fromUtf8(text);
    return QStringLiteral("ошибка диска (код %1)").arg(err);
}

// Codes without a wording of their own fall through to the shared table, so ENOENT reads the same
// in both.
QString readingReasonOf(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на чтение (папка или файл закрыты для этого пользователя)");
    case EIO:
        return QStringLiteral("диск не отдал данные (ошибка ввода-вывода)");
    default:
        return reasonOf(err);
    }
}

namespace detail {
// Null means no disk is played, and every check then answers false.
int (*playedDisk)(const QString& path, DiskUse use) = nullptr;
} // namespace detail

namespace {

bool playedUse(const QString& path, detail::DiskUse use)
{
    // errno is set only on a refusal; 0 from the hook leaves it alone here.
    const int err = detail::playedDisk ? detail::playedDisk(path, use) : 0;
    if (err != 0)
        errno = err;
    return err != 0;
}

QString pathOpenAt(int fd)
{
    // The link in /proc names the file behind the descriptor, as the hook works with paths.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

} // namespace

bool playedRefusal(int fd)
{
    // Testing the hook first spares the /proc lookup on each write when none is set.
    return detail::playedDisk && playedUse(pathOpenAt(fd), detail::DiskUse::Writing);
}

bool playedRefusal(const QString& path)
{
    // Takes a path, since something still to be made has no descriptor.
    return playedUse(path, detail::DiskUse::Making);
}

bool playedReadRefusal(int fd)
{
    return detail::playedDisk && playedUse(pathOpenAt(fd), detail::DiskUse::Reading);
}

} // namespace files

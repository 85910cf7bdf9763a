// Presence files held with open-file-description locks: they belong to the open file, not the process, so a copy
// listing "Кто в системе" never disturbs the lock it holds itself, and the system drops them when a copy dies.
#include "shell/presence.h"

#include "platform/files/paths.h"

#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

const char16_t* const kModuleTexts[kPresenceModules] = {
    u"- в программе ",       u"- в модуле заявок ",  u"- в модуле п.п ",
    u"- в архиве заяв-пост ", u"- в модуле бюджета", u"- в модуле договоров",
};

// Takes a lock on fd without waiting (exclusive for holding a file, shared for testing one that this account
// may only read); false when another open file holds the exclusive lock.
bool tryLock(int fd, short type = F_WRLCK)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when fd is still the file at path (the list may have deleted it between our open and our lock).
bool sameFile(int fd, const QByteArray& path)
{
    struct stat a {}, b {};
    return fstat(fd, &a) == 0 && stat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString fileError(const QString& path, int err)
{
    return QStringLiteral("Не удалось создать файл %1: %2").arg(path, files::reasonOf(err));
}

bool deleteIfFree(const QString& path);

// Opens and locks path. The list holds a file's lock only for the instant between its lock and its delete, so a
// refused lock is tried again a few times before the file counts as held by another copy.
int openLocked(const QString& path)
{
    const QByteArray native = files::nativePath(path);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const int openError = errno;
        if (fd < 0 && openError == EACCES && deleteIfFree(path))
            continue; // left by a copy of another account: nobody holds it, so it is made anew as ours
        if (fd < 0)
            throw PresenceError(fileError(path, openError));
        if (tryLock(fd)) {
            if (sameFile(fd, native))
                return fd;
        } else if (errno != EAGAIN && errno != EACCES) {
            const int err = errno;
            ::close(fd);
            throw PresenceError(fileError(path, err));
        }
        ::close(fd);
        QThread::msleep(5);
    }
    throw PresenceError(QStringLiteral("Не удалось создать файл %1: файл занят другой копией программы")
                            .arg(path));
}

// Deletes path when nobody holds it; false when it is held. A file of another account that this one may only
// read is tested with a shared lock, which the holder's exclusive lock refuses; one it cannot open at all is
// taken as held, since nothing tells that it is not.
bool deleteIfFree(const QString& path)
{
    const QByteArray native = files::nativePath(path);
    short lockType = F_WRLCK;
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        lockType = F_RDLCK;
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return errno == ENOENT;
    const bool free = tryLock(fd, lockType);
    if (free)
        ::unlink(native.constData());
    ::close(fd);
    return free;
}

} // namespace

QString presenceFilePath(const QString& logsDir, const QString& userTag, int module)
{
    return files::join(logsDir, userTag + u'.' + QString::number(module));
}

Presence::Presence(QString logsDir, QString userTag, bool enabled)
    : logsDir_(std::move(logsDir)), userTag_(std::move(userTag)), enabled_(enabled)
{
}

Presence::~Presence()
{
    release();
}

void Presence::reset(const QString& logsDir, const QString& userTag, bool enabled)
{
    release();
    logsDir_ = logsDir;
    userTag_ = userTag;
    enabled_ = enabled;
}

void Presence::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    module_ = -1;
}

void Presence::logsin(int module)
{
    if (!enabled_)
        return;
    release();
    fd_ = openLocked(presenceFilePath(logsDir_, userTag_, module));
    module_ = module;
}

void Presence::logsout(int module)
{
    if (!enabled_)
        return;
    release();
    deleteIfFree(presenceFilePath(logsDir_, userTag_, module)); // never the file of another copy of the same user
}

QString whoIsIn(const QString& logsDir)
{
    QString list;
    const QStringList names = files::findByMask(logsDir, QStringLiteral("*.*"));
    for (const QString& name : names) {
        if (deleteIfFree(files::join(logsDir, name)))
            continue;
        const int module = name.size() > 2 ? name.back().digitValue() : -1;
        if (module >= 0 && module < kPresenceModules)
            list += QStringLiteral("\r\n") + name.chopped(2) + QString::fromUtf16(kModuleTexts[module]);
    }
    return list;
}

void logscheck(const QString& dbPath, ui::Dialogs& dialogs)
{
    dialogs.message(whoIsIn(files::join(dbPath, QStringLiteral("logs"))));
}

} // namespace shell

// A table written under a name of this process and linked (or, without hard links, renamed) into place; the scratch
// names of copies that stopped on the way are removed later.
#include "tables/table_once.h"

#include "platform/dbf/error.h"
#include "platform/dbf/outside_files.h"
#include "platform/dbf/table.h"
#include "platform/files/lock_file.h"
#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tables {

namespace {

// The byte of a scratch table's owner file that its maker holds locked: far beyond the (empty) file.
constexpr off_t kOwnerByte = off_t(1) << 40;
const QString kOwnerSuffix = QStringLiteral(".own");

// The owner file of the scratch names `stem`.* (the table, its companions, the engine's own ".new"): whoever holds
// its lock makes or removes them. Opened (made when missing) and locked, its name checked to still lead to the file
// locked; -1 when another copy holds it within waitMs.
int lockOwner(const QString& owner, int waitMs)
{
    const QByteArray native = files::nativePath(owner);
    const int fd = files::openLockedFile(
        owner,
        [&] {
            return files::playedRefusal(owner) ? -1 : ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        },
        kOwnerByte, files::LockKind::Write, waitMs);
    if (fd == -1) {
        // The owner file is the program's own: the folder is what the administrator can act on.
        const QString reason = files::reasonOf(errno);
        dbf::Error e(QStringLiteral("Не удалось записать в папку %1: %2").arg(QFileInfo(owner).absolutePath(), reason));
        e.setReason(reason);
        throw e;
    }
    return fd;
}

// Removes the scratch names of `stem` in the folder, the owner file last, under the owner's lock `fd`; closes it.
void removeScratch(const QString& folder, const QString& stem, int fd)
{
    const QString owner = files::join(folder, stem + kOwnerSuffix);
    for (const QFileInfo& f : QDir(folder).entryInfoList({stem + QStringLiteral(".*")}, QDir::Files))
        if (f.fileName() != stem + kOwnerSuffix)
            QFile::remove(f.filePath());
    ::unlink(files::nativePath(owner).constData());
    ::close(fd);
}

} // namespace

void rethrowForTable(const QString& folder, const QString& scratch, const QString& name)
{
    try {
        throw;
    } catch (const dbf::Error& e) {
        if (!e.message().contains(scratch))
            throw;
        const QString file = e.file().contains(scratch) ? files::join(folder, name + QStringLiteral(".dbf")) : e.file();
        dbf::Error told(QString(e.fault()).replace(scratch, name), file, e.record(), e.field());
        told.setReason(e.reason());
        throw told;
    } catch (const platform::MessageError& e) {
        if (!e.message().contains(scratch))
            throw;
        throw platform::MessageError(QString(e.message()).replace(scratch, name), e.reason());
    }
}

bool createTableOnce(const QString& folder, const QString& name,
                     const std::function<void(const QString& scratchName)>& make)
{
    if (dbf::Table::exists(folder, name))
        return false;
    const QString scratch = QStringLiteral("~%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
    // Held for as long as the scratch names exist: a copy that finds them with the lock free knows their maker gone.
    const int owner = lockOwner(files::join(folder, scratch + kOwnerSuffix), 10000);
    if (owner < 0)
        throw dbf::Error(QStringLiteral("Таблица %1 создается другой копией программы").arg(name), folder);
    bool linked = false;
    int linkError = 0;
    try {
        try {
            make(scratch);
        } catch (const platform::MessageError& e) {
            // Told by the table being made, not by its scratch name, where the disk refused it.
            if (e.reason().isEmpty())
                rethrowForTable(folder, scratch, name);
            dbf::Error refusal(QStringLiteral("Не удалось создать таблицу %1: %2")
                                   .arg(files::join(folder, name + QStringLiteral(".dbf")), e.reason()));
            refusal.setReason(e.reason());
            throw refusal;
        }
        const QString from = dbf::Table::resolve(folder, scratch);
        const QString to = files::join(folder, name + QStringLiteral(".dbf"));
        linkError = dbf::placeOnce(from, to);
        linked = linkError == 0;
        // Companions (a memo file) follow the table before the scratch names go.
        const QString scratchStem = QFileInfo(from).completeBaseName();
        for (const QFileInfo& part : QDir(folder).entryInfoList({scratchStem + QStringLiteral(".*")}, QDir::Files))
            if (linked && part.filePath() != from && part.completeBaseName() == scratchStem &&
                u'.' + part.suffix() != kOwnerSuffix)
                QFile::rename(part.filePath(), files::join(folder, name + u'.' + part.suffix()));
    } catch (...) {
        removeScratch(folder, scratch, owner);
        throw;
    }
    removeScratch(folder, scratch, owner);
    if (!linked && linkError != EEXIST)
        throw dbf::Error(QStringLiteral("Не удалось создать таблицу %1: %2").arg(name, files::reasonOf(linkError)),
                         files::join(folder, name + QStringLiteral(".dbf")));
    // On disk before anything is written into it: an operation that appends to it and ends (its journal gone) must
    // not find the table gone after a power cut, with what it wrote.
    if (linked)
        dbf::syncNamesIn(folder);
    return linked;
}

int removeAbandonedScratch(const QString& folder)
{
    static const QRegularExpression scratchName(QStringLiteral("^(~\\d+_[^.]+)\\."));
    QStringList stems;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("~*")}, QDir::Files)) {
        const QRegularExpressionMatch m = scratchName.match(file);
        if (m.hasMatch() && !stems.contains(m.captured(1)))
            stems << m.captured(1);
    }
    int removed = 0;
    for (const QString& stem : stems) {
        // Taken without waiting: a lock held means its maker is at work.
        int fd = -1;
        try {
            fd = lockOwner(files::join(folder, stem + kOwnerSuffix), 0);
        } catch (const dbf::Error&) {
            continue; // a folder this copy may not write to: left to one that may
        }
        if (fd < 0)
            continue;
        removeScratch(folder, stem, fd);
        ++removed;
    }
    return removed;
}

} // namespace tables

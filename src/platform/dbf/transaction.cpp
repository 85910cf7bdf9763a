// The running transaction: record locks kept to its end, before-images journaled and synced before the writes
// they cover, the tables synced before the journal goes, and the undo of what it wrote when it ends otherwise.
#include "platform/dbf/transaction.h"

#include "platform/dbf/lock.h"
#include "platform/dbf/outside_files.h"
#include "platform/dbf/table_files.h"
#include "platform/dbf/transaction_state.h"
#include "platform/files/error.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace detail {

std::function<void(const IoPoint&)> ioHook;
bool syncToDisk = true;
std::function<int(const IoPoint&)> diskRefuses;

void reached(IoStep step, const QString& path)
{
    if (ioHook)
        ioHook({step, path});
}

bool diskTakes(IoStep step, const QString& path)
{
    reached(step, path);
    const int err = diskRefuses ? diskRefuses({step, path}) : 0;
    if (err != 0)
        errno = err;
    return err == 0;
}

bool syncData(int fd, IoStep step, const QString& path)
{
    if (!diskTakes(step, path))
        return false;
    if (!syncToDisk)
        return true;
    return (step == IoStep::FolderSync ? ::fsync(fd) : ::fdatasync(fd)) == 0;
}

bool lockSettled(const QString& tableFolder, const QByteArray& journalDir, int waitMs,
                 const std::function<bool()>& take, const std::function<void()>& letGo)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (!take())
            return false;
        if (!needsRecovery(journalDir))
            return true;
        letGo();
        if (std::chrono::steady_clock::now() >= deadline)
            throw Error(QString::fromUtf8(recordLockedText)); // another copy rolling back: no table of its own
        recoverFolder(tableFolder, waitMs);
    }
}

void settleFolder(const QString& tableFolder, const QByteArray& journalDir, int waitMs)
{
    if (needsRecovery(journalDir))
        recoverFolder(tableFolder, waitMs);
}

namespace {

thread_local TxState* running = nullptr;
// The text of the last operation of this thread that ended unfinished (Transaction::takeUnfinished).
thread_local QString unfinishedNotice;

// A new file `path` held by its owner lock, made so that no other copy ever sees it without that lock: a copy
// that found it a moment too early and took it for an abandoned one may have removed it, so then it is made
// again. -1 when the name is taken.
int createLocked(const QString& path)
{
    const QByteArray native = files::nativePath(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd =
            files::playedRefusal(path) ? -1 : ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        struct stat named {
        }, held{};
        if (lockWithin(fd, ownerLockByte, LockKind::Write, 1000) && ::stat(native.constData(), &named) == 0 &&
            ::fstat(fd, &held) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            return fd;
        ::close(fd);
    }
    return -1;
}

void makeFolder(const QString& folder)
{
    if (files::playedRefusal(folder) || (::mkdir(files::nativePath(folder).constData(), 0777) != 0 && errno != EEXIST))
        throw journalFault(QFileInfo(folder).absolutePath(), errno);
}

} // namespace

TxState::TxState() = default;

TxState::~TxState()
{
    letGo();
}

TxState* TxState::current()
{
    return running;
}
void TxState::setCurrent(TxState* state)
{
    running = state;
}

TxTable& TxState::table(const Table::Impl& d)
{
    for (const auto& t : tables_)
        if (t->dev == d.dev && t->ino == d.ino)
            return *t;
    auto t = std::make_unique<TxTable>();
    t->path = QFileInfo(d.path).absoluteFilePath();
    t->folder = d.folder;
    t->journalDir = d.journalDir;
    t->dev = d.dev;
    t->ino = d.ino;
    t->fd = ::open(files::nativePath(t->path).constData(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (t->fd < 0 || ::fstat(t->fd, &st) != 0 || st.st_ino != d.ino || st.st_dev != d.dev) {
        const int err = t->fd < 0 ? errno : ENOENT; // another file at the name now: this one is gone
        if (t->fd >= 0)
            ::close(t->fd);
        throw diskError(QStringLiteral("Не удалось открыть таблицу для записи"), err, d.path);
    }
    tables_.push_back(std::move(t));
    return *tables_.back();
}

bool TxState::lock(TxTable& t, qint64 r, int waitMs)
{
    if (t.held.count(r))
        return true;
    const int fd = t.fd;
    if (!lockSettled(
            t.folder, t.journalDir, waitMs, [&] { return lockWithin(fd, recordLockByte(r), LockKind::Write, waitMs); },
            [&] { detail::unlock(fd, recordLockByte(r)); }))
        return false;
    t.held.insert(r);
    return true;
}

bool TxState::lockNew(TxTable& t, qint64 r)
{
    if (!tryLock(t.fd, recordLockByte(r), LockKind::Write))
        return false;
    t.held.insert(r);
    return true;
}

void TxState::unlock(TxTable& t, qint64 r)
{
    if (t.held.erase(r))
        detail::unlock(t.fd, recordLockByte(r));
}

void TxState::name(TxTable& t)
{
    if (t.index >= 0)
        return;
    if (primaryFolder_.isEmpty())
        primaryFolder_ = t.folder;
    int used = 0;
    for (const auto& other : tables_)
        used += other->index >= 0;
    t.index = used;
    pending_.table(uint16_t(t.index), QDir(primaryFolder_).relativeFilePath(t.path));
}

void TxState::name(TxFile& f)
{
    if (primaryFolder_.isEmpty())
        primaryFolder_ = f.folder;
    f.index = filesNamed_++;
    pending_.file(uint16_t(f.index), f.placing, QDir(primaryFolder_).relativeFilePath(f.path));
}

TxFile* TxState::takeUp(const QString& path, bool placing, int waitMs)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto& f : files_)
        if (f->path == absolute || (placing && f->placing))
            throw files::Error(QStringLiteral("Операция записывает файл %1 не один раз").arg(absolute));
    auto file = std::make_unique<TxFile>();
    file->path = absolute;
    file->folder = QFileInfo(absolute).absolutePath();
    file->placing = placing;
    // The folder's lock, once per transaction (taken again it would wait for itself).
    const bool held =
        std::any_of(files_.begin(), files_.end(), [&](const auto& f) { return f->folder == file->folder; });
    if (!held) {
        file->lockFd = lockFolder(file->folder, waitMs);
        if (file->lockFd < 0)
            return nullptr;
    }
    files_.push_back(std::move(file));
    TxFile& f = *files_.back();
    // What stopped copies took aside here goes back before the file is read.
    settleFolder(f.folder, files::nativePath(journalFolder(f.folder)), waitMs);
    name(f);
    // The journal (and its link in the file's folder) names the file before any scratch name of it exists.
    flush();
    f.scratch = newContentPath(f.path, id_, f.index);
    f.aside = takenAsidePath(f.path, id_, f.index);
    f.tookAside = takeAside(f.path, f.aside);
    return &f;
}

void TxState::holdFolder(const QString& folder, int waitMs)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (std::any_of(files_.begin(), files_.end(), [&](const auto& f) { return f->folder == absolute; }))
        return;
    auto held = std::make_unique<TxFile>();
    held->path = absolute;
    held->folder = absolute;
    held->holding = true;
    held->lockFd = lockFolder(absolute, waitMs);
    if (held->lockFd < 0)
        throw files::Error(
            QStringLiteral("Папка %1 занята другой копией программы. Повторите операцию позже").arg(absolute));
    files_.push_back(std::move(held));
    settleFolder(absolute, files::nativePath(journalFolder(absolute)), waitMs);
}

void TxState::madeTable(const QString& path)
{
    auto made = std::make_unique<TxFile>();
    made->path = QFileInfo(path).absoluteFilePath();
    made->folder = QFileInfo(made->path).absolutePath();
    made->made = true;
    files_.push_back(std::move(made));
}

KeptRecordPlace TxState::keptPlace(const TxFile& f) const
{
    return {journalFolder(primaryFolder_), id_, f.index};
}

bool TxState::undoFiles(size_t mark, std::vector<QString>* scratchLeft, std::vector<int>* locksLeft) noexcept
{
    bool ok = true;
    while (files_.size() > mark) {
        TxFile& f = *files_.back();
        try {
            if (f.tookAside) {
                putBackOrKeepBeside(f.aside, f.path, keptPlace(f));
                f.tookAside = false;
            }
            if (f.made) {
                // Its own: its folder's lock held since before it was made, no other copy has written into it.
                QStringList parts = companions(f.path);
                parts << f.path;
                for (const QString& part : parts)
                    removeName(part);
                // Gone on disk before a journal that names it goes: a power cut must not bring the table back, with
                // our rows in it, and no journal left to take them back. Refused, that journal stays and the next copy
                // syncs the folder. One the journal does not name holds nothing of ours: its sync is only tried.
                const bool journaled = std::any_of(tables_.begin(), tables_.end(), [&](const auto& t) {
                    return t->index >= 0 && QFileInfo(t->path).absoluteFilePath() == f.path;
                });
                try {
                    syncFolder(f.folder);
                } catch (...) {
                    if (journaled)
                        throw;
                }
            }
            if (f.placing && !f.scratch.isEmpty()) {
                if (scratchLeft)
                    scratchLeft->push_back(f.scratch);
                else
                    removeName(f.scratch);
            }
        } catch (...) {
            // Left aside, or moved back but not sure on disk: named by the journal that stays, the next copy puts it
            // back and syncs its folder.
            ok = false;
            if (!unsettled_)
                unsettled_ = std::current_exception();
        }
        if (f.lockFd >= 0) {
            if (locksLeft)
                locksLeft->push_back(f.lockFd);
            else
                ::close(f.lockFd);
        }
        files_.pop_back();
    }
    return ok;
}

// The new file put into place: from here on the transaction has happened, whatever else fails. Where the folder's
// file system makes no hard links, the journal says first that the new content is being renamed into place: its
// scratch name gone then tells that it was.
void TxState::placeFile()
{
    for (const auto& f : files_) {
        if (!f->placing)
            continue;
        try {
            f->renamed = place(f->scratch, f->path, [&] {
                pending_.renamed(uint16_t(f->index));
                flush();
            });
        } catch (const NameTaken&) {
            if (!f->tookAside)
                throw;
            // What stood there cannot go back to its name either: it is put back now, or kept beside the other
            // program's file, and the refusal says where (its record held until the refusal is shown). Either move
            // is on disk before the rollback that follows removes the journal; when that cannot be made sure, the
            // refusal is the folder's and the journal stays for the next copy, which tells of the file kept beside.
            std::shared_ptr<KeptFile> kept;
            try {
                kept = putBack(f->aside, f->path, keptPlace(*f));
            } catch (...) {
                unsettled_ = std::current_exception();
                throw;
            }
            f->tookAside = false;
            if (!kept)
                throw;
            const QString text = keptOnRefusalText(f->path, kept->kept());
            throw KeptBesideRefusal(text, std::move(kept));
        }
        placed_ = true;
        syncFolder(f->folder);
    }
}

// A file taken away for good is moved aside in its folder: that move is on disk before the transaction happens (its
// file placed, or its journal removed), or a power cut could bring the file back at its name with the transaction kept:
// a bank's file whose sending was taken back left for the bank to take.
void TxState::syncTakenAway()
{
    std::vector<QString> synced;
    for (const auto& f : files_) {
        if (f->placing || !f->tookAside || std::find(synced.begin(), synced.end(), f->folder) != synced.end())
            continue;
        syncFolder(f->folder);
        synced.push_back(f->folder);
    }
}

// After the journal: what was taken aside, then the new content's scratch name (which told that it was placed).
void TxState::finishFiles() noexcept
{
    for (const auto& f : files_)
        if (f->tookAside)
            removeName(f->aside);
    for (const auto& f : files_) {
        if (f->placing && !f->renamed)
            removeName(f->scratch);
        if (f->lockFd >= 0)
            ::close(std::exchange(f->lockFd, -1));
    }
    files_.clear();
}

void TxState::note(TxTable& t, qint64 r, const char* bytes, int size)
{
    if (!t.noted.insert(r).second)
        return;
    name(t);
    pending_.image(uint16_t(t.index), r, bytes, size);
}

void TxState::appending(TxTable& t, qint64 first, qint64 count)
{
    name(t);
    pending_.appended(uint16_t(t.index), first, count);
    for (qint64 r = first; r < first + count; ++r)
        t.noted.insert(r);
    flush();
    if (!t.shape && std::any_of(files_.begin(), files_.end(),
                                [&](const auto& f) { return f->folder == t.folder && f->lockFd >= 0; }))
        takeShape(t, first);
    for (qint64 r = first; r < first + count; ++r)
        undo_.push_back({&t, r, {}});
    t.written = true;
    t.lastAppended = std::max(t.lastAppended, first + count - 1);
}

// Noted (and journaled, once) before the first record is appended, in a segment of its own after the appended run's.
void TxState::takeShape(TxTable& t, qint64 first)
{
    char h[12];
    if (::pread(t.fd, h, sizeof h, 0) != qint64(sizeof h))
        throw tableWriteFault(t.path, errno != 0 ? errno : EIO);
    const int headerSize = uchar(h[8]) | uchar(h[9]) << 8;
    const int recordSize = uchar(h[10]) | uchar(h[11]) << 8;
    struct stat st {};
    if (::fstat(t.fd, &st) != 0)
        throw tableWriteFault(t.path, errno);
    TableShape shape;
    shape.firstAppended = first;
    shape.length = st.st_size;
    const off_t firstAt = off_t(headerSize) + off_t(first - 1) * recordSize;
    const auto read = [&](off_t at, off_t n) {
        QByteArray bytes(qsizetype(std::max<off_t>(n, 0)), '\0');
        if (!bytes.isEmpty() && ::pread(t.fd, bytes.data(), size_t(bytes.size()), at) != bytes.size())
            throw tableWriteFault(t.path, errno != 0 ? errno : EIO);
        return bytes;
    };
    shape.header = read(0, std::min<off_t>(shapeHeaderSize, st.st_size));
    shape.tail = read(firstAt, st.st_size - firstAt);
    if (!t.shapeJournaled) {
        pending_.shape(uint16_t(t.index), shape);
        flush();
        t.shapeJournaled = true;
    }
    t.shape = std::move(shape);
    undo_.push_back({&t, 0, {}});
}

void TxState::writing(TxTable& t, qint64 r, const QByteArray& before)
{
    flush();
    undo_.push_back({&t, r, before});
    t.written = true;
}

void TxState::createJournal()
{
    const QString folder = journalFolder(primaryFolder_);
    makeFolder(folder);
    while (journalFd_ < 0) {
        id_ = QRandomGenerator::system()->generate64();
        journalPath_ = files::join(folder, journalIdText(id_) + QStringLiteral(".jnl"));
        journalFd_ = createLocked(journalPath_);
        if (journalFd_ < 0 && errno != EEXIST)
            throw journalFault(primaryFolder_, errno);
    }
    journalEnd_ = 0;
}

void TxState::createLink(const QString& folder)
{
    const QString dir = journalFolder(folder);
    makeFolder(dir);
    const QString path = files::join(dir, journalIdText(id_) + QStringLiteral(".lnk"));
    const int fd = createLocked(path);
    if (fd < 0)
        throw journalFault(folder, errno);
    links_[folder] = fd;
    const QByteArray content = linkContent(id_, QDir(dir).relativeFilePath(journalPath_));
    if (!diskTakes(IoStep::JournalWrite) || !writeAt(fd, content.constData(), size_t(content.size()), 0) ||
        !syncData(fd, IoStep::JournalSync))
        throw journalFault(folder, errno);
    syncJournalFolder(folder);
}

// The entries noted so far reach the journal's disk before any table write that relies on them.
void TxState::flush()
{
    if (pending_.isEmpty())
        return;
    const bool first = journalFd_ < 0;
    if (first)
        createJournal();
    // Links first: a copy looking at a table of another folder must find the journal as soon as it names the
    // table (a link whose journal is empty or gone is simply removed).
    for (const auto& t : tables_)
        if (t->index >= 0 && t->folder != primaryFolder_ && !links_.count(t->folder))
            createLink(t->folder);
    for (const auto& f : files_)
        if (f->index >= 0 && f->folder != primaryFolder_ && !links_.count(f->folder))
            createLink(f->folder);
    QByteArray bytes = first ? journalHeader(id_) : QByteArray();
    bytes += pending_.take(id_);
    if (!diskTakes(IoStep::JournalWrite) ||
        !writeAt(journalFd_, bytes.constData(), size_t(bytes.size()), journalEnd_) ||
        !syncData(journalFd_, IoStep::JournalSync))
        throw journalFault(primaryFolder_, errno);
    journalEnd_ += bytes.size();
    if (first)
        syncJournalFolder(primaryFolder_);
}

void TxState::addEditor(Table::Impl* d)
{
    editors_.push_back(d);
}

void TxState::removeEditor(Table::Impl* d)
{
    editors_.erase(std::remove(editors_.begin(), editors_.end(), d), editors_.end());
    if (d->rec > 0)
        for (const auto& t : tables_)
            if (t->dev == d->dev && t->ino == d->ino)
                t->editing.erase(d->rec);
    d->txEdit = false;
}

// Once the journal is gone the transaction has happened: a folder sync that fails then only delays that.
void TxState::removeJournal()
{
    reached(IoStep::JournalRemove, journalPath_);
    if (::unlink(files::nativePath(journalPath_).constData()) != 0 && errno != ENOENT)
        throw journalFault(primaryFolder_, errno, "Не удалось удалить журнал операции");
    ::close(std::exchange(journalFd_, -1));
    try {
        syncJournalFolder(primaryFolder_);
    } catch (const Error&) {
    }
    for (const auto& [folder, fd] : links_) {
        ::unlink(files::nativePath(files::join(journalFolder(folder), journalIdText(id_) + QStringLiteral(".lnk")))
                     .constData());
        ::close(fd);
    }
    links_.clear();
}

void TxState::commit()
{
    if (unsettled_)
        std::rethrow_exception(unsettled_);
    if (undoRefused_) {
        platform::MessageError e(refusal_, refusalReason_);
        throw e;
    }
    if (!editors_.empty())
        throw Error(QStringLiteral("Запись осталась в правке при завершении операции"), editors_.front()->path,
                    editors_.front()->rec);
    if (journalFd_ >= 0) {
        for (const auto& t : tables_) {
            if (t->written && !syncData(t->fd))
                throw tableNotOnDisk(t->path, errno);
            if (t->memoWritten) {
                const int memo = ::open(files::nativePath(Memo::pathFor(t->path)).constData(), O_RDONLY | O_CLOEXEC);
                const bool ok = memo >= 0 && syncData(memo);
                if (memo >= 0)
                    ::close(memo);
                if (!ok)
                    throw tableNotOnDisk(Memo::pathFor(t->path), errno);
            }
        }
        try {
            syncTakenAway();
            placeFile();
            removeJournal();
        } catch (const platform::MessageError&) {
            if (!placed_)
                throw;
            // Placed but not yet sure on disk, or the journal not removed: the journal stays for the next copy,
            // which finds the file placed and keeps the transaction.
            undo_.clear();
            letGo();
            return;
        }
    }
    finishFiles();
    undo_.clear();
    letGo();
}

bool TxState::undo(const Undo& u)
{
    TxTable& t = *u.table;
    // The record's place from the file's own header: its header and record lengths.
    char h[12];
    if (::pread(t.fd, h, sizeof h, 0) != qint64(sizeof h)) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    const int headerSize = uchar(h[8]) | uchar(h[9]) << 8;
    const int recordSize = uchar(h[10]) | uchar(h[11]) << 8;
    if (!diskTakes(IoStep::TableWrite, t.path))
        return false;
    if (u.rec == 0) {
        if (!putShapeBack(t.fd, *t.shape, t.lastAppended, headerSize, recordSize))
            return false;
        // Back as before the first append: an append after this takes the shape anew (the journal keeps the first).
        t.shape.reset();
        t.lastAppended = 0;
        return true;
    }
    const off_t at = off_t(headerSize) + off_t(u.rec - 1) * recordSize;
    return u.before.isEmpty() ? writeAt(t.fd, "*", 1, at)
                              : writeAt(t.fd, u.before.constData(), size_t(u.before.size()), at);
}

void TxState::refused(const QString& text, const QString& reason)
{
    if (!refusal_.isEmpty())
        return;
    refusal_ = text;
    refusalReason_ = reason;
}

bool TxState::undoTo(size_t mark) noexcept
{
    while (undo_.size() > mark) {
        const Undo& u = undo_.back();
        if (!undo(u)) {
            // Kept, with every entry before it, in their order: what is undone later must be undone after it.
            const QString reason = files::reasonOf(errno != 0 ? errno : EIO);
            refused(QStringLiteral("Не удалось записать в таблицу %1: %2").arg(u.table->path, reason), reason);
            undoRefused_ = true;
            return false;
        }
        undo_.pop_back();
    }
    return true;
}

bool TxState::rollBack() noexcept
{
    for (Table::Impl* d : std::vector<Table::Impl*>(editors_)) {
        removeEditor(d);
        d->buf = d->saved;
        d->rec = d->savedRec;
        d->memoPending.clear();
        d->state = State::Browse;
    }
    if (placed_) {
        letGo(); // happened: the journal left is kept forward by the next copy
        return true;
    }
    // The new content's scratch names go after the journal: while it names a renaming, a scratch name gone would tell
    // the next copy that the new content was placed.
    std::vector<QString> scratch;
    // The folders' locks are held until the tables are back too: a bank's table of a held folder gets back its length
    // with no other copy appending to it meanwhile.
    std::vector<int> locks;
    bool ok = undoFiles(0, &scratch, &locks);
    if (unsettled_) {
        try {
            std::rethrow_exception(unsettled_);
        } catch (const platform::MessageError& e) {
            refused(e.message(), e.reason());
        } catch (...) {
            refused(QStringLiteral("Не удалось вернуть файлы операции на место"), files::reasonOf(EIO));
        }
    }
    // Undone to the end, records a savepoint could not undo included, nothing is left for the journal to repeat.
    ok = undoTo(0) && ok && !unsettled_;
    if (journalFd_ >= 0 && ok) {
        for (const auto& t : tables_) {
            if (t->written && !syncData(t->fd)) {
                const QString reason = files::reasonOf(errno != 0 ? errno : EIO);
                refused(QStringLiteral("Не удалось записать таблицу %1 на диск: %2").arg(t->path, reason), reason);
                ok = false;
                break;
            }
        }
        try {
            if (ok)
                removeJournal();
        } catch (const platform::MessageError& e) {
            refused(e.message(), e.reason());
        } catch (...) {
        }
    }
    const bool finished = journalFd_ < 0;
    if (finished)
        for (const QString& name : scratch)
            removeName(name);
    // Otherwise the journal stays, its lock let go with the descriptor: the next copy rolls it back.
    letGo();
    for (const int fd : locks)
        ::close(fd);
    return finished;
}

QString TxState::unfinishedText() const
{
    // What frees the disk for the undoing, by the cause the disk gave.
    const std::pair<int, const char*> remedies[] = {
        {ENOSPC, "Освободите место на диске"},
        {EDQUOT, "Освободите место в дисковой квоте пользователя"},
        {EACCES, "Верните права на запись в папку"},
        {EROFS, "Сделайте диск доступным для записи"},
        {ESTALE, "Восстановите подключение к сетевой папке"},
    };
    QString remedy = QStringLiteral("Проверьте диск или сетевую папку");
    for (const auto& [err, text] : remedies)
        if (files::reasonOf(err) == refusalReason_)
            remedy = QString::fromUtf8(text);
    const QString refusal = refusal_.isEmpty() ? QStringLiteral("Не удалось отменить изменения операции") : refusal_;
    return QStringLiteral("%1.\nОперация не завершена: отменить ее до конца не удалось. Программа закончит отмену при "
                          "следующем запуске, а другая копия программы - когда откроет те же таблицы. %2, затем "
                          "перезапустите программу.")
        .arg(refusal, remedy);
}

void TxState::letGo() noexcept
{
    for (const auto& t : tables_)
        if (t->fd >= 0)
            ::close(std::exchange(t->fd, -1));
    if (journalFd_ >= 0)
        ::close(std::exchange(journalFd_, -1));
    for (const auto& [folder, fd] : links_)
        ::close(fd);
    links_.clear();
    for (const auto& f : files_)
        if (f->lockFd >= 0)
            ::close(std::exchange(f->lockFd, -1));
}

} // namespace detail

using detail::TxState;

namespace {

// Also from the destructor of a transaction ended by an exception: nothing may escape.
void runEnded(const std::vector<std::function<void()>>& steps) noexcept
{
    for (const auto& step : steps) {
        try {
            step();
        } catch (...) {
        }
    }
}

} // namespace

Transaction::Transaction() : state_(TxState::current()), mark_(0), fileMark_(0), outermost_(state_ == nullptr)
{
    if (outermost_) {
        state_ = new TxState;
        TxState::setCurrent(state_);
    }
    mark_ = state_->undoSize();
    fileMark_ = state_->fileCount();
}

Transaction::~Transaction()
{
    if (done_)
        return;
    if (!outermost_) {
        // What the disk refuses to undo stays for the outer transaction, which then cannot commit.
        state_->undoTo(mark_);
        state_->undoFiles(fileMark_);
        return;
    }
    const bool finished = state_->rollBack();
    TxState::setCurrent(nullptr);
    const std::vector<std::function<void()>> then = std::move(state_->ended);
    if (!finished)
        unfinishedNotice = state_->unfinishedText();
    delete state_;
    // A refusal told as if nothing had changed would be untrue: the operation is told unfinished instead.
    if (finished)
        runEnded(then);
}

QString Transaction::takeUnfinished()
{
    return std::exchange(unfinishedNotice, QString());
}

void Transaction::commit()
{
    if (done_)
        return;
    done_ = true;
    if (!outermost_)
        return;
    try {
        state_->commit();
    } catch (...) {
        done_ = false;
        throw;
    }
    const std::vector<std::function<void()>> then = std::move(state_->done);
    const std::vector<std::function<void()>> ended = std::move(state_->ended);
    TxState::setCurrent(nullptr);
    delete state_;
    for (const auto& step : then)
        step();
    runEnded(ended);
}

void Transaction::whenDone(std::function<void()> step)
{
    if (TxState* tx = TxState::current())
        tx->done.push_back(std::move(step));
    else
        step();
}

void Transaction::writeFile(const QString& path, const FileContent& content, int waitMs)
{
    detail::TxFile* f = state_->takeUp(path, true, waitMs);
    if (!f)
        throw files::Error(QStringLiteral("Файл %1 занят другой копией программы. Повторите операцию позже").arg(path));
    const QByteArray existing = f->tookAside ? files::readWholeFile(f->aside) : QByteArray();
    const std::optional<std::string_view> stood =
        f->tookAside ? std::optional(std::string_view(existing.constData(), size_t(existing.size()))) : std::nullopt;
    detail::writeWhole(
        f->scratch, [&](const auto& write) { content(stood, write); }, f->path);
}

void Transaction::holdFolder(const QString& folder, int waitMs)
{
    state_->holdFolder(folder, waitMs);
}

void Transaction::madeTable(const QString& path)
{
    state_->madeTable(path);
}

bool Transaction::removeFile(const QString& path, int waitMs)
{
    try {
        const detail::TxFile* f = state_->takeUp(path, false, waitMs);
        return f && f->tookAside;
    } catch (const files::Error&) {
        return false;
    }
}

void Transaction::whenEnded(std::function<void()> step)
{
    if (TxState* tx = TxState::current())
        tx->ended.push_back(std::move(step));
    else
        step();
}

bool Transaction::active()
{
    return TxState::current() != nullptr;
}

void Transaction::lock(Table& table, std::span<const qint64> recs)
{
    Table::Impl& d = FieldAccess::d(&table);
    detail::TxTable& t = state_->table(d);
    const qint64 count = d.readCount();
    QByteArray bytes(d.layout.recordSize(), '\0');
    for (const qint64 r : recs) {
        if (r < 1 || r > count)
            d.fail(QStringLiteral("Нет такой записи"), r);
        if (t.noted.count(r))
            continue;
        if (t.editing.count(r))
            d.fail(QString::fromUtf8(recordLockedText), r);
        if (!state_->lock(t, r, d.lockWait))
            d.fail(QString::fromUtf8(recordLockedText), r);
        d.readExact(bytes.data(), size_t(bytes.size()), d.recordOffset(r), r);
        if (bytes[0] == '*') {
            state_->unlock(t, r);
            d.fail(QStringLiteral("Запись удалена другим пользователем"), r);
        }
        state_->note(t, r, bytes.constData(), int(bytes.size()));
    }
}

void rewriteRecords(Table& table, std::span<const qint64> recs, const std::function<void(qint64)>& change)
{
    if (table.state() != State::Browse)
        throw Error(QStringLiteral("Запись уже в правке"), table.path(), table.recNo());
    std::vector<qint64> order(recs.begin(), recs.end());
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    if (order.empty())
        return;
    const qint64 stoodOn = table.recNo();
    const auto standBack = [&] {
        if (stoodOn > 0 && stoodOn <= table.physicalCount())
            table.go(stoodOn);
    };
    try {
        Transaction tx;
        tx.lock(table, order);
        for (const qint64 r : order) {
            table.go(r);
            table.edit();
            change(r);
            table.post();
        }
        tx.commit();
    } catch (...) {
        table.cancel();
        standBack();
        throw;
    }
    standBack();
}

void recoverJournals(const QString& folder)
{
    detail::recoverFolder(QFileInfo(folder).absoluteFilePath(), 2000);
}

int removeAbandonedFiles(const QString& folder)
{
    return detail::removeAbandonedFiles(QFileInfo(folder).absoluteFilePath());
}

bool namedByJournal(const QString& folder, const QString& table)
{
    const QString path = Table::resolve(folder, table);
    if (path.isEmpty())
        return false;
    try {
        recoverJournals(folder);
    } catch (const Error&) {
        // the journal that cannot be rolled back now is one that names tables
    }
    return detail::namedByJournal(path);
}

} // namespace dbf

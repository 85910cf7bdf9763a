// Journal files of transactions: writing their segments, reading them back, and rolling back those whose owner
// is gone, under the locks of the records they name.
#include "platform/dbf/journal.h"

#include "platform/dbf/error.h"
#include "platform/dbf/layout.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/outside_files.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/values.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dbf::detail {

namespace {

constexpr char journalMagic[4] = {'Z', 'J', 'N', 'L'};
constexpr char linkMagic[4] = {'Z', 'L', 'N', 'K'};
constexpr uint32_t formatVersion = 1;
constexpr int headerSize = 16;

void putLE64(char* p, quint64 v)
{
    putLE32(p, uint32_t(v));
    putLE32(p + 4, uint32_t(v >> 32));
}
quint64 getLE64(const char* p)
{
    return quint64(getLE32(p)) | quint64(getLE32(p + 4)) << 32;
}

void appendLE16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void appendLE32(QByteArray& b, uint32_t v)
{
    char c[4];
    putLE32(c, v);
    b.append(c, 4);
}
void appendLE64(QByteArray& b, quint64 v)
{
    char c[8];
    putLE64(c, v);
    b.append(c, 8);
}

quint64 rotl(quint64 x, int r)
{
    return (x << r) | (x >> (64 - r));
}

// A 64-bit checksum of the bytes, seeded with the journal's id so that no other journal's bytes pass as ours.
quint64 checksum(quint64 id, const char* p, qsizetype n)
{
    constexpr quint64 c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
    quint64 h = id ^ (quint64(n) * 0x9E3779B97F4A7C15ULL);
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 k;
        std::memcpy(&k, p + i, 8);
        h ^= rotl(k * c1, 31) * c2;
        h = rotl(h, 27) * 5 + 0x52dce729;
    }
    quint64 tail = 0;
    for (qsizetype j = n - 1; j >= i; --j)
        tail = tail << 8 | uchar(p[j]);
    h ^= rotl(tail * c1, 31) * c2;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb3fe1a85ec53ULL;
    return h ^ (h >> 33);
}

// Reads little-endian values from a byte range, remembering when it ran past the end.
class Reader {
public:
    Reader(const char* p, qsizetype n) : p_(p), end_(p + n) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ >= end_; }
    const char* take(qsizetype n)
    {
        if (!ok_ || end_ - p_ < n) {
            ok_ = false;
            return nullptr;
        }
        const char* at = p_;
        p_ += n;
        return at;
    }
    uint32_t u8()
    {
        const char* c = take(1);
        return c ? uchar(*c) : 0;
    }
    uint32_t u16()
    {
        const char* c = take(2);
        return c ? uint32_t(uchar(c[0])) | uint32_t(uchar(c[1])) << 8 : 0;
    }
    uint32_t u32()
    {
        const char* c = take(4);
        return c ? getLE32(c) : 0;
    }
    quint64 u64()
    {
        const char* c = take(8);
        return c ? getLE64(c) : 0;
    }

private:
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

bool readEntries(Reader& r, JournalContent& out)
{
    while (!r.atEnd()) {
        const char kind = char(r.u8());
        const uint32_t index = r.u16();
        if (kind == 'F') {
            const bool placing = r.u8() != 0;
            const uint32_t length = r.u16();
            const char* path = r.take(length);
            if (!path)
                return false;
            out.files.push_back({uint16_t(index), placing, false, QString::fromUtf8(path, length)});
            continue;
        }
        if (kind == 'M') {
            const auto f = std::find_if(out.files.begin(), out.files.end(),
                                        [&](const JournalFile& file) { return file.index == index; });
            if (f == out.files.end())
                return false;
            f->renamed = true;
            continue;
        }
        if (kind == 'S') {
            if (index >= out.tables.size())
                return false;
            TableShape shape;
            shape.firstAppended = r.u32();
            shape.length = qint64(r.u64());
            const uint32_t headerLength = r.u16();
            const char* header = r.take(headerLength);
            const uint32_t tailLength = r.u32();
            const char* tail = r.take(tailLength);
            if (!header || !tail)
                return false;
            shape.header = QByteArray(header, headerLength);
            shape.tail = QByteArray(tail, tailLength);
            if (!out.tables[index].shape)
                out.tables[index].shape = std::move(shape);
            continue;
        }
        if (kind == 'T') {
            const uint32_t length = r.u16();
            const char* path = r.take(length);
            if (!path)
                return false;
            if (out.tables.size() <= index)
                out.tables.resize(index + 1);
            out.tables[index].relativePath = QString::fromUtf8(path, length);
            continue;
        }
        if (index >= out.tables.size())
            return false;
        JournalTable& t = out.tables[index];
        const qint64 rec = r.u32();
        const uint32_t n = r.u32();
        if (kind == 'R') {
            const char* bytes = r.take(n);
            if (!bytes)
                return false;
            t.images.emplace_back(rec, QByteArray(bytes, n));
        } else if (kind == 'A') {
            t.appended.emplace_back(rec, qint64(n));
        } else {
            return false;
        }
    }
    return r.ok();
}

// A file descriptor closed when the scope ends (its locks go with it).
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(fd_, o.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

bool isJournalName(const QString& name)
{
    return name.endsWith(QLatin1String(".jnl")) || name.endsWith(QLatin1String(".lnk"));
}

// The journal and link files of a journals folder (native path), as names.
QStringList journalFiles(const QByteArray& journalDir)
{
    QStringList names;
    DIR* dir = ::opendir(journalDir.constData());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (isJournalName(name))
            names << name;
    }
    ::closedir(dir);
    return names;
}

struct Link {
    quint64 id = 0;
    QString journal; // the journal's path, absolute
};

std::optional<Link> parseLink(const QByteArray& bytes, const QString& linkFolder)
{
    Reader r(bytes.constData(), bytes.size());
    const char* magic = r.take(4);
    if (!magic || std::memcmp(magic, linkMagic, 4) != 0 || r.u32() != formatVersion)
        return std::nullopt;
    const quint64 id = r.u64();
    const uint32_t length = r.u16();
    const char* path = r.take(length);
    const quint64 sum = r.u64();
    if (!r.ok() || sum != checksum(id, path, length))
        return std::nullopt;
    return Link{id, QDir::cleanPath(linkFolder + u'/' + QString::fromUtf8(path, length))};
}

// The table folder a journal file belongs to: the parent of its journals folder.
QString tableFolderOf(const QString& journalPath)
{
    return QFileInfo(QFileInfo(journalPath).absolutePath()).absolutePath();
}

QString tablePathOf(const QString& journalPath, const JournalTable& t)
{
    return QDir::cleanPath(tableFolderOf(journalPath) + u'/' + t.relativePath);
}

// A table named by a journal, opened for its rollback with the records it names locked.
struct RollbackTable {
    QString path;
    Fd fd;
    Layout layout;
};

RollbackTable openForRollback(const QString& path, const JournalTable& t, int waitMs)
{
    const QByteArray native = files::nativePath(path);
    RollbackTable out{
        path,
        Fd(openLocked(
            path, [&] { return ::open(native.constData(), O_RDWR | O_CLOEXEC); }, LockKind::Read, openWaitMs)),
        {}};
    if (out.fd.get() < 0)
        throw diskError(QStringLiteral("Не удалось открыть таблицу для отката операции"), errno, path);
    out.layout = Layout::read(out.fd.get(), path);
    const auto lock = [&](qint64 r) {
        if (!lockWithin(out.fd.get(), recordLockByte(r), LockKind::Write, waitMs))
            throw Error(QString::fromUtf8(recordLockedText), path, r);
    };
    for (const auto& [rec, bytes] : t.images)
        lock(rec);
    for (const auto& [first, count] : t.appended)
        for (qint64 r = first; r < first + count; ++r)
            lock(r);
    return out;
}

void writeBack(RollbackTable& t, const JournalTable& entries)
{
    const Layout& l = t.layout;
    const auto offset = [&](qint64 r) { return off_t(l.headerSize()) + off_t(r - 1) * l.recordSize(); };
    const auto put = [&](const char* p, size_t n, qint64 r) {
        if (!diskTakes(IoStep::TableWrite, t.path) || !writeAt(t.fd.get(), p, n, offset(r)))
            throw tableWriteFault(t.path, errno, r);
    };
    for (const auto& [rec, bytes] : entries.images)
        if (bytes.size() == l.recordSize())
            put(bytes.constData(), size_t(bytes.size()), rec);
    char c[4];
    struct stat st {};
    if (::pread(t.fd.get(), c, 4, Layout::countOffset) != 4 || ::fstat(t.fd.get(), &st) != 0)
        throw Error(QStringLiteral("Не удалось прочитать таблицу"), t.path);
    // Records the transaction appended are marked deleted, never cut off: other copies may have appended after.
    // Those written before their count was are marked too, so that a reader going by the file's length never
    // takes them for records.
    const qint64 inFile = (qint64(st.st_size) - l.headerSize()) / l.recordSize();
    const qint64 last = std::max<qint64>(getLE32(c), inFile);
    qint64 lastAppended = 0;
    for (const auto& [first, n] : entries.appended) {
        for (qint64 r = first; r < first + n && r <= last; ++r)
            put("*", 1, r);
        lastAppended = std::max(lastAppended, first + n - 1);
    }
    if (entries.shape && (!diskTakes(IoStep::TableWrite, t.path) ||
                          !putShapeBack(t.fd.get(), *entries.shape, lastAppended, l.headerSize(), l.recordSize())))
        throw tableWriteFault(t.path, errno);
    if (!syncData(t.fd.get()))
        throw tableNotOnDisk(t.path, errno);
}

// An outside file of a journal: where it goes and its scratch names.
struct OutsideFile {
    QString path;
    QString scratch;
    QString aside;
    bool placing;
    int index;
};

// Rolls back the journal at `path`, whose rollback and owner locks `fd` holds, and removes it and its links. A
// journal whose new file was placed is kept instead: only its scratch names go. The new content's scratch names go
// after the journal in either case: while the journal names a renaming, a scratch name gone says it was placed.
void rollBack(const QString& path, int fd, int waitMs)
{
    const QString own = tableFolderOf(path);
    const JournalContent content = parseJournal(readJournalFile(fd, own));
    QStringList folders;
    std::vector<OutsideFile> outside;
    bool placed = false;
    for (const JournalFile& f : content.files) {
        const QString file = QDir::cleanPath(own + u'/' + f.relativePath);
        outside.push_back({file, newContentPath(file, content.id, f.index), takenAsidePath(file, content.id, f.index),
                           f.placing, f.index});
        placed = placed || (f.placing && isPlaced(outside.back().scratch, f.renamed));
        if (!folders.contains(QFileInfo(file).absolutePath()))
            folders << QFileInfo(file).absolutePath();
    }
    std::vector<RollbackTable> opened;
    std::vector<const JournalTable*> entries;
    QStringList tablesGone; // the folders of tables no longer there
    for (const JournalTable& t : content.tables) {
        if (t.relativePath.isEmpty())
            continue;
        const QString table = tablePathOf(path, t);
        const QString folder = QFileInfo(table).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
        if (!files::exists(table) && !tablesGone.contains(folder))
            tablesGone << folder;
        if (placed || !files::exists(table))
            continue; // kept as written, or taken away (a table made for the operation, or by hand)
        opened.push_back(openForRollback(table, t, waitMs));
        entries.push_back(&t);
    }
    // A table made for the operation and taken away by its undoing, whose copy found its folder's sync refused or
    // stopped before it: gone on disk before the journal goes.
    for (const QString& folder : tablesGone)
        syncFolder(folder);
    if (!placed) {
        // Files first: one that cannot be moved at all leaves everything to a later try. One whose name another
        // program took meanwhile is kept beside it, and the user told. Each move is synced in its folder (wherever
        // that lies) before the journal goes.
        for (const OutsideFile& f : outside)
            putBackOrKeepBeside(f.aside, f.path, {QFileInfo(path).absolutePath(), content.id, f.index});
        for (size_t i = 0; i < opened.size(); ++i)
            writeBack(opened[i], *entries[i]);
    } else {
        // Kept: what its copy moved (the new file placed, what stood there or was taken away moved aside) is on disk
        // before the journal goes, for that copy may have stopped before its own syncs.
        QStringList synced;
        for (const OutsideFile& f : outside) {
            const QString folder = QFileInfo(f.path).absolutePath();
            if (!synced.contains(folder))
                syncFolder(folder);
            synced << folder;
        }
    }
    reached(IoStep::JournalRemove, path);
    if (::unlink(files::nativePath(path).constData()) != 0 && errno != ENOENT)
        throw journalFault(own, errno, "Не удалось удалить журнал операции");
    syncJournalFolder(own);
    if (placed)
        for (const OutsideFile& f : outside)
            removeName(f.aside);
    for (const OutsideFile& f : outside)
        if (f.placing)
            removeName(f.scratch);
    const QString linkName = QFileInfo(path).completeBaseName() + QStringLiteral(".lnk");
    for (const QString& folder : folders)
        if (folder != own)
            ::unlink(files::nativePath(files::join(journalFolder(folder), linkName)).constData());
}

// Rolls back the journal a hot link names; false when another copy is rolling it back now.
bool rollBackLink(const QString& linkPath, int linkFd, int waitMs)
{
    const std::optional<Link> link =
        parseLink(readJournalFile(linkFd, tableFolderOf(linkPath)), QFileInfo(linkPath).absolutePath());
    const QByteArray journal = link ? files::nativePath(link->journal) : QByteArray();
    Fd fd(link ? ::open(journal.constData(), O_RDWR | O_CLOEXEC) : -1);
    if (fd.get() >= 0) {
        switch (takeJournal(fd.get(), link->journal)) {
        case JournalState::RollingBack:
            return false;
        case JournalState::Live:
            return true; // its owner is still writing it (and this link): both stay
        case JournalState::Ended:
            break;
        case JournalState::Hot:
            rollBack(link->journal, fd.get(), waitMs);
            break;
        }
    }
    // The journal is gone (its transaction ended) or the link was never finished: nothing relies on the link.
    ::unlink(files::nativePath(linkPath).constData());
    return true;
}

} // namespace

JournalState takeJournal(int fd, const QString& path)
{
    if (!tryLock(fd, rollbackLockByte, LockKind::Write))
        return JournalState::RollingBack;
    if (!tryLock(fd, ownerLockByte, LockKind::Write)) {
        unlock(fd, rollbackLockByte);
        return JournalState::Live;
    }
    // The owner removes the file before it lets its lock go: a name that no longer leads to this file means the
    // transaction ended after the file was opened here.
    struct stat named {
    }, held{};
    if (::stat(files::nativePath(path).constData(), &named) != 0 || ::fstat(fd, &held) != 0 ||
        named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
        unlock(fd, ownerLockByte);
        unlock(fd, rollbackLockByte);
        return JournalState::Ended;
    }
    return JournalState::Hot;
}

QString journalFolder(const QString& tableFolder)
{
    return files::join(tableFolder, QStringLiteral("journal"));
}

bool writeAt(int fd, const char* p, size_t n, off_t at)
{
    return files::writeAllAt(fd, p, n, at);
}

bool writeAt(int fd, std::span<const iovec> parts, off_t at)
{
    if (files::playedRefusal(fd))
        return false;
    ssize_t w = -1;
    do
        w = ::pwritev(fd, parts.data(), int(parts.size()), at);
    while (w < 0 && errno == EINTR);
    if (w < 0)
        return false;
    // Cut short (a disk filling up): the rest written piece by piece, so that the call that fails tells why.
    size_t done = size_t(w);
    for (const iovec& part : parts) {
        const size_t skip = std::min(done, part.iov_len);
        done -= skip;
        if (!writeAt(fd, static_cast<const char*>(part.iov_base) + skip, part.iov_len - skip, at + off_t(skip)))
            return false;
        at += off_t(part.iov_len);
    }
    return true;
}

bool putShapeBack(int fd, const TableShape& shape, qint64 lastAppended, int headerSize, int recordSize)
{
    char c[4];
    struct stat st {};
    if (::pread(fd, c, 4, Layout::countOffset) != 4 || ::fstat(fd, &st) != 0)
        return false;
    // Something appended after the transaction's records (another program writing the bank's table): they stay,
    // marked deleted, and so does what came after them.
    const off_t ours = off_t(headerSize) + off_t(lastAppended) * recordSize + 1;
    if (qint64(getLE32(c)) > lastAppended || st.st_size > ours)
        return true;
    const off_t firstAt = off_t(headerSize) + off_t(shape.firstAppended - 1) * recordSize;
    return writeAt(fd, shape.header.constData(), size_t(shape.header.size()), 0) &&
           writeAt(fd, shape.tail.constData(), size_t(shape.tail.size()), firstAt) &&
           ::ftruncate(fd, off_t(shape.length)) == 0;
}

QByteArray readJournalFile(int fd, const QString& tableFolder)
{
    QByteArray bytes;
    if (!files::readAll(fd, bytes)) {
        const QString reason = files::readingReasonOf(errno);
        Error e(QStringLiteral("Не удалось прочитать журнал операции в папке %1: %2").arg(tableFolder, reason));
        e.setReason(reason);
        throw e;
    }
    return bytes;
}

void SegmentWriter::table(uint16_t index, const QString& relativePath)
{
    const QByteArray path = relativePath.toUtf8();
    body_.append('T');
    appendLE16(body_, index);
    appendLE16(body_, uint16_t(path.size()));
    body_.append(path);
}

void SegmentWriter::image(uint16_t index, qint64 recNo, const char* bytes, int size)
{
    body_.append('R');
    appendLE16(body_, index);
    appendLE32(body_, uint32_t(recNo));
    appendLE32(body_, uint32_t(size));
    body_.append(bytes, size);
}

void SegmentWriter::file(uint16_t index, bool placing, const QString& relativePath)
{
    const QByteArray path = relativePath.toUtf8();
    body_.append('F');
    appendLE16(body_, index);
    body_.append(char(placing ? 1 : 0));
    appendLE16(body_, uint16_t(path.size()));
    body_.append(path);
}

void SegmentWriter::renamed(uint16_t fileIndex)
{
    body_.append('M');
    appendLE16(body_, fileIndex);
}

void SegmentWriter::shape(uint16_t index, const TableShape& shape)
{
    body_.append('S');
    appendLE16(body_, index);
    appendLE32(body_, uint32_t(shape.firstAppended));
    appendLE64(body_, quint64(shape.length));
    appendLE16(body_, uint16_t(shape.header.size()));
    body_.append(shape.header);
    appendLE32(body_, uint32_t(shape.tail.size()));
    body_.append(shape.tail);
}

void SegmentWriter::appended(uint16_t index, qint64 firstRecNo, qint64 count)
{
    body_.append('A');
    appendLE16(body_, index);
    appendLE32(body_, uint32_t(firstRecNo));
    appendLE32(body_, uint32_t(count));
}

QByteArray SegmentWriter::take(quint64 id)
{
    QByteArray out;
    out.reserve(body_.size() + 12);
    appendLE32(out, uint32_t(body_.size()));
    out.append(body_);
    appendLE64(out, checksum(id, body_.constData(), body_.size()));
    body_.clear();
    return out;
}

QByteArray journalHeader(quint64 id)
{
    QByteArray h(journalMagic, 4);
    appendLE32(h, formatVersion);
    appendLE64(h, id);
    return h;
}

QString journalIdText(quint64 id)
{
    return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}

QByteArray linkContent(quint64 id, const QString& journalPathFromLinkFolder)
{
    const QByteArray path = journalPathFromLinkFolder.toUtf8();
    QByteArray b(linkMagic, 4);
    appendLE32(b, formatVersion);
    appendLE64(b, id);
    appendLE16(b, uint16_t(path.size()));
    b.append(path);
    appendLE64(b, checksum(id, path.constData(), path.size()));
    return b;
}

JournalContent parseJournal(const QByteArray& bytes)
{
    JournalContent out;
    if (bytes.size() < headerSize || !bytes.startsWith(QByteArrayView(journalMagic, 4)) ||
        getLE32(bytes.constData() + 4) != formatVersion)
        return out;
    const quint64 id = getLE64(bytes.constData() + 8);
    qsizetype at = headerSize;
    while (bytes.size() - at >= 12) {
        const qsizetype length = getLE32(bytes.constData() + at);
        if (bytes.size() - at - 12 < length)
            break; // cut short: no table write relied on it
        const char* body = bytes.constData() + at + 4;
        if (getLE64(body + length) != checksum(id, body, length))
            break;
        Reader r(body, length);
        if (!readEntries(r, out))
            break;
        at += length + 12;
    }
    out.id = id;
    return out;
}

bool needsRecovery(const QByteArray& journalDir)
{
    for (const QString& name : journalFiles(journalDir)) {
        const QByteArray path = journalDir + '/' + QFile::encodeName(name);
        const Fd fd(::open(path.constData(), O_RDWR | O_CLOEXEC));
        if (fd.get() < 0)
            continue; // removed meanwhile: its transaction ended
        const JournalState state = takeJournal(fd.get(), QFile::decodeName(path));
        if (state == JournalState::Hot || state == JournalState::RollingBack)
            return true;
    }
    return false;
}

void recoverFolder(const QString& tableFolder, int waitMs)
{
    const QString folder = journalFolder(tableFolder);
    const QByteArray native = files::nativePath(folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        bool waiting = false;
        for (const QString& name : journalFiles(native)) {
            const QString path = files::join(folder, name);
            const Fd fd(::open(files::nativePath(path).constData(), O_RDWR | O_CLOEXEC));
            if (fd.get() < 0)
                continue;
            switch (takeJournal(fd.get(), path)) {
            case JournalState::Live:
            case JournalState::Ended:
                break;
            case JournalState::RollingBack:
                waiting = true;
                break;
            case JournalState::Hot:
                try {
                    if (name.endsWith(QLatin1String(".lnk")))
                        waiting = !rollBackLink(path, fd.get(), waitMs) || waiting;
                    else
                        rollBack(path, fd.get(), waitMs);
                } catch (const Error& e) {
                    if (e.fault() == QString::fromUtf8(recordLockedText) ||
                        dynamic_cast<const UnfinishedOperation*>(&e))
                        throw;
                    throw UnfinishedOperation(e.message());
                } catch (const platform::MessageError& e) {
                    throw UnfinishedOperation(e.message());
                }
                break;
            }
        }
        if (!waiting)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            throw Error(QString::fromUtf8(recordLockedText)); // another copy rolling back: no table of its own
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool namedByJournal(const QString& tablePath)
{
    const QString table = QFileInfo(tablePath).canonicalFilePath();
    const QString folder = journalFolder(QFileInfo(tablePath).absolutePath());
    const auto names = [&](const QString& journal) {
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (const JournalTable& t : parseJournal(f.readAll()).tables)
            if (!t.relativePath.isEmpty() && QFileInfo(tablePathOf(journal, t)).canonicalFilePath() == table)
                return true;
        return false;
    };
    for (const QString& name : journalFiles(files::nativePath(folder))) {
        const QString path = files::join(folder, name);
        if (name.endsWith(QLatin1String(".jnl"))) {
            if (names(path))
                return true;
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Link> link = parseLink(f.readAll(), folder);
        if (link && names(link->journal))
            return true;
    }
    return false;
}

namespace {

// false, errno set, when the disk refuses the folder's sync.
bool folderSynced(const QString& folder)
{
    return files::syncFolder(folder, [&](int fd) { return syncData(fd, IoStep::FolderSync, folder); });
}

} // namespace

void syncFolder(const QString& folder)
{
    if (!folderSynced(folder))
        throw diskError(QStringLiteral("Не удалось записать папку %1 на диск").arg(folder), errno);
}

void syncJournalFolder(const QString& tableFolder)
{
    if (!folderSynced(journalFolder(tableFolder)))
        throw journalFault(tableFolder, errno);
}

Error journalFault(const QString& tableFolder, int err, const char* what)
{
    return diskError(QStringLiteral("%1 в папке %2").arg(QString::fromUtf8(what), tableFolder), err);
}

Error tableWriteFault(const QString& path, int err, qint64 record)
{
    return diskError(QStringLiteral("Не удалось записать в таблицу"), err, path, record);
}

Error tableNotOnDisk(const QString& path, int err)
{
    return diskError(QStringLiteral("Не удалось записать таблицу на диск"), err, path);
}

} // namespace dbf::detail

// Records of files kept beside another program's file: written before the move, held until the user is told, and
// found by the next copy to start when their copy stopped first.
#include "platform/dbf/kept_files.h"

#include "platform/dbf/journal.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/outside_files.h"
#include "platform/dbf/transaction.h"
#include "platform/files/lock_file.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dbf {

namespace {

const QString keptRecordSuffix = QStringLiteral(".kept");

// What to do about a file kept beside the name another program took: the two files named.
QString keptBesideText(const QString& path, const QString& kept)
{
    return QStringLiteral(
               "Прежний файл сохранен рядом под именем %1: документы из него банк еще не забрал. Когда новый "
               "файл %2 будет забран банком или убран, верните сохраненному файлу имя %2")
        .arg(kept, QFileInfo(path).fileName());
}

std::mutex keptTellerMutex;
std::function<void(std::shared_ptr<KeptFile>)> keptTeller;

QString keptRecordPath(const detail::KeptRecordPlace& place)
{
    return files::join(place.journals,
                       detail::journalIdText(place.id) + u'-' + QString::number(place.index) + keptRecordSuffix);
}

// The record `fd` locked: opened by `open`, its owner lock taken within waitMs, the name checked to lead to it still.
// -1 when there is no file, -2 when another copy holds it.
int lockKeptRecord(const QString& record, int flags, int waitMs)
{
    const QByteArray native = files::nativePath(record);
    return files::openLockedFile(
        record, [&] { return ::open(native.constData(), flags | O_CLOEXEC, 0666); }, detail::ownerLockByte,
        files::LockKind::Write, waitMs);
}

// A record's lines: the file's name, where it was kept, and its scratch name while it was aside. The last line
// ends the record, so one cut short by a stop never passes for whole.
struct KeptLines {
    QString path, kept, aside;
};

QByteArray keptLinesBytes(const KeptLines& k)
{
    return (k.path + u'\n' + k.kept + u'\n' + k.aside + u'\n').toUtf8();
}

std::optional<KeptLines> parseKeptLines(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.size() != 4 || !lines.last().isEmpty() || lines[0].isEmpty() || lines[1].isEmpty() || lines[2].isEmpty())
        return std::nullopt;
    return KeptLines{lines[0], lines[1], lines[2]};
}

} // namespace

KeptFile::KeptFile(QString path, QString kept, QString record, int fd)
    : path_(std::move(path)), kept_(std::move(kept)), record_(std::move(record)), fd_(fd)
{
}

KeptFile::~KeptFile()
{
    if (fd_ >= 0)
        ::close(fd_); // the lock goes with it; the record stays unless told
}

QString KeptFile::text() const
{
    return QStringLiteral("Операция с файлом %1 отменена, но прежний файл не удалось вернуть на место: другая "
                          "программа создала там новый файл.\n")
               .arg(path_) +
           keptBesideText(path_, kept_) + u'.';
}

void KeptFile::told()
{
    if (fd_ < 0)
        return;
    // Removed before the lock goes: another copy that opened it meanwhile finds its name gone once it has the lock.
    detail::reached(detail::IoStep::JournalRemove, record_);
    ::unlink(files::nativePath(record_).constData());
    ::close(std::exchange(fd_, -1));
}

KeptBesideRefusal::KeptBesideRefusal(const QString& message, std::shared_ptr<KeptFile> kept)
    : files::Error(message), kept_(std::move(kept))
{
}

void whenFileKeptBeside(std::function<void(std::shared_ptr<KeptFile> kept)> tell)
{
    const std::lock_guard hold(keptTellerMutex);
    keptTeller = std::move(tell);
}

std::vector<std::shared_ptr<KeptFile>> keptFilesToTell(const QString& folder)
{
    std::vector<std::shared_ptr<KeptFile>> out;
    const QString journals = detail::journalFolder(QFileInfo(folder).absoluteFilePath());
    for (const QString& name : QDir(journals).entryList({QStringLiteral("*") + keptRecordSuffix}, QDir::Files)) {
        const QString record = files::join(journals, name);
        // Taken without waiting: held, it belongs to a copy at work, which tells it itself.
        const int fd = lockKeptRecord(record, O_RDWR, 0);
        if (fd < 0)
            continue;
        // One the disk will not give whole is left to a later start, as one still to be told.
        QByteArray bytes;
        if (!files::readAll(fd, bytes)) {
            ::close(fd);
            continue;
        }
        const std::optional<KeptLines> k = parseKeptLines(bytes);
        // Still aside: the move is still to come, by the rollback of its journal, which records it anew.
        if (k && files::exists(k->aside)) {
            ::close(fd);
            continue;
        }
        // A record never finished, or of a move that never happened: nothing was kept beside.
        if (!k || !files::exists(k->kept)) {
            ::unlink(files::nativePath(record).constData());
            ::close(fd);
            continue;
        }
        out.push_back(std::make_shared<KeptFile>(k->path, k->kept, record, fd));
    }
    return out;
}

} // namespace dbf

namespace dbf::detail {

std::shared_ptr<KeptFile> recordKept(const KeptRecordPlace& place, const QString& path, const QString& kept,
                                     const QString& aside)
{
    const QString record = keptRecordPath(place);
    const auto failed = [&] {
        // The record lies beside the operation's journal: the folder of the tables is what can be acted on.
        return files::Error(QStringLiteral("Не удалось записать журнал операции в папке %1: %2")
                                .arg(QFileInfo(place.journals).absolutePath(), files::reasonOf(errno)));
    };
    if (::mkdir(files::nativePath(place.journals).constData(), 0777) != 0 && errno != EEXIST)
        throw failed();
    const int fd = lockKeptRecord(record, O_RDWR | O_CREAT, 2000);
    if (fd < 0) {
        if (fd == -2)
            errno = EAGAIN;
        throw failed();
    }
    auto held = std::make_shared<KeptFile>(path, kept, record, fd);
    const QByteArray bytes = keptLinesBytes({path, kept, aside});
    if (!diskTakes(IoStep::JournalWrite) || ::ftruncate(fd, 0) != 0 ||
        !writeAt(fd, bytes.constData(), size_t(bytes.size()), 0) || !syncData(fd, IoStep::JournalSync))
        throw failed();
    syncJournalFolder(QFileInfo(place.journals).absolutePath());
    return held;
}

void dropKeptRecord(const KeptRecordPlace& place)
{
    const QString record = keptRecordPath(place);
    if (!files::exists(record))
        return;
    const int fd = lockKeptRecord(record, O_RDWR, 2000);
    if (fd < 0)
        return;
    ::unlink(files::nativePath(record).constData());
    ::close(fd);
}

void tellKept(std::shared_ptr<KeptFile> kept)
{
    const std::lock_guard hold(keptTellerMutex);
    if (keptTeller)
        keptTeller(std::move(kept));
}

QString keptOnRefusalText(const QString& path, const QString& kept)
{
    return QStringLiteral("Файл %1 создан другой программой во время записи. Операция отменена.\n").arg(path) +
           keptBesideText(path, kept) + QStringLiteral(" и повторите операцию.");
}

} // namespace dbf::detail

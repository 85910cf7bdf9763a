// Opening tables and the operations on whole table files (create, copy, rename, remove).
#include "platform/dbf/table.h"

#include "platform/dbf/held_locks.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/lock.h"
#include "platform/dbf/table_files.h"
#include "platform/dbf/table_impl.h"
#include "platform/dbf/transaction_state.h"
#include "platform/files/error.h"
#include "platform/files/paths.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

using namespace detail;

namespace {

// Fails with tableInUseText when some copy has the table open; the returned descriptor keeps it that way. A
// table a journal still names after the journals of stopped copies were rolled back is refused too: replacing
// or taking it away would break what the journal says of its records.
int claimExclusive(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    settleFolder(folder, files::nativePath(journalFolder(folder)), 2000);
    const int fd = openLockedForWriting(path, 0);
    if (fd >= 0 && namedByJournal(path)) {
        ::close(fd);
        throw Error(QStringLiteral("Журнал незавершенной операции указывает на записи таблицы"), path);
    }
    return fd;
}

// A table file held exclusively (claimExclusive) until the scope ends, however it ends. With `ifExists`, a
// file not there yet is not claimed.
class Claim {
public:
    explicit Claim(const QString& path, bool ifExists = false)
        : fd_(ifExists && !files::exists(path) ? -1 : claimExclusive(path))
    {
    }
    ~Claim()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

private:
    int fd_;
};

// companion of `from` renamed to sit next to the table file `toDbf`
QString companionTarget(const QString& companion, const QString& toDbf)
{
    const QFileInfo t(toDbf);
    return files::join(t.path(), t.completeBaseName() + QLatin1Char('.') + QFileInfo(companion).suffix());
}

// The header of the file at `path`, checked as open checks it: nothing when there is no file or it cannot be read.
// Throws Error when it holds no table.
std::optional<Layout> checkedHeader(const QString& path)
{
    const int fd = ::open(files::nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto close = qScopeGuard([fd] { ::close(fd); });
    return Layout::read(fd, path);
}

void removeFiles(const QStringList& files)
{
    for (const QString& f : files)
        if (files::exists(f) && !files::removeFile(f))
            throw diskError(QStringLiteral("Не удалось удалить файл"), errno, f);
}

} // namespace

Table::Impl::~Impl()
{
    if (txEdit)
        if (TxState* tx = TxState::current())
            tx->removeEditor(this);
    if (appendsHeld)
        detail::noteHeaderHeld(this, path, false);
    if (fd >= 0)
        ::close(fd);   // closing the description drops every lock it held
}

void Table::Impl::noteFile()
{
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        dev = st.st_dev;
        ino = st.st_ino;
    }
    folder = QFileInfo(path).absolutePath();
    journalDir = files::nativePath(journalFolder(folder));
}

void Table::Impl::fail(const QString& fault, qint64 record, const QString& field) const
{
    throw Error(fault, path, record, field);
}

Table::Table(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Table Table::open(const QString& folder, const QString& name, OpenMode mode)
{
    auto d = std::make_unique<Impl>();
    d->path = requireTable(folder, name);
    d->mode = mode;
    if (mode == OpenMode::Exclusive) {
        d->fd = openLockedForWriting(d->path, openWaitMs);
        d->writable = true;
    } else {
        d->fd = openLocked(
            d->path, [&] { return openTableFile(d->path, &d->writable); }, LockKind::Read, openWaitMs);
    }
    if (d->fd < 0)
        throw diskError(QStringLiteral("Не удалось открыть таблицу"), errno, d->path);
    d->noteFile();
    // A transaction that a stopped copy left half-written here is rolled back before anything is read.
    settleFolder(d->folder, d->journalDir, d->lockWait);

    d->layout = Layout::read(d->fd, d->path);
    if (d->layout.hasMemo())
        d->memo = std::make_unique<Memo>(d->path, d->layout.dbase3Memo(), d->writable);
    d->blank = blankRecord(d->layout);
    Table t(std::move(d));
    t.first();
    return t;
}

void Table::create(const QString& folder, const QString& name, const FieldList& fields)
{
    const QString path = tablePath(folder, name);
    const QByteArray header = Layout::build(fields, path) + QByteArray(1, 0x1A);
    {
        const Claim claim(path, true);
        // Written beside the table and renamed over it, so a reader never sees half a header.
        const QByteArray tmp = files::nativePath(path) + ".new";
        const int fd =
            files::playedRefusal(path) ? -1 : ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool ok = fd >= 0 && writeAt(fd, header.constData(), size_t(header.size()), 0);
        int err = ok ? 0 : errno;
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (ok && ::rename(tmp.constData(), files::nativePath(path).constData()) != 0) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            ::unlink(tmp.constData());
            throw diskError(QStringLiteral("Не удалось создать таблицу"), err, path);
        }
    }
    removeFiles(companions(path));
    if (std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return std::toupper(f.type) == 'M'; }))
        Memo::create(path);
}

bool Table::exists(const QString& folder, const QString& name) { return !findTable(folder, name).isEmpty(); }

QString Table::resolve(const QString& folder, const QString& name) { return findTable(folder, name); }

bool Table::holdsNoTable(const QString& path)
{
    try {
        checkedHeader(path);
    } catch (const Error&) {
        return true;
    }
    return false;
}

bool Table::lacksItsMemoFile(const QString& path)
{
    try {
        const std::optional<Layout> layout = checkedHeader(path);
        if (layout && layout->hasMemo()) {
            const Memo memo(path, layout->dbase3Memo(), false); // only whether it opens counts
        }
    } catch (const Error& e) {
        return e.file() == Memo::pathFor(path);
    }
    return false;
}

void Table::copy(const QString& fromFolder, const QString& fromName, const QString& toFolder, const QString& toName)
{
    const QString from = requireTable(fromFolder, fromName);
    const QString to = tablePath(toFolder, toName);
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        throw Error(QStringLiteral("Таблица копируется сама в себя"), from);
    const Claim claim(to, true);
    QStringList sources = {from}, targets = {to};
    for (const QString& c : companions(from)) {
        sources << c;
        targets << companionTarget(c, to);
    }
    try {
        removeFiles(companions(to));
        removeFiles({to});
        for (qsizetype i = 0; i < sources.size(); ++i)
            files::copyFile(sources[i], targets[i], files::CopiedMode::Writable);
    } catch (const files::Error& e) {
        Error failure(e.message(), from);
        failure.setReason(e.reason());
        throw failure;
    }
}

void Table::copyTemplate(const QString& folder, const QString& templateName, const QString& name)
{
    copy(folder, templateName, folder, name);
}

void Table::rename(const QString& folder, const QString& name, const QString& newName)
{
    const QString from = requireTable(folder, name);
    const QString to = tablePath(folder, newName);
    if (files::exists(to) && QFileInfo(from).canonicalFilePath() != QFileInfo(to).canonicalFilePath())
        throw Error(QStringLiteral("Таблица с именем %1 уже есть").arg(QFileInfo(to).fileName()), from);
    const auto move = [](const QString& a, const QString& b) {
        return ::rename(files::nativePath(a).constData(), files::nativePath(b).constData()) == 0;
    };
    bool ok = false;
    int err = 0;
    {
        const Claim claim(from);
        const QStringList comps = companions(from);
        ok = move(from, to);
        for (const QString& c : comps)
            ok = ok && move(c, companionTarget(c, to));
        err = ok ? 0 : errno;
    }
    if (!ok)
        throw diskError(QStringLiteral("Не удалось переименовать таблицу в %1").arg(QFileInfo(to).fileName()), err,
                        from);
}

void Table::remove(const QString& folder, const QString& name)
{
    const QString path = findTable(folder, name);
    if (path.isEmpty())
        return;
    const Claim claim(path);
    removeFiles(companions(path));
    removeFiles({path});
    // A work table's spare goes with it; one a build has taken is no longer under this name.
    files::removeFile(sparePath(path));
}

const QString& Table::path() const { return d_->path; }
const Layout& Table::layout() const { return d_->layout; }
OpenMode Table::mode() const { return d_->mode; }
int Table::fieldCount() const { return d_->layout.fieldCount(); }
FieldList Table::fields() const { return d_->layout.defs(); }
int Table::fieldIndex(QStringView name) const { return d_->layout.indexOf(name); }
void Table::setLockWait(int milliseconds) { d_->lockWait = milliseconds; }
State Table::state() const { return d_->state; }

Field Table::field(QStringView name)
{
    const int i = d_->layout.indexOf(name);
    if (i < 0)
        d_->fail(QStringLiteral("Нет поля"), 0, name.toString());
    return Field(this, i);
}

Field Table::field(int index)
{
    if (index < 0 || index >= d_->layout.fieldCount())
        d_->fail(QStringLiteral("Нет поля с номером %1").arg(index + 1));
    return Field(this, index);
}

} // namespace dbf

// The safe move of a record between tables of one folder tree, with its note of a move in progress.
#include "tables/record_move.h"
#include "platform/dbf/error.h"
#include "platform/dbf/layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace tables {

namespace {

// The record without its deletion mark: what "the same record" means between two tables of one layout. A memo
// field holds the number of its block, which the copy gets only when it is written: it is left out.
QByteArray contentOf(const dbf::RecordView& record)
{
    const std::string_view b = record.bytes();
    QByteArray content(b.data() + 1, qsizetype(b.size() - 1));
    const dbf::Layout& layout = record.layout();
    if (layout.hasMemo())
        for (int i = 0; i < layout.fieldCount(); ++i)
            if (const dbf::FieldInfo& f = layout.field(i); f.type == 'M')
                content.replace(f.offset - 1, f.width, QByteArray(f.width, ' '));
    return content;
}

void fill(dbf::Table& target, const dbf::Table& source, const FieldChanges& changes)
{
    target.copyRecordByName(source);
    for (const FieldChange& c : changes)
        target.field(c.field).set(c.value);
}

// The note of a move in progress: which target, how many records it had before, the source record as it
// was and the target record as it was to be written. One note per source record, named by its table and
// record number, in the folder "moves" beside the source table.
struct MoveNote {
    QString target;        // target file path relative to the source's folder
    qint64 countBefore = 0;
    QByteArray source;
    QByteArray written;
};

std::optional<MoveNote> readNote(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 4)
        return std::nullopt;   // a note cut short was written by a move that never reached its target
    return MoveNote{QString::fromUtf8(lines[0]), lines[1].toLongLong(), QByteArray::fromHex(lines[2]),
                    QByteArray::fromHex(lines[3])};
}

// The notes of one source table: "moves/<table>.<record number>" beside it.
class MoveJournal {
public:
    MoveJournal(const QString& sourcePath, qint64 recNo)
        : MoveJournal(QFileInfo(sourcePath).absolutePath(), QFileInfo(sourcePath).completeBaseName(), recNo)
    {
    }

    MoveJournal(const QString& folder, const QString& table, qint64 recNo)
        : folder_(folder), path_(notesFolder(folder) + u'/' + notePrefix(table) + QString::number(recNo))
    {
    }

    static QString notesFolder(const QString& folder) { return folder + QStringLiteral("/moves"); }
    static QString notePrefix(const QString& table) { return table.toLower() + u'.'; }

    QString relative(const QString& targetPath) const { return QDir(folder_).relativeFilePath(targetPath); }
    QString absolute(const QString& relativePath) const { return QDir(folder_).absoluteFilePath(relativePath); }

    std::optional<MoveNote> read() const { return readNote(path_); }

    void write(const MoveNote& note) const
    {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QSaveFile f(path_);
        const QByteArray text = note.target.toUtf8() + '\n' + QByteArray::number(note.countBefore) + '\n' +
                                note.source.toHex() + '\n' + note.written.toHex() + '\n';
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
            throw dbf::Error(QStringLiteral("Не удалось записать отметку переноса записи"), path_);
    }

    void remove() const { QFile::remove(path_); }

private:
    QString folder_;
    QString path_;
};

// The record numbers of the notes beside table `table` (its base name) in `folder`.
QList<qint64> notedRecords(const QString& folder, const QString& table)
{
    const QString prefix = MoveJournal::notePrefix(table);
    QList<qint64> out;
    for (const QString& name : QDir(MoveJournal::notesFolder(folder)).entryList(QDir::Files)) {
        bool number = false;
        const qint64 rec = name.startsWith(prefix) ? name.mid(prefix.size()).toLongLong(&number) : 0;
        if (number && rec > 0)
            out.append(rec);
    }
    return out;
}

// The first live record after `after` whose content is `content`, or 0.
qint64 findWritten(dbf::Table& table, qint64 after, const QByteArray& content)
{
    table.refresh();
    for (qint64 r = after + 1; r <= table.physicalCount(); ++r) {
        table.go(r);
        if (!table.isDeleted() && contentOf(table.current()) == content)
            return r;
    }
    return 0;
}

// Locks the source record for the move. False when it is deleted: the move was done by someone else.
bool lockSource(dbf::Table& source, qint64 recNo)
{
    try {
        source.edit();
        return true;
    } catch (const dbf::Error&) {
        source.go(recNo);
        if (source.isDeleted())
            return false;
        throw;
    }
}

// What an earlier, interrupted move of this source record left behind: the target record to keep (its
// number) or 0. A half-written copy that is not what is to be written now (other changes, another target)
// is taken out again, since its source record was never deleted. When the source record itself changed
// since, its earlier copy is left alone: a duplicate can be seen and removed, a lost record cannot be
// brought back.
qint64 recoverEarlierMove(const MoveJournal& journal, dbf::Table& target, const QByteArray& source,
                          const QByteArray& expected)
{
    const std::optional<MoveNote> note = journal.read();
    if (!note || note->source != source)
        return 0;
    if (note->target == journal.relative(target.path())) {
        const qint64 written = findWritten(target, note->countBefore, note->written);
        if (written == 0 || note->written == expected)
            return written;
        target.go(written);
        target.remove();
        return 0;
    }
    const QFileInfo noted(journal.absolute(note->target));
    if (!noted.exists())
        return 0;
    dbf::Table other = dbf::Table::open(noted.absolutePath(), noted.fileName());
    if (const qint64 written = findWritten(other, note->countBefore, note->written)) {
        other.go(written);
        other.remove();
    }
    return 0;
}

} // namespace

MoveOutcome moveRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes,
                       const MoveOptions& options)
{
    if (QFileInfo(source.path()).canonicalFilePath() == QFileInfo(target.path()).canonicalFilePath())
        throw dbf::Error(QStringLiteral("Запись переносится в ту же таблицу"), source.path());
    const qint64 recNo = source.recNo();
    if (recNo == 0)
        throw dbf::Error(QStringLiteral("Нет текущей записи для переноса"), source.path());
    const MoveJournal journal(source.path(), recNo);
    if (!lockSource(source, recNo)) {
        journal.remove();
        return MoveOutcome::AlreadyMoved;
    }

    qint64 written = 0;
    bool noteWritten = false;
    bool writtenNow = false;
    try {
        if (options.afterSourceLocked)
            options.afterSourceLocked(source);
        const QByteArray sourceContent = contentOf(source.current());
        target.append();
        fill(target, source, changes);
        const QByteArray expected = contentOf(target.current());
        target.cancel();

        written = recoverEarlierMove(journal, target, sourceContent, expected);
        if (written == 0) {
            target.refresh();
            journal.write({journal.relative(target.path()), target.physicalCount(), sourceContent, expected});
            noteWritten = true;
            target.append();
            fill(target, source, changes);
            target.post();
            written = target.recNo();
            writtenNow = true;
        }
        target.go(written);
        if (target.isDeleted() || contentOf(target.current()) != expected)
            throw dbf::Error(QStringLiteral("Перенесенная запись не прочитана из таблицы"), target.path(), written);
        // The target record reaches the disk before the source record is marked deleted: a power cut in
        // between leaves the record in both places (and the note to sort it out), never in neither.
        target.sync();
        if (options.afterTargetSynced)
            options.afterTargetSynced();
        source.remove();
    } catch (...) {
        target.cancel();
        source.cancel();
        try {
            if (writtenNow) {
                target.go(written);
                target.remove();
            }
            if (noteWritten)
                journal.remove();
        } catch (const dbf::Error&) {
            // The note stays: the next move of this record takes the copy out or keeps it.
        }
        throw;
    }
    journal.remove();
    return MoveOutcome::Moved;
}

MoveNotesOutcome finishMoves(const QString& folder, const QString& table)
{
    const QString path = dbf::Table::resolve(folder, table);
    MoveNotesOutcome outcome;
    if (path.isEmpty())
        return outcome;
    const QString base = QFileInfo(path).completeBaseName();
    const QList<qint64> records = notedRecords(folder, base);
    if (records.isEmpty())
        return outcome;
    dbf::Table source = dbf::Table::open(folder, table);
    source.setLockWait(200);
    for (const qint64 recNo : records) {
        const MoveJournal journal(folder, base, recNo);
        const std::optional<MoveNote> note = journal.read();
        if (note && recNo <= source.physicalCount()) {
            source.go(recNo);
            if (!source.isDeleted()) {
                try {
                    source.edit();
                } catch (const dbf::Error&) {
                    source.go(recNo);
                    if (!source.isDeleted()) {
                        ++outcome.left;   // a move under way in another copy holds the record
                        continue;
                    }
                }
            }
        }
        bool finished = false;
        if (note && source.state() == dbf::State::Edit && contentOf(source.current()) == note->source) {
            const QFileInfo target(journal.absolute(note->target));
            if (target.exists()) {
                dbf::Table written = dbf::Table::open(target.absolutePath(), target.fileName());
                if (findWritten(written, note->countBefore, note->written)) {
                    written.sync();
                    source.remove();
                    finished = true;
                }
            }
        }
        source.cancel();
        journal.remove();
        ++(finished ? outcome.finished : outcome.cleared);
    }
    return outcome;
}

bool hasMoveNotes(const QString& folder, const QString& table)
{
    const QString path = dbf::Table::resolve(folder, table);
    if (path.isEmpty())
        return false;
    if (!notedRecords(folder, QFileInfo(path).completeBaseName()).isEmpty())
        return true;
    // Notes of moves into this table from its neighbours: their count of records before would go wrong.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir notes(MoveJournal::notesFolder(folder));
    for (const QString& name : notes.entryList(QDir::Files)) {
        const std::optional<MoveNote> note = readNote(notes.filePath(name));
        if (note && QFileInfo(QDir(folder).absoluteFilePath(note->target)).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

namespace {

// The source tables of the notes in `folder` (base names as the notes give them), with the targets they name.
QList<std::pair<QString, QString>> notedMoves(const QString& folder)
{
    QList<std::pair<QString, QString>> out;
    const QDir notes(MoveJournal::notesFolder(folder));
    for (const QString& name : notes.entryList(QDir::Files)) {
        const QString table = name.section(u'.', 0, -2);
        if (table.isEmpty())
            continue;
        const std::optional<MoveNote> note = readNote(notes.filePath(name));
        out.append({table, note ? QFileInfo(QDir(folder).absoluteFilePath(note->target)).canonicalFilePath()
                                : QString()});
    }
    return out;
}

MoveNotesOutcome finishTables(const QString& folder, const QStringList& tables)
{
    MoveNotesOutcome total;
    std::optional<dbf::Error> failure;
    for (const QString& table : tables) {
        try {
            const MoveNotesOutcome o = finishMoves(folder, table);
            total.finished += o.finished;
            total.cleared += o.cleared;
            total.left += o.left;
        } catch (const dbf::Error& e) {
            if (!failure)
                failure = e;
        }
    }
    if (failure)
        throw *failure;
    return total;
}

} // namespace

MoveNotesOutcome finishMovesAround(const QString& folder, const QString& table)
{
    if (!hasMoveNotes(folder, table))
        return {};
    const QString path = dbf::Table::resolve(folder, table);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString base = QFileInfo(path).completeBaseName().toLower();
    QStringList sources;
    for (const auto& [source, target] : notedMoves(folder))
        if ((source == base || target == canonical) && !sources.contains(source))
            sources.append(source);
    return finishTables(folder, sources);
}

MoveNotesOutcome finishAllMoves(const QString& folder)
{
    QStringList sources;
    for (const auto& [source, target] : notedMoves(folder))
        if (!sources.contains(source))
            sources.append(source);
    return finishTables(folder, sources);
}

void copyRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes)
{
    if (&source != &target) {
        target.append();
        fill(target, source, changes);
        target.post();
        return;
    }
    // Within one table the new record's blank buffer would hide the source: take the values first.
    QList<QVariant> values;
    for (int i = 0; i < source.fieldCount(); ++i)
        values.append(source.field(i).value());
    target.append();
    for (int i = 0; i < target.fieldCount(); ++i)
        target.field(i).set(values[i]);
    for (const FieldChange& c : changes)
        target.field(c.field).set(c.value);
    target.post();
}

} // namespace tables

// Moves, splits and copies of records, each move and split one transaction.
#include "tables/record_move.h"

#include "platform/dbf/error.h"
#include "platform/dbf/transaction.h"

#include <QFileInfo>

namespace tables {

namespace {

void fill(dbf::Table& target, const dbf::Table& source, const FieldChanges& changes)
{
    // The copy comes first so that the changes override the copied values.
    target.copyRecordByName(source);
    for (const FieldChange& c : changes)
        target.field(c.field).set(c.value);
}

void apply(dbf::Table& t, const FieldChanges& changes)
{
    for (const FieldChange& c : changes)
        t.field(c.field).set(c.value);
}

void refuseSameTable(const dbf::Table& source, const dbf::Table& target)
{
    // Canonical paths are compared so that two spellings of one file, or a symbolic link to it,
    // count as the same table.
    if (QFileInfo(source.path()).canonicalFilePath() == QFileInfo(target.path()).canonicalFilePath())
        throw dbf::Error(QStringLiteral("Запись переносится в ту же таблицу"), source.path());
}

// Locks the source record for the move (one in Edit is moved as edited). False when it is deleted: the move was
// done by someone else.
bool lockSource(dbf::Table& source, qint64 recNo)
{
    if (source.state() == dbf::State::Edit)
        return true;
    try {
        source.edit();
        return true;
    } catch (const dbf::Error&) {
        // The lock was refused, so the record is read again to tell the reasons apart: a deleted
        // record means another mover finished first, anything else passes the original error on.
        source.go(recNo);
        if (source.isDeleted())
            return false;
        throw;
    }
}

} // namespace

MoveOutcome moveRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes,
                       const MoveOptions& options)
{
    refuseSameTable(source, target);
    const qint64 recNo = source.recNo();
    if (recNo == 0)
        throw dbf::Error(QStringLiteral("Нет текущей записи для переноса"), source.path());
    try {
        dbf::Transaction tx;
        if (!lockSource(source, recNo))
            return MoveOutcome::AlreadyMoved;
        if (options.afterSourceLocked)
            options.afterSourceLocked(source);
        target.append();
        fill(target, source, changes);
        target.post();
        source.remove();
        tx.commit();
    } catch (...) {
        // The transaction object is already destroyed when this handler runs, so the cancels only
        // drop what the two cursors still hold in their buffers.
        target.cancel();
        source.cancel();
        throw;
    }
    return MoveOutcome::Moved;
}

int moveRecords(dbf::Table& source, std::span<const qint64> recs, dbf::Table& target,
                const std::function<FieldChanges(dbf::Table& source)>& changesFor)
{
    refuseSameTable(source, target);
    // Memo text lives in a separate file, so the bytes of a record alone do not carry it; such
    // tables get each record posted singly instead of collected.
    const bool oneByOne = target.layout().hasMemo();
    std::vector<qint64> moving;
    QByteArray records;
    try {
        // Two passes: the first locks and copies, the second deletes. The numbers in recs must be
        // distinct, because a record stays undeleted until the second pass and a repeat would not
        // be skipped.
        dbf::Transaction tx;
        // Every source record locked (and noted) and every target record built first, so that the writes that
        // follow need one journal sync.
        for (const qint64 r : recs) {
            source.go(r);
            if (!lockSource(source, r))
                continue;
            const FieldChanges changes = changesFor(source);
            target.append();
            fill(target, source, changes);
            if (oneByOne) {
                target.post();
            } else {
                const std::string_view bytes = target.current().bytes();
                records.append(bytes.data(), qsizetype(bytes.size()));
                // The bytes are already copied into records, so the unposted row is dropped and
                // the buffer is free for the next one.
                target.cancel();
            }
            source.cancel();   // the transaction keeps the lock
            moving.push_back(r);
        }
        // For a table with memo fields records is empty here, its rows having been posted in the
        // loop.
        dbf::appendRecords(target, records);
        for (const qint64 r : moving) {
            source.go(r);
            source.remove();
        }
        tx.commit();
    } catch (...) {
        target.cancel();
        source.cancel();
        throw;
    }
    // Counts only the records that were locked: five numbers with one already deleted by another
    // mover give 4.
    return int(moving.size());
}

qint64 splitRecord(dbf::Table& table, const FieldChanges& copyChanges, const FieldChanges& recordChanges)
{
    const qint64 recNo = table.recNo();
    if (recNo == 0)
        throw dbf::Error(QStringLiteral("Нет текущей записи для разделения"), table.path());
    // A second handle on the same file gives the new row its own buffer, while table keeps its
    // cursor and its edited values on the original.
    dbf::Table copy = dbf::Table::open(QFileInfo(table.path()).absolutePath(), QFileInfo(table.path()).fileName());
    try {
        dbf::Transaction tx;
        if (table.state() != dbf::State::Edit)
            table.edit();
        copy.append();
        // Taken before recordChanges are applied, so the copy starts from the record as edited.
        // Splitting 100 into 40 and 60 therefore needs the amount in both change lists; a field in
        // neither list ends up equal in both rows.
        copy.copyRecordByPosition(table);
        apply(copy, copyChanges);
        copy.post();
        apply(table, recordChanges);
        table.post();
        tx.commit();
    } catch (...) {
        copy.cancel();
        table.cancel();
        throw;
    }
    return copy.recNo();
}

void copyRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes)
{
    // Compares the objects, not the files: two handles on one table have separate buffers and can
    // take the direct way.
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

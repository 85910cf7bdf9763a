// Moving a record from one table to another (requests to payments, payments to archives, requests to deleted
// requests and back), splitting a record in two, and copying a record. A move and a split are each one
// dbf::Transaction (a savepoint of the caller's when it runs one), so after any stop the record is in exactly
// one place and a split is whole or not made.
#pragma once

#include "platform/dbf/table.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <span>

namespace tables {

// A field of the target record set after the copy by name (an invalid QVariant makes it blank).
struct FieldChange {
    QString field;
    QVariant value;
};
using FieldChanges = QList<FieldChange>;

enum class MoveOutcome {
    Moved,          // the record is now in the target and gone from the source
    AlreadyMoved,   // another mover deleted the source record: nothing left to do
};

struct MoveOptions {
    // Called once the source record is locked and read again, before anything is written: a check of what the
    // record must still be may throw there, and the move stops with the tables as they were.
    std::function<void(dbf::Table& source)> afterSourceLocked;
};

// Moves the source's current record into `target`: every field copied by name, then `changes` applied; the
// target record appended and the source record deleted in one transaction. On success the source cursor is on
// the next record and the target cursor on the moved record. Throws dbf::Error when a table refuses (a lock held
// elsewhere, a value that does not fit); the tables are then as before the call.
MoveOutcome moveRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes,
                       const MoveOptions& options = {});

// Moves the records `recs` of the source into `target` in one transaction however many they are (one journal
// sync, one sync per table): each copied by name with `changesFor(source)` applied (called with the source on the
// record, locked). Records another mover deleted meanwhile are skipped. Returns how many were moved; throws
// dbf::Error with the tables as they were.
int moveRecords(dbf::Table& source, std::span<const qint64> recs, dbf::Table& target,
                const std::function<FieldChanges(dbf::Table& source)>& changesFor);

// Splits the record `table` stands on in two, one transaction: a copy appended to the same table with
// `copyChanges` applied, and the record itself stored with `recordChanges`. A record in Edit is split as edited
// (its lock already held); one in Browse is locked and read again first. Returns the copy's record number; the
// cursor stays on the record. Throws dbf::Error with the table as it was.
qint64 splitRecord(dbf::Table& table, const FieldChanges& copyChanges, const FieldChanges& recordChanges);

// Appends a copy of the source's current record into `target` (which may be the same table), fields by
// name, then `changes`; the source is left as it was. The target cursor ends on the new record.
void copyRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes);

} // namespace tables

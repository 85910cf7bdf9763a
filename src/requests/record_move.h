// Moving a record from one table to another (requests to payments, payments to archives, requests to deleted
// requests and back) so that after any stop the record is in exactly one place, and copying a record.
#pragma once

#include "platform/dbf/table.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace requests {

// A field of the target record set after the copy by name (an invalid QVariant makes it blank).
struct FieldChange {
    QString field;
    QVariant value;
};
using FieldChanges = QList<FieldChange>;

enum class MoveOutcome {
    Moved,          // the record is now in the target and gone from the source
    AlreadyMoved,   // another mover (or an earlier run) deleted the source record: nothing left to do
};

struct MoveOptions {
    // Called once the target record is written and read back, before the source record is deleted.
    // Tests end the program here to show that a repeated move finishes the interrupted one.
    std::function<void()> afterTargetWritten;
};

// Moves the source's current record into `target`: every field copied by name, then `changes` applied.
// The source record stays locked throughout; the target record is written first and read back, then the
// source record is deleted. A note of the move in progress, kept beside the source table (folder "moves"),
// lets a repeated move of the same source record recognise the target record an interrupted move wrote
// and finish with one record instead of two. On success the source cursor is on the next record and the
// target cursor on the moved record. Throws dbf::Error when a table refuses (a lock held elsewhere, a value
// that does not fit); the tables are then as before the call.
MoveOutcome moveRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes,
                       const MoveOptions& options = {});

// Appends a copy of the source's current record into `target` (which may be the same table), fields by
// name, then `changes`; the source is left as it was. The target cursor ends on the new record.
void copyRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes);

} // namespace requests

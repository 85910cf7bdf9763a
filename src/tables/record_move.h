// Moving a record from one table to another (requests to payments, payments to archives, requests to deleted
// requests and back) so that after any stop the record is in exactly one place, and copying a record.
#pragma once

#include "platform/dbf/table.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace tables {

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
    // Called once the source record is locked and read again, before anything is written: a check of what the
    // record must still be may throw there, and the move stops with the tables as they were.
    std::function<void(dbf::Table& source)> afterSourceLocked;
    // Called once the target record is written, read back and synced to the disk, before the source record
    // is deleted. Tests end the program here to show that a repeated move finishes the interrupted one.
    std::function<void()> afterTargetSynced;
};

// Moves the source's current record into `target`: every field copied by name, then `changes` applied.
// The source record stays locked throughout; the target record is written first, read back and synced to
// the disk, then the source record is deleted. A note of the move in progress, kept beside the source table (folder "moves"),
// lets a repeated move of the same source record recognise the target record an interrupted move wrote
// and finish with one record instead of two. On success the source cursor is on the next record and the
// target cursor on the moved record. Throws dbf::Error when a table refuses (a lock held elsewhere, a value
// that does not fit); the tables are then as before the call.
MoveOutcome moveRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes,
                       const MoveOptions& options = {});

// What finishMoves did with the notes it found.
struct MoveNotesOutcome {
    int finished = 0;   // the target record was there: the source record is now deleted
    int cleared = 0;    // nothing left to finish (the target was never written, or the source is gone or changed)
    int left = 0;       // the source record is locked by a move under way in another copy: its note stays
};

// Finishes or clears every note of an interrupted move of records of table `table` in `folder` (the
// start-up pass over the document tables): where the record the note names is in its target, the source
// record is deleted; otherwise the source stays as it is. Every note is removed except those of moves
// another copy is making now. Throws dbf::Error when the table cannot be opened or written.
MoveNotesOutcome finishMoves(const QString& folder, const QString& table);

// Finishes the interrupted moves out of table `table` and into it (the notes of its neighbours in `folder` that
// name it as their target), as finishMoves does: a window that opens the table calls it first.
MoveNotesOutcome finishMovesAround(const QString& folder, const QString& table);
// Finishes every interrupted move whose note lies in `folder`: the start-up pass, before any window lists
// documents. A table that cannot be opened keeps its notes; its error is thrown after the others were done.
MoveNotesOutcome finishAllMoves(const QString& folder);

// Whether a move into or out of table `table` in `folder` was interrupted and left its note (notes of
// moves into it are looked for beside it). Packing such a table would renumber the records the notes
// name, so it is refused until finishMoves has run over the table it moved from.
bool hasMoveNotes(const QString& folder, const QString& table);

// Appends a copy of the source's current record into `target` (which may be the same table), fields by
// name, then `changes`; the source is left as it was. The target cursor ends on the new record.
void copyRecord(dbf::Table& source, dbf::Table& target, const FieldChanges& changes);

} // namespace tables

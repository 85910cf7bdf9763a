// What a stopped copy left half-done, cleared at start-up before any window lists documents: the journals of its
// operations rolled back and the scratch tables it was making removed.
#pragma once

#include "ui/working_state.h"

#include <QString>
#include <QStringList>

namespace shell {

// The folders a journal or a scratch table may live in: the database folder, the plan folder, the planning
// installation's database folder, each with the folders directly under it, and the local work-table folder.
QStringList sharedTableFolders(const ui::WorkingState& state);

// Rolls back the journals of stopped copies (dbf::recoverJournals) and removes the scratch tables of stopped makers
// (tables::removeAbandonedScratch) in every folder of sharedTableFolders. Returns the messages of journals that
// cannot be rolled back now (a record held elsewhere): they stay for the next copy that opens their tables.
QStringList recoverInterruptedWork(const ui::WorkingState& state);

} // namespace shell

// Making a shared table exactly once when several copies of the program may make it at the same moment.
#pragma once

#include <QString>
#include <functional>

namespace tables {

// Makes the table `name` in `folder` unless a table of that name exists: `make` writes it (with its companion
// files) under the scratch name it is given, and the finished table is linked into place, or renamed where the
// folder's file system makes no hard links. Neither replaces an existing name, so a table another copy made meanwhile
// (and may already have written to) stays as it is.
// Returns true when this call made the table, its folder synced: on disk before anything is written into it. Throws
// dbf::Error when the table cannot be made or its folder synced; whatever `make` throws passes through.
// While the scratch names exist their maker holds the lock of an owner file beside them, so that a copy finding them
// after a stop (the maker killed between making and linking, or before it removed them) knows they are abandoned.
bool createTableOnce(const QString& folder, const QString& name,
                     const std::function<void(const QString& scratchName)>& make);

// In a catch block: rethrows the failure being handled, told by the table `name` of `folder` wherever it names the
// scratch table `scratch` the table was being written under (its path or name): a scratch name means nothing to the
// user, who knows the table. Other failures pass as they are.
[[noreturn]] void rethrowForTable(const QString& folder, const QString& scratch, const QString& name);

// Removes the scratch names createTableOnce left in `folder` whose maker is gone (its owner lock not held); names a
// live maker holds stay. Returns how many makers' names were removed. Start-up runs it, as it rolls back journals.
int removeAbandonedScratch(const QString& folder);

} // namespace tables

// The transfer of documents or receipts into the monthly archives, one transaction however many there are.
#pragma once

#include "tables/record_move.h"

#include <QString>
#include <functional>
#include <vector>

namespace statements {

// Moves the records `recs` of `source` into the archives of their months, in one transaction: each record is locked
// and read again, and `archiveOf(source)` names its archive table (made from `archiveTemplate` when missing), or
// gives nothing for a record that stays; the records that go get new identifiers from DATA.R2 of `dbPath`, in
// record order, and `changesFor(source, id)` gives the values set on the archived copy. Records another copy moved
// meanwhile are skipped. Returns how many went. Throws (dbf::Error, or whatever archiveOf throws) with nothing
// moved.
int transferToArchives(const QString& dbPath, dbf::Table& source, const std::vector<qint64>& recs,
                       const QString& archiveTemplate, const std::function<QString(dbf::Table& source)>& archiveOf,
                       const std::function<tables::FieldChanges(dbf::Table& source, qint64 id)>& changesFor);

} // namespace statements

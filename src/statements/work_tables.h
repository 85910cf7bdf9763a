// The account's statement work tables <ACC> (lines) and o<ACC> (balance row): written only from a complete
// read, under scratch names first, then each put in place whole.
#pragma once

#include "statements/statement.h"

namespace dbf {
class Table;
}

namespace statements {

// Replaces the work tables of `account` in `dbPath` with `read` (the balance table only when the read has a
// balance row). A work table that another copy holds open refuses the load naming the account, and nothing
// changes; an account number that is no plain file name throws files::Error. Throws StatementError or
// dbf::Error; on any failure the old tables stay as they were.
void writeWorkTables(const QString& dbPath, const QString& account, const StatementRead& read);

// The statement line read from a table of the statement-line layout, and written into one being edited.
StatementLine lineFromRecord(dbf::Table& table);
void setRecordFromLine(dbf::Table& table, const StatementLine& line);

// The refusal for work tables held by another copy.
QString workTablesBusyText(const QString& account);

} // namespace statements

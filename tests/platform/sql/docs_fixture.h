// A small payments table for the query and filter tests: every kind of field, blanks, a deleted record, and
// two payees whose names differ only by a quote and a percent sign.
#pragma once

#include "platform/sql/query.h"

#include <QString>
#include <QStringList>

namespace sqltest {

// Writes docs.dbf into `folder`.
void writeDocs(const QString& folder);

// Each row from the first, its fields' asString joined by '|'.
QStringList rowsOf(sql::Query& query);
QStringList rows(const QString& folder, const QString& query);

} // namespace sqltest

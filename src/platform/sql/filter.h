// Dataset filters: filter text compiled once into the table cursor's record predicate.
#pragma once

#include "platform/dbf/table.h"
#include "platform/sql/expr.h"

namespace sql {

struct FilterOptions {
    bool caseInsensitive = false;   // text compared by its Russian upper case
    bool partialCompare = true;     // 'abc*' matches values beginning with "abc"; off: '*' is a plain character
};

// The predicate for tables of this layout; an empty or blank text gives an empty predicate (no filter).
// Throws sql::Error (text and place) on malformed text, an unknown field or parameter, a literal of the wrong kind.
dbf::Predicate compileFilter(const dbf::Layout& layout, const QString& text, const FilterOptions& options = {},
    const Params& params = {});

// Filters the table by `text` (blank text removes the filter); recordCount, navigation and edits then see only
// the records it accepts. Throws as compileFilter, leaving the table's filter as it was.
void setFilter(dbf::Table& table, const QString& text, const FilterOptions& options = {}, const Params& params = {});

} // namespace sql

// Runs a parsed SELECT over any row source: where on each row as it is read, grouping in a hash table (large
// tables in a few ranges on their own threads), distinct, order by. The dbf adapter and the tests provide the sources.
#pragma once

#include "platform/sql/ast.h"
#include "platform/sql/expr.h"

#include <functional>

namespace sql {

class Source {
public:
    virtual ~Source() = default;
    virtual const Columns& columns() const = 0;
    virtual qint64 recordCount() const = 0;
    // Calls visit for every record from `first` to `last` (1-based, inclusive), in file order, with its record
    // number; the row is valid during the call.
    virtual void scan(qint64 first, qint64 last, const std::function<void(const Row&, qint64 recNo)>& visit) const = 0;
    // True when scan may run on several threads at once over separate ranges.
    virtual bool concurrent() const { return false; }
};

struct ResultSet {
    Columns columns;
    std::vector<std::vector<Cell>> rows;
    std::vector<qint64> recNos;   // source record of each row, for queries without grouping
};

// What a query is: read-only rows, or rows that stand for records of the table (live).
bool isLive(const Select& s);

// Binds `s` to the source's columns (once; s is completed in place) and runs it. With recordsOnly, rows get no
// cells: only recNos in the query's order (the live form). Throws sql::Error naming a place in `text`.
ResultSet run(Select& s, Source& source, const Params& params, const QString& text, bool recordsOnly = false);

} // namespace sql

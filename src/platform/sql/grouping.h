// Rows grouped in a hash table with their aggregates (count, sum, min, max, avg); one grouping per scanning
// thread, merged in file order.
#pragma once

#include "platform/sql/expr.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace sql {

// Group and distinct keys: each value as its type, then its length-prefixed bytes or its number's bits.
void appendKey(std::string& key, const Value& v);

class Grouping {
public:
    // groupBy: bound field expressions; aggregates: the aggregate nodes, node k using accumulator k (its slot).
    Grouping(const std::vector<ExprPtr>& groupBy, const std::vector<Expr*>& aggregates, size_t columnCount);

    // Counts a row that passed the where clause into its group.
    void add(const Row& row, const EvalContext& ctx);
    // Takes in the groups of a grouping over later records.
    void merge(Grouping& later);
    // Calls out(group row, finished aggregates) for each group in the order the records first met them; the
    // group row gives the grouped fields' values. Without GROUP BY there is one group, even over no records.
    void finish(const std::function<void(const Row&, const std::vector<Cell>&)>& out);

private:
    struct Accumulator {
        double sum = 0;
        qint64 count = 0;
        Cell best;
    };
    struct Group {
        std::string key;
        std::vector<Cell> values;   // the grouped fields' values
        std::vector<Accumulator> acc;
    };
    class GroupRow;

    Group& groupOf(const Row& row);
    void keepBest(Agg agg, Accumulator& acc, const Value& v) const;
    static Cell result(Agg agg, const Accumulator& acc);

    const std::vector<ExprPtr>& groupBy_;
    const std::vector<Expr*>& aggregates_;
    std::vector<int> keyOfColumn_;   // column -> position among the grouped fields, or -1
    std::unordered_map<std::string, size_t> index_;
    std::vector<Group> groups_;
    std::string key_;
};

} // namespace sql

// Hash grouping: one pass adds rows, ranges merge in file order, and groups become output rows at the end.
#include "platform/sql/grouping.h"

namespace sql {

// Sorts rows into groups by a byte key and folds their aggregates. add finds or creates the row's
// group and updates its accumulators, merge folds in another grouping, and finish turns
// accumulators into result cells. index_ maps a key to a position in groups_, whose order of first
// appearance is also the output order, so merges must follow file order and finish must come last.
void appendKey(std::string& key, const Value& v)
{
    key += char(v.type);
    if (v.type == Type::Text) {
        const std::string_view t = trimRight(v.text);
        // The length keeps neighbouring texts apart: without it the pairs "a", "bc" and "ab", "c"
        // would give the same bytes.
        const auto n = quint32(t.size());
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        key.append(t);
    } else if (v.type == Type::Number || v.type == Type::Date) {
        // Negative zero equals zero but has other bits; both are written as 0.0 so that they share
        // a group.
        const double d = v.number == 0 ? 0.0 : v.number;
        key.append(reinterpret_cast<const char*>(&d), sizeof d);
    } else if (v.type == Type::Bool) {
        key += char(v.flag);
    }
}

// A group seen as a row: the grouped fields give the group's values, other fields are NULL.
class Grouping::GroupRow : public Row {
public:
    GroupRow(const std::vector<int>& keyOfColumn, const Group& g) : keyOfColumn_(keyOfColumn), group_(g) {}
    Value value(int column) const override
    {
        const int k = keyOfColumn_[size_t(column)];
        return k < 0 ? Value::null() : group_.values[size_t(k)].view();
    }

private:
    const std::vector<int>& keyOfColumn_;
    const Group& group_;
};

// Both lists are kept by reference and must outlive the grouping. The group-by fields must already
// be bound, as their column numbers index keyOfColumn_.
Grouping::Grouping(const std::vector<ExprPtr>& groupBy, const std::vector<Expr*>& aggregates, size_t columnCount)
    : groupBy_(groupBy)
    , aggregates_(aggregates)
    , keyOfColumn_(columnCount, -1)
{
    for (size_t k = 0; k < groupBy.size(); ++k)
        keyOfColumn_[size_t(groupBy[k]->column)] = int(k);
}

Grouping::Group& Grouping::groupOf(const Row& row)
{
    key_.clear();
    for (const auto& e : groupBy_)
        appendKey(key_, row.value(e->column));
    // A new key is given the position that the push_back below fills; a known key leaves the map
    // unchanged.
    auto [it, added] = index_.try_emplace(key_, groups_.size());
    if (added) {
        Group fresh{key_, {}, std::vector<Accumulator>(aggregates_.size())};
        for (const auto& e : groupBy_)
            fresh.values.push_back(Cell::of(row.value(e->column)));
        groups_.push_back(std::move(fresh));
    }
    // The reference holds only until groups_ next grows.
    return groups_[it->second];
}

void Grouping::add(const Row& row, const EvalContext& ctx)
{
    Group& g = groupOf(row);
    for (size_t k = 0; k < aggregates_.size(); ++k) {
        const Expr& a = *aggregates_[k];
        Accumulator& acc = g.acc[k];
        // count(*) has no argument to evaluate and counts rows whatever NULLs they hold.
        if (a.agg == Agg::CountAll) {
            ++acc.count;
            continue;
        }
        const Value v = eval(*a.args[0], row, ctx);
        if (v.isNull())
            continue;
        if (a.agg == Agg::Sum || a.agg == Agg::Avg) {
            const auto n = v.type == Type::Text ? parseNumber(v.text) : std::optional<double>(v.number);
            // Text that is no number leaves both sum and count alone: avg over '10', 'x', '20' is
            // 30 / 2 = 15.
            if (!n)
                continue;
            acc.sum += *n;
        } else if (a.agg == Agg::Min || a.agg == Agg::Max) {
            // Must run before the count goes up, because keepBest takes a zero count to mean there
            // is no best value yet.
            keepBest(a.agg, acc, v);
        }
        ++acc.count;
    }
}

void Grouping::keepBest(Agg agg, Accumulator& acc, const Value& v) const
{
    const int c = acc.count == 0 ? 0 : sortCompare(v, acc.best.view());
    // On a tie the earlier value stays.
    if (acc.count == 0 || (agg == Agg::Min ? c < 0 : c > 0))
        acc.best = Cell::of(v);
}

void Grouping::merge(Grouping& later)
{
    for (Group& g : later.groups_) {
        auto [it, added] = index_.try_emplace(g.key, groups_.size());
        if (added) {
            // Moves the group out, so `later` must not be used after the merge.
            groups_.push_back(std::move(g));
            continue;
        }
        Group& into = groups_[it->second];
        for (size_t k = 0; k < aggregates_.size(); ++k) {
            Accumulator& a = into.acc[k];
            const Accumulator& b = g.acc[k];
            // An empty side has no best value, and passing its blank one to keepBest could
            // displace a real minimum or maximum.
            if (b.count == 0)
                continue;
            const Agg agg = aggregates_[k]->agg;
            if (agg == Agg::Min || agg == Agg::Max)
                keepBest(agg, a, b.best.view());
            a.sum += b.sum;
            a.count += b.count;
        }
    }
}

Cell Grouping::result(Agg agg, const Accumulator& acc)
{
    switch (agg) {
    case Agg::CountAll:
    case Agg::Count: return {Type::Number, false, double(acc.count), {}};
    case Agg::Sum: return acc.count ? Cell{Type::Number, false, acc.sum, {}} : Cell{};
    case Agg::Avg: return acc.count ? Cell{Type::Number, false, acc.sum / double(acc.count), {}} : Cell{};
    default: return acc.best;
    }
}

void Grouping::finish(const std::function<void(const Row&, const std::vector<Cell>&)>& out)
{
    // Without GROUP BY, no rows still give one output row: counts are 0, the other aggregates
    // NULL.
    if (groupBy_.empty() && groups_.empty())
        groups_.push_back({{}, {}, std::vector<Accumulator>(aggregates_.size())});
    std::vector<Cell> finished(aggregates_.size());
    for (const Group& g : groups_) {
        for (size_t k = 0; k < aggregates_.size(); ++k)
            finished[k] = result(aggregates_[k]->agg, g.acc[k]);
        // The group row is a temporary and `finished` is overwritten for the next group, so `out`
        // must copy what it keeps.
        out(GroupRow(keyOfColumn_, g), finished);
    }
}

} // namespace sql

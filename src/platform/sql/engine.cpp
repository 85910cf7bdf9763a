// The SELECT runner: output columns and their names, one pass over the source, hash grouping, distinct, sort.
#include "platform/sql/engine.h"

#include "platform/dbf/in_order.h"
#include "platform/sql/error.h"
#include "platform/sql/grouping.h"

#include <cmath>
#include <numeric>
#include <thread>
#include <unordered_set>

namespace sql {
namespace {

const char* aggName(Agg a)
{
    // Indexed by the value of Agg, so the order must follow the enum; CountAll and Count share one
    // name.
    static const char* const names[] = {"COUNT", "COUNT", "SUM", "MIN", "MAX", "AVG"};
    return names[int(a)];
}

// The name of an output column without an alias: the field's name, or the function over it ("SUM(SUMZ)").
QString derivedName(const Expr& e)
{
    if (e.op == Op::Column)
        return e.source.toUpper();
    // Recurses into the argument, except for COUNT(*), which is named without looking at one; a
    // sum over an expression becomes SUM(EXPR).
    if (e.op == Op::Aggregate)
        return QString::fromLatin1(aggName(e.agg)) + u'('
            + (e.agg == Agg::CountAll ? QStringLiteral("*") : derivedName(*e.args[0])) + u')';
    return QStringLiteral("EXPR");
}

// Type and decimals of an output column, derived from the tree without reading a row. The
// expression must be bound already, since a field is looked up by e.column. The name stays empty
// here, except for a field or MIN/MAX over one, and addItem sets it in either case.
ColumnInfo infoOf(const Expr& e, const Columns& cols)
{
    switch (e.op) {
    case Op::Column: return cols[size_t(e.column)];
    // A bare NULL has no type of its own, so its column is declared as text.
    case Op::Literal: return {{}, e.value.type == Type::Null ? Type::Text : e.value.type, 0, 0};
    case Op::Aggregate: {
        if (e.agg == Agg::CountAll || e.agg == Agg::Count)
            return {{}, Type::Number, 10, 0};
        // MIN and MAX return one of their argument's values and so keep its whole description,
        // dates and texts included.
        const ColumnInfo arg = infoOf(*e.args[0], cols);
        if (e.agg == Agg::Min || e.agg == Agg::Max)
            return arg;
        // SUM keeps the decimals of a numeric argument: a field with 2 decimals gives a sum with
        // 2. AVG takes 4, as does a sum over anything that is not a number.
        return {{}, Type::Number, 20, e.agg == Agg::Avg ? 4 : (arg.type == Type::Number ? arg.decimals : 4)};
    }
    case Op::Neg:
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: return {{}, Type::Number, 20, 4};
    // What is left yields a truth value: comparisons, AND, OR, NOT, LIKE, IN, BETWEEN and IS NULL.
    // Parameters have become literals in bind by now.
    default: return {{}, Type::Bool, 1, 0};
    }
}

bool hasAggregate(Expr& e)
{
    bool found = false;
    walk(e, [&](Expr& n) { found = found || n.op == Op::Aggregate; });
    return found;
}

// Below this many records a query runs on the calling thread alone; above, on at most this many threads.
constexpr qint64 kParallelFrom = 50000;
// Also the size of the per-range result vectors in runGrouped and runPlain, which are indexed by
// range number, so inCunks must not make more ranges than this.
constexpr size_t kMaxThreads = 4;

// One computed column, visible or hidden. The pointer does not own its node: that belongs to the
// Select or to starColumns_, and both must outlive the run.
struct Item {
    Expr* expr = nullptr;
    ColumnInfo info;
};

// State of a single query run. The prepare steps fill items_, order_ and aggregates_, the scan
// turns records into rows of out_, and the remaining steps reshape those rows. The Select is
// changed on the way and out_ is moved out at the end, so an object serves one run.
class Runner {
public:
    Runner(Select& s, Source& source, const Params& params, const QString& text)
        : s_(s), source_(source), cols_(source.columns()), params_(params), text_(text)
    {
        // Names that may stand before the dot of a qualified field: the table as written, its
        // alias, and the name without its extension, so SALES.DBF also answers to SALES. The test
        // dot > 0 keeps a leading dot from producing an empty name.
        options_.tableNames = {s.table, s.tableAlias};
        const int dot = s.table.lastIndexOf(u'.');
        if (dot > 0)
            options_.tableNames << s.table.left(dot);
    }

    ResultSet run(bool recordsOnly)
    {
        // The order of the steps matters: items come first because ORDER BY looks among them, and
        // grouped_ and the grouped fields must be known before prepareOrder, which ends by
        // checking the grouping.
        prepareItems();
        if (s_.where)
            sql::bind(*s_.where, cols_, params_, options_, text_);
        grouped_ = !s_.groupBy.empty()
            || std::any_of(items_.begin(), items_.end(), [](const Item& i) { return hasAggregate(*i.expr); });
        prepareGroups();
        prepareOrder();
        if (grouped_)
            runGrouped();
        else
            runPlain(recordsOnly);
        // Duplicates go before sorting, while rows stand in the order they were produced, so the
        // first of equal rows stays. Hidden sort columns are cut off in finish, once sort has used
        // them.
        if (s_.distinct)
            removeDuplicates();
        sort();
        finish(recordsOnly);
        return std::move(out_);
    }

private:
    Select& s_;
    Source& source_;
    const Columns& cols_;
    const Params& params_;
    const QString& text_;
    BindOptions options_;
    // Owns the nodes made for *. Moving a unique_ptr leaves its node in place, so the raw pointers
    // in items_ survive growth of this vector.
    std::vector<ExprPtr> starColumns_;
    std::vector<Item> items_;
    // Items below this index are shown; those from it on exist for sorting alone.
    size_t visible_ = 0;
    bool grouped_ = false;
    std::vector<std::pair<size_t, bool>> order_;   // item, descending
    // By field index of the source: true when the field is named in GROUP BY.
    std::vector<bool> groupedColumn_;
    // Position here equals Expr::slot, which is how eval finds an aggregate's finished value.
    std::vector<Expr*> aggregates_;
    ResultSet out_;

    [[noreturn]] void fail(const QString& what, int pos) const { throw Error(what, text_, pos); }

    void prepareItems()
    {
        for (SelectItem& it : s_.items) {
            // A null expression stands for *: one node per source field, with the column index set
            // directly, so these nodes need no binding.
            if (!it.expr) {
                for (size_t c = 0; c < cols_.size(); ++c) {
                    auto e = std::make_unique<Expr>();
                    e->op = Op::Column;
                    e->column = int(c);
                    e->source = cols_[c].name;
                    e->pos = it.pos;
                    addItem(e.get(), {});
                    starColumns_.push_back(std::move(e));
                }
                continue;
            }
            sql::bind(*it.expr, cols_, params_, options_, text_, true);
            addItem(it.expr.get(), it.alias);
        }
        // Taken before prepareOrder, which may append hidden items.
        visible_ = items_.size();
    }

    // Adds a column under a name no earlier item has, ignoring case. Three columns called SUMZ
    // become SUMZ, SUMZ_1 and SUMZ_2: each try starts again from the base, so suffixes do not pile
    // up. The expression must be bound before the call, as infoOf reads its column index.
    void addItem(Expr* e, const QString& alias)
    {
        Item item{e, infoOf(*e, cols_)};
        const QString base = alias.isEmpty() ? derivedName(*e) : alias;
        item.info.name = base;
        for (int n = 1; std::any_of(items_.begin(), items_.end(), [&](const Item& i) {
                 return i.info.name.compare(item.info.name, Qt::CaseInsensitive) == 0;
             });
             ++n)
            item.info.name = base + u'_' + QString::number(n);
        items_.push_back(std::move(item));
    }

    void prepareGroups()
    {
        groupedColumn_.assign(cols_.size(), false);
        for (size_t k = 0; k < s_.groupBy.size(); ++k) {
            Expr& g = *s_.groupBy[k];
            sql::bind(g, cols_, params_, options_, text_);
            if (g.op != Op::Column)
                fail(QStringLiteral("В GROUP BY допускаются только поля"), g.pos);
            groupedColumn_[size_t(g.column)] = true;
        }
    }

    // Order terms name an output column (alias, name or number) or, in a plain query, any field of the table.
    void prepareOrder()
    {
        for (OrderTerm& t : s_.orderBy) {
            Expr& e = *t.expr;
            std::optional<size_t> found;
            // Output names are tried before binding, so an alias wins over a table field of the
            // same name. A qualified name can mean only a table field and skips this search.
            if (e.op == Op::Column && e.qualifier.isEmpty())
                for (size_t i = 0; i < visible_ && !found; ++i)
                    if (items_[i].info.name.compare(e.source, Qt::CaseInsensitive) == 0)
                        found = i;
            if (!found && e.op == Op::Literal && e.value.type == Type::Number) {
                const double n = e.value.number;
                // ORDER BY 2 selects index 1. Numbers such as 0, 1.5 or one past the visible
                // columns are refused here, which keeps the conversion to size_t in range.
                if (n < 1 || n > double(visible_) || n != std::floor(n))
                    fail(QStringLiteral("Нет столбца с таким номером"), e.pos);
                found = size_t(n) - 1;
            }
            if (!found) {
                // No output name fits, so the term is bound against the table. If a visible item
                // shows the same field, perhaps under an alias, that item is reused in place of a
                // hidden copy.
                sql::bind(e, cols_, params_, options_, text_, true);
                for (size_t i = 0; i < visible_ && !found; ++i)
                    if (e.op == Op::Column && items_[i].expr->op == Op::Column && items_[i].expr->column == e.column)
                        found = i;
            }
            if (!found) {
                // Duplicates are judged by visible cells alone, so rows that merge could differ in
                // a hidden key and the sort would have no single value to use.
                if (s_.distinct)
                    fail(QStringLiteral("Столбец ORDER BY должен входить в список DISTINCT"), e.pos);
                addItem(&e, QStringLiteral("ORDER")); // hidden: after the visible ones
                found = items_.size() - 1;
            }
            order_.emplace_back(*found, t.descending);
        }
        if (grouped_)
            checkGrouping();
    }

    void checkGrouping()
    {
        // Runs over hidden items too, which is why prepareOrder calls this last. An aggregate gets
        // the next slot: SUM(A), COUNT(*) receive 0 and 1.
        for (const Item& it : items_) {
            std::function<void(Expr&)> check = [&](Expr& n) {
                if (n.op == Op::Aggregate) {
                    n.slot = int(aggregates_.size());
                    aggregates_.push_back(&n);
                    // The argument is not descended into: a field inside SUM need not be in GROUP
                    // BY, while one outside an aggregate must have a single value per group.
                    return;
                }
                if (n.op == Op::Column && !groupedColumn_[size_t(n.column)])
                    fail(QStringLiteral("Поле «%1» должно входить в GROUP BY").arg(n.source), n.pos);
                for (auto& a : n.args)
                    check(*a);
            };
            check(*it.expr);
        }
    }

    // Runs fn(chunk, first, last) over the records: one range, or for a large concurrent source one range per
    // thread; the first error of any range is thrown here.
    template <class Fn> size_t inChunks(Fn&& fn)
    {
        const qint64 n = source_.recordCount();
        size_t chunks = 1;
        // One range more than the reader threads, because the calling thread works on range 0
        // itself.
        if (source_.concurrent() && n >= kParallelFrom)
            chunks = std::min<size_t>(size_t(dbf::readerThreads()) + 1, kMaxThreads);
        std::vector<std::exception_ptr> errors(chunks);
        auto work = [&](size_t c) {
            try {
                // Neighbouring ranges meet without gap or overlap: 100000 records in 4 ranges give
                // 1 to 25000, 25001 to 50000 and so on. An empty source gives 1 to 0.
                fn(c, n * qint64(c) / qint64(chunks) + 1, n * qint64(c + 1) / qint64(chunks));
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is stored
                // and rethrown on the calling thread.
                errors[c] = std::current_exception();
            }
        };
        std::vector<std::thread> threads;
        for (size_t c = 1; c < chunks; ++c)
            threads.emplace_back(work, c);
        work(0);
        for (auto& t : threads)
            t.join();
        // Checked only after all threads are joined, since they use this frame's variables. When
        // several ranges failed, the lowest one's error is thrown.
        for (auto& e : errors)
            if (e)
                std::rethrow_exception(e);
        return chunks;
    }

    void runGrouped()
    {
        // Each range fills a Grouping of its own, so adding rows needs no lock; the parts are
        // merged once the threads have ended.
        std::vector<Grouping> parts;
        for (size_t c = 0; c < kMaxThreads; ++c)
            parts.emplace_back(s_.groupBy, aggregates_, cols_.size());
        const EvalContext ctx{false, nullptr, text_};
        const size_t chunks = inChunks([&](size_t c, qint64 first, qint64 last) {
            source_.scan(first, last, [&](const Row& row, qint64) {
                if (!s_.where || test(*s_.where, row, ctx))
                    parts[c].add(row, ctx);
            });
        });
        for (size_t c = 1; c < chunks; ++c)
            parts[0].merge(parts[c]);
        // Items are evaluated per group, not per record: aggregates come from their slots and
        // plain fields from the group's row, where checkGrouping has admitted grouped fields only.
        parts[0].finish([&](const Row& row, const std::vector<Cell>& aggregates) {
            const EvalContext out{false, &aggregates, text_};
            std::vector<Cell> cells;
            for (const Item& it : items_)
                cells.push_back(Cell::of(eval(*it.expr, row, out)));
            out_.rows.push_back(std::move(cells));
        });
    }

    void runPlain(bool recordsOnly)
    {
        // Without cells (live rows) only the order keys are kept, each row holding just those.
        std::vector<size_t> needed;
        for (size_t i = 0; i < items_.size(); ++i)
            if (!recordsOnly || std::any_of(order_.begin(), order_.end(), [&](const auto& o) { return o.first == i; }))
                needed.push_back(i);
        // The kept cells are packed, so order_ must point at the new places: with sort keys 3 and
        // 1, needed is {1, 3}, and item 3 moves to place 1, item 1 to place 0.
        if (recordsOnly)
            for (auto& o : order_)
                o.first = size_t(std::find(needed.begin(), needed.end(), o.first) - needed.begin());
        std::vector<ResultSet> parts(kMaxThreads);
        const EvalContext ctx{false, nullptr, text_};
        const size_t chunks = inChunks([&](size_t c, qint64 first, qint64 last) {
            ResultSet& part = parts[c];
            source_.scan(first, last, [&](const Row& row, qint64 recNo) {
                if (s_.where && !test(*s_.where, row, ctx))
                    return;
                std::vector<Cell> cells(recordsOnly ? needed.size() : items_.size());
                for (size_t k = 0; k < needed.size(); ++k)
                    cells[recordsOnly ? k : needed[k]] = Cell::of(eval(*items_[needed[k]].expr, row, ctx));
                part.rows.push_back(std::move(cells));
                part.recNos.push_back(recNo);
            });
        });
        // Parts are joined in range order, which restores file order however the threads finished;
        // sort relies on it for rows with equal keys.
        for (size_t c = 0; c < chunks; ++c) {
            std::move(parts[c].rows.begin(), parts[c].rows.end(), std::back_inserter(out_.rows));
            out_.recNos.insert(out_.recNos.end(), parts[c].recNos.begin(), parts[c].recNos.end());
        }
    }

    void removeDuplicates()
    {
        std::unordered_set<std::string> seen;
        std::string key;
        size_t kept = 0;
        for (size_t r = 0; r < out_.rows.size(); ++r) {
            key.clear();
            for (size_t i = 0; i < visible_; ++i)
                appendKey(key, out_.rows[r][i].view());
            // The first row with a key stays; later ones are skipped and the kept rows close up
            // towards the front.
            if (!seen.insert(key).second)
                continue;
            if (kept != r) {
                // The row and its record number move together, or recNos would point at other
                // records. Grouped queries have no numbers to move.
                out_.rows[kept] = std::move(out_.rows[r]);
                if (!out_.recNos.empty())
                    out_.recNos[kept] = out_.recNos[r];
            }
            ++kept;
        }
        out_.rows.resize(kept);
        if (!out_.recNos.empty())
            out_.recNos.resize(kept);
    }

    void sort()
    {
        if (order_.empty())
            return;
        std::vector<size_t> perm(out_.rows.size());
        std::iota(perm.begin(), perm.end(), 0);
        // Sorts indices, so that one permutation can be applied to both rows and recNos. Stability
        // leaves rows with equal keys in their earlier order.
        std::stable_sort(perm.begin(), perm.end(), [&](size_t a, size_t b) {
            for (const auto& [item, desc] : order_) {
                const int c = sortCompare(out_.rows[a][item], out_.rows[b][item]);
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<std::vector<Cell>> rows(perm.size());
        std::vector<qint64> recNos(out_.recNos.empty() ? 0 : perm.size());
        for (size_t i = 0; i < perm.size(); ++i) {
            rows[i] = std::move(out_.rows[perm[i]]);
            if (!recNos.empty())
                recNos[i] = out_.recNos[perm[i]];
        }
        out_.rows = std::move(rows);
        out_.recNos = std::move(recNos);
    }

    void finish(bool recordsOnly)
    {
        for (size_t i = 0; i < visible_; ++i)
            out_.columns.push_back(items_[i].info);
        // With recordsOnly the rows remain as empty vectors, so their count still matches recNos;
        // otherwise the cut drops the hidden sort cells.
        for (auto& r : out_.rows)
            recordsOnly ? r.clear() : r.resize(visible_);
        if (grouped_)
            out_.recNos.clear();
    }
};

} // namespace

bool isLive(const Select& s)
{
    // WHERE and ORDER BY do not matter here, as they only choose and arrange records; DISTINCT,
    // grouping or a computed column breaks the tie between a row and its record.
    return !s.distinct && s.groupBy.empty()
        && std::all_of(s.items.begin(), s.items.end(), [](const SelectItem& i) { return !i.expr || i.expr->op == Op::Column; });
}

ResultSet run(Select& s, Source& source, const Params& params, const QString& text, bool recordsOnly)
{
    return Runner(s, source, params, text).run(recordsOnly);
}

} // namespace sql

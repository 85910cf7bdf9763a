// A large source scanned in ranges on several threads gives the same rows, in the same order, as one pass.
#include "platform/sql/engine.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using sql::Cell;
using sql::Type;

// 120,000 generated rows: a text key with 97 values, a number that is blank now and then, a date.
class MemorySource : public sql::Source {
public:
    explicit MemorySource(bool concurrent) : concurrent_(concurrent)
    {
        // Everything is computed from i, so two sources hold the same rows. For i = 1 the key is
        // K62, since 7919 % 97 is 62, and the amount is 31 / 4 = 7.75. Amounts are whole quarters,
        // which a double holds exactly, so their sum does not depend on the order in which ranges
        // are added up.
        for (int i = 0; i < 120000; ++i) {
            Cell key{Type::Text, false, 0, "K" + std::to_string((i * 7919) % 97)};
            Cell amount = i % 13 == 0 ? Cell{} : Cell{Type::Number, false, double((i * 31) % 1000) / 4, {}};
            Cell day{Type::Date, false, double(2460000 + (i * 17) % 365), {}};
            rows_.push_back({key, amount, day});
        }
    }
    const sql::Columns& columns() const override { return columns_; }
    qint64 recordCount() const override { return qint64(rows_.size()); }
    bool concurrent() const override { return concurrent_; }
    // Both ends belong to the range and records count from 1, hence the i - 1. Nothing changes
    // rows_ after the constructor, so several ranges can be read at once.
    void scan(qint64 first, qint64 last, const std::function<void(const sql::Row&, qint64)>& visit) const override
    {
        for (qint64 i = first; i <= last; ++i)
            visit(RowOf(rows_[size_t(i - 1)]), i);
    }

private:
    // Holds a reference and copies no cells, so it must not outlive the source's rows.
    struct RowOf : sql::Row {
        explicit RowOf(const std::vector<Cell>& c) : cells(c) {}
        sql::Value value(int column) const override { return cells[size_t(column)].view(); }
        const std::vector<Cell>& cells;
    };
    // The order must match the cells pushed in the constructor, because value() uses the column
    // number as an index.
    sql::Columns columns_ = {{"K", Type::Text, 3, 0}, {"V", Type::Number, 10, 2}, {"D", Type::Date, 8, 0}};
    std::vector<std::vector<Cell>> rows_;
    bool concurrent_;
};

std::vector<std::string> flatten(const sql::ResultSet& rs)
{
    std::vector<std::string> out;
    for (size_t r = 0; r < rs.rows.size(); ++r) {
        // Record numbers, when the result has them, go in front of the line, so a right row with a
        // wrong number fails as well.
        std::string line = rs.recNos.empty() ? std::string() : std::to_string(rs.recNos[r]);
        for (const Cell& c : rs.rows[r])
            line += '|' + (c.type == Type::Text ? c.text : c.type == Type::Null ? "NULL" : std::to_string(c.number));
        out.push_back(line);
    }
    return out;
}

TEST(Engine, RangesOnThreadsGiveTheRowsOfOnePass)
{
    // Together these cover grouped and overall totals, plain rows in source order, distinct
    // values, and sorting by a column's position.
    const char* queries[] = {
        "select k, count(*), count(v), sum(v), min(v), max(v), avg(v), min(d), max(d) from t group by k",
        "select count(*), sum(v), max(d) from t where v > 100",
        "select k, v from t where v between 10 and 11",
        "select distinct k from t where v is null",
        "select k, sum(v) from t group by k order by 2 desc, k",
    };
    for (const char* q : queries) {
        const QString text = QString::fromUtf8(q);
        MemorySource one(false), many(true);
        // Each run gets its own parsed statement, so neither depends on what the other may leave
        // in it.
        sql::Select a = sql::parseSelect(text), b = sql::parseSelect(text);
        const auto expected = flatten(sql::run(a, one, {}, text));
        // Two empty results would also be equal, so the single pass must have found something.
        EXPECT_FALSE(expected.empty()) << q;
        EXPECT_EQ(flatten(sql::run(b, many, {}, text)), expected) << q;
    }
}

} // namespace

// The roll-up of a generated quarter table of about 20,000 rows over eight levels (ZELTO_BENCH_ROWS scales the
// leaves under each first-level total), every total stale before each run, against what it cannot do without:
// reading the table's bytes and writing its total rows (locked and written together, as the roll-up writes them).
#include "budget/article_tree.h"
#include "budget/rollup.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const char* const kColumns[] = {"SO", "S1T", "S2TR", "SM1T", "SM2T", "SM3T", "zpd", "zot"};

struct Budget {
    QTemporaryDir tmp;
    QString db = tmp.path();
    QString table = QStringLiteral("b20263");
    QString pristine = QStringLiteral("pristine");
    std::vector<qint64> totals;   // record numbers of the total rows
    qint64 rows = 0;
    qint64 bytes = 0;
};

int leavesPerFirstLevel()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? std::max(1, n / 2800) : 7;
}

// Three totals under every total down to the first level, one leaf straight under each total above it, the
// first-level totals with their leaves, and rows outside the calculation up to the size; totals hold stale sums.
void grow(dbf::Table& t, Budget& b, const QString& prefix, int level)
{
    const auto add = [&](int type, const QString& code, double amount) {
        t.append();
        t.field("t").set(type);
        t.field("TPB").set(code.leftJustified(budget::kArticleCodeLength, u'0'));
        t.field("NMB").set(QStringLiteral("Статья ") + code);
        t.field("DEP").set(QStringLiteral("1"));
        for (const char* c : kColumns)
            t.field(c).set(amount);
        t.post();
        ++b.rows;
        if (type != 0)
            b.totals.push_back(t.recNo());
    };
    add(level, prefix, 999.0);
    if (level == 1) {
        for (int leaf = 1; leaf <= leavesPerFirstLevel(); ++leaf)
            add(0, prefix + QStringLiteral("%1").arg(leaf, 2, 10, QLatin1Char('0')), 10.5 * leaf);
        return;
    }
    add(0, prefix + QStringLiteral("99"), 7.25);
    for (int child = 1; child <= 3; ++child)
        grow(t, b, prefix + QStringLiteral("%1").arg(child, 2, 10, QLatin1Char('0')), level - 1);
}

const Budget& budgetTable()
{
    // Owned by a static, not leaked: its temporary folder is removed when the program ends.
    static const std::unique_ptr<Budget> b = [] {
        auto b = std::make_unique<Budget>();
        tables::createTable(b->db, b->table, tables::budgetRow);
        dbf::Table t = dbf::Table::open(b->db, b->table);
        grow(t, *b, QStringLiteral("1"), budget::kSectionTotal);
        while (b->rows < 20000) {
            t.append();
            t.field("t").set(9);
            t.field("TPB").set(QStringLiteral("2%1").arg(b->rows, 16, 10, QLatin1Char('0')));
            t.post();
            ++b->rows;
        }
        b->bytes = QFile(t.path()).size();
        dbf::Table::copy(b->db, b->table, b->db, b->pristine);
        return b;
    }();
    return *b;
}

// Every iteration starts from the table with stale totals.
void restore(const Budget& b)
{
    dbf::Table::remove(b.db, b.table);
    dbf::Table::copy(b.db, b.pristine, b.db, b.table);
}

void BM_Rollup(benchmark::State& state)
{
    const Budget& b = budgetTable();
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(b);
        state.ResumeTiming();
        written = budget::rollUp(b.db, b.table, false, {}).written;
    }
    state.counters["rows"] = double(b.rows);
    state.counters["totals_written"] = written;
}

// The file's bytes read into memory.
void BM_ReadTableBytes(benchmark::State& state)
{
    const Budget& b = budgetTable();
    for (auto _ : state) {
        QFile f(b.db + QStringLiteral("/b20263.dbf"));
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
    }
    state.SetBytesProcessed(state.iterations() * b.bytes);
}

// The total rows locked, given their 29 summed columns and written, all together.
void BM_WriteTotalRows(benchmark::State& state)
{
    const Budget& b = budgetTable();
    const QStringList columns = budget::rollupColumns(false);
    dbf::Table t = dbf::Table::open(b.db, b.table);
    std::vector<int> fields;
    for (const QString& c : columns)
        fields.push_back(t.fieldIndex(c));
    double v = 0;
    for (auto _ : state) {
        v += 1;
        dbf::rewriteRecords(t, b.totals, [&](qint64) {
            for (int f : fields)
                t.field(f).set(v);
        });
    }
    state.counters["totals"] = double(b.totals.size());
}

} // namespace

BENCHMARK(BM_Rollup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTableBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTotalRows)->Unit(benchmark::kMillisecond);

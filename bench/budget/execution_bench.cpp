// The calculation of "Бюджет" for "1+2+3" on a quarter table of 3,000 rows, 5,000 requests in docz and doc and
// eight monthly archives of 25,000, 50,000 and 100,000 documents (ZELTO_BENCH_ROWS for one size), classic and
// central, end to end from the files to bartmp. Each round runs `cat` of every file it reads, then the
// calculation, and reports both and their ratio. Also the per-article query loop (four queries over tmpdoc per
// row, the dofinancing queried from the archives), timed on a sample of rows and scaled. The files of a size are
// made in a temporary folder (or ZELTO_BENCH_DIR, kept and reused) and removed after it.
#include "../dbf/paydoc_layout.h"
#include "against_cat.h"
#include "budget/execution.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Quarter {
    QTemporaryDir tmp;
    int size = 0; // documents per archive
    QString db, local;
    QString table = QStringLiteral("b20243");
    QStringList archives;   // doc2404 .. doc2409 and two more months read by the list
    QStringList files;      // every file the calculation reads
    qint64 rows = 0;
};

// The generator's articles are NBAL codes of the form the quarter table takes; the table gets 3,000 rows of
// them with business units, the plan and the classification filled.
void writeQuarter(const Quarter& q)
{
    QHash<QString, int> seen;
    for (const QString& archive : {QStringLiteral("doc2407"), QStringLiteral("doc2408")}) {
        const dbf::Scan scan(q.db, archive);
        const int nbal = scan.fieldIndex(u"NBAL");
        scan.forEach([&](const dbf::RecordView& r) {
            if (seen.size() < 2900)
                seen.insert(r.string(nbal).trimmed(), 0);
        });
    }
    tables::createTable(q.db, q.table, tables::budgetRow);
    dbf::Table t = dbf::Table::open(q.db, q.table);
    QStringList codes = seen.keys();
    std::sort(codes.begin(), codes.end());
    int n = 0;
    for (const QString& code : codes) {
        t.append();
        t.field("t").set(0);
        t.field("KV").set(QStringLiteral("3"));
        t.field("TPB").set(code.left(17));
        t.field("DEP").set(QString::number(n % 5));
        t.field("SO").set(10.0 + n);
        t.field("SM1T").set(5.0);
        t.post();
        ++n;
    }
    for (; n < 3000; ++n) {
        t.append();
        t.field("t").set(1 + n % 8);
        t.field("KV").set(QStringLiteral("3"));
        t.field("TPB").set(QStringLiteral("9%1").arg(n, 16, 10, QLatin1Char('0')));
        t.post();
    }
}

// The files of one size, made when a benchmark first asks for that size; those of the size before are removed.
const Quarter& quarter(int size)
{
    static std::unique_ptr<Quarter> made;
    if (made && made->size == size)
        return *made;
    made.reset();
    made = std::make_unique<Quarter>();
    Quarter& q = *made;
    q.size = size;
    const QString kept = qEnvironmentVariable("ZELTO_BENCH_DIR");
    const QString root = kept.isEmpty() ? q.tmp.path() : kept + QStringLiteral("/execution%1").arg(size);
    q.db = root + QStringLiteral("/db");
    q.local = root + QStringLiteral("/local");
    QDir().mkpath(q.db);
    QDir().mkpath(q.local);
    const auto make = [&](const QString& name, const QDate& month, int rows, unsigned seed) {
        if (!dbf::Table::exists(q.db, name))
            benchdbf::generateArchive(q.db, name, rows, seed, month);
        q.files << dbf::Table::resolve(q.db, name);
    };
    // The list of a third quarter runs from three months before its start to a month after its end.
    for (int m = 4; m <= 11; ++m) {
        const QString name = QStringLiteral("doc24%1").arg(m, 2, 10, QLatin1Char('0'));
        make(name, QDate(2024, m, 1), size, 2024 + unsigned(m));
        q.archives << name;
    }
    make(QStringLiteral("docz"), QDate(2024, 8, 1), 2500, 1);
    make(QStringLiteral("doc"), QDate(2024, 8, 1), 2500, 2);
    if (!dbf::Table::exists(q.db, q.table))
        writeQuarter(q);
    q.files << dbf::Table::resolve(q.db, q.table);
    q.rows = dbf::Table::open(q.db, q.table).recordCount();
    return q;
}

budget::SelectionPeriod period()
{
    return {QDate(2024, 7, 1), QDate(2024, 9, 30)};
}

// What "Бюджет" does from the files on: the quarter's rows, tmpdoc, the rows of bartmp, bartmp in place.
void calculate(const Quarter& q, bool central)
{
    std::vector<budget::BudgetValues> rows;
    {
        const dbf::Scan scan(q.db, q.table);
        const dbf::Layout& l = scan.layout();
        scan.forEach([&](const dbf::RecordView& r) {
            budget::BudgetValues v;
            for (int f = 0; f < l.fieldCount(); ++f)
                if (!r.isBlank(f))
                    v[l.field(f).name] = l.field(f).type == 'C' ? QVariant(r.string(f)) : QVariant(*r.number(f));
            rows.push_back(std::move(v));
        });
    }
    budget::ExecutionSource source{q.db, q.local, false, true, period(), q.archives};
    const budget::ExecutionDocuments docs = budget::loadExecutionDocuments(source);
    budget::ExecutionRules rules;
    rules.central = central;
    rules.type = 5;
    rules.period = period();
    rules.quarter = 3;
    rules.quarters[2] = true;
    std::vector<budget::BudgetValues> out;
    out.reserve(rows.size());
    for (const budget::BudgetValues& row : rows)
        out.push_back(budget::executionRow(row, rules, docs, {}));
    budget::writeExecutionTable(q.db, out);
}

// "Бюджет", classic (second argument 0) or central (1).
void BM_Budget(benchmark::State& state)
{
    const Quarter& q = quarter(int(state.range(0)));
    const bool central = state.range(1) == 1;
    bench::againstCat(state, q.files, [&] { return bench::timed([&] { calculate(q, central); }); });
    state.counters["rows"] = double(q.rows);
    state.counters["documents"] = double(dbf::Table::open(q.local, "tmpdoc").recordCount());
}

// The per-article loop on the tmpdoc the calculation left: for each leaf the prepared, offsets prepared, paid and
// offsets executed sums as one query each, and the dofinancing of earlier months queried from two archives.
// Timed on the first `sample` leaves and scaled to the table's rows.
void BM_QueryPerArticle(benchmark::State& state)
{
    const Quarter& q = quarter(bench::sizes({100000}).back());
    QElapsedTimer clock;
    clock.start();
    calculate(q, false);
    const double calculation = double(clock.nsecsElapsed()) / 1e9;
    constexpr int sample = 40;
    double queries = 0;
    for (auto _ : state) {
        clock.restart();
        sql::Query rows(q.db, QStringLiteral("select tpb, dep from %1 where t=0 order by tpb").arg(q.table));
        int n = 0;
        for (rows.first(); !rows.eof() && n < sample; rows.next(), ++n) {
            sql::Params p;
            p.set("a", rows.field("tpb").asString())
                .set("u", rows.field("dep").asString())
                .set("f", period().start)
                .set("t", period().end);
            for (const char* where : {"(D1>=:f)and(D1<=:t)and(zz<>1)", "(D1>=:f)and(D1<=:t)and(zz=1)",
                                      "(D5>=:f)and(D5<=:t)and(zz<>1)", "(D5>=:f)and(D5<=:t)and(zz=1)"}) {
                sql::Query s(q.local,
                             QStringLiteral("select sum(so1),sum(so2),sum(so3),sum(sp1r),sum(sp2r),sum(sp3r) from "
                                            "tmpdoc where (nbal=:a)and(vayn=:u)and") +
                                 QLatin1String(where),
                             p);
                benchmark::DoNotOptimize(s.field(0).asDouble());
            }
            for (const char* archive : {"doc2407", "doc2408"}) {
                sql::Query s(q.db,
                             QStringLiteral("select sum(sum) from %1 where (tbud=0)and(nbal=:a)and(vayn=:u)")
                                 .arg(QLatin1String(archive)),
                             p);
                benchmark::DoNotOptimize(s.field(0).asDouble());
            }
        }
        queries = double(clock.nsecsElapsed()) / 1e9 * double(q.rows) / sample;
        state.SetIterationTime(queries);
    }
    state.counters["queries_per_classic"] = queries / calculation;
}

void sizesAndModes(benchmark::internal::Benchmark* b)
{
    for (int rows : bench::sizes({25000, 50000, 100000}))
        for (int central : {0, 1})
            b->Args({rows, central});
}

} // namespace

BENCHMARK(BM_Budget)
    ->Apply(sizesAndModes)
    ->ArgNames({"rows", "central"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
// At the last size, whose files are still there.
BENCHMARK(BM_QueryPerArticle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// What a transaction costs: N records of the 90-field layout moved from one table into another in one
// transaction (each source record locked and journaled, the copies appended in one run, the sources marked
// deleted; one journal sync and one sync per table), against appending the same N records and syncing the table
// once — the cheapest write with the same guarantee after a power cut. Real syncs, on the disk of TMPDIR.
#include "paydoc_layout.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// N records of the layout, as raw bytes, made through the cursor of `t` and not written.
QByteArray records(dbf::Table& t, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        t.append();
        t.field("N").set(QString::number(i));
        t.field("NMPOL").set(QStringLiteral("ООО \"Ромашка\""));
        t.field("SUMZ").set(1000.5 + i);
        t.field("D3").set(QDate(2024, 3, 1 + i % 28));
        const std::string_view bytes = t.current().bytes();
        out.append(bytes.data(), qsizetype(bytes.size()));
        t.cancel();
    }
    return out;
}

void BM_AppendAndSync(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir tmp;
    for (auto _ : state) {
        state.PauseTiming();
        dbf::Table::create(tmp.path(), "target", benchdbf::paydocFields());
        dbf::Table t = dbf::Table::open(tmp.path(), "target");
        const QByteArray rows = records(t, n);
        state.ResumeTiming();
        dbf::appendRecords(t, rows);
        t.sync();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendAndSync)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MoveInOneTransaction(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir tmp;
    std::vector<qint64> recs;
    for (qint64 r = 1; r <= n; ++r)
        recs.push_back(r);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* name : {"source", "target"})
            dbf::Table::create(tmp.path(), name, benchdbf::paydocFields());
        dbf::Table source = dbf::Table::open(tmp.path(), "source");
        dbf::Table target = dbf::Table::open(tmp.path(), "target");
        dbf::appendRecords(source, records(source, n));
        const QByteArray rows = records(target, n);
        state.ResumeTiming();
        dbf::Transaction tx;
        tx.lock(source, recs);
        dbf::appendRecords(target, rows);
        for (const qint64 r : recs) {
            source.go(r);
            source.remove();
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MoveInOneTransaction)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

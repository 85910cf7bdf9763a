// The grouped scan as a whole program: `dbfquery` summing SUMZ by NBAL over a payment archive of 100,000,
// 200,000 and 400,000 documents (ZELTO_BENCH_ROWS for one size), against `cat` of the same file, each round one
// of each, wall and CPU time of both children (the program's start, mapping and ending included). The archive
// of a size is made in a temporary folder (or ZELTO_BENCH_DIR, kept and reused) and removed after it.
#include "../dbf/paydoc_layout.h"
#include "against_cat.h"
#include "platform/dbf/table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_GroupedScanProgram(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir tmp;
    const QString kept = qEnvironmentVariable("ZELTO_BENCH_DIR");
    const QString folder = kept.isEmpty() ? tmp.path() : kept;
    const QString table = QStringLiteral("arx%1").arg(rows);
    if (!dbf::Table::exists(folder, table))
        benchdbf::generateArchive(folder, table, rows);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/dbfquery");
    const QString query =
        QStringLiteral("select nbal, sum(sumz), count(*) from %1 where kvit='1' group by nbal").arg(table);
    bench::againstCat(state, {dbf::Table::resolve(folder, table)}, [&] {
        return bench::runProgram(program, {folder, query});
    });
}

} // namespace

BENCHMARK(BM_GroupedScanProgram)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int rows : bench::sizes({100000, 200000, 400000}))
            b->Arg(rows);
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

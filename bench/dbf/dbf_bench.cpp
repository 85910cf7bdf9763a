// Speed of the table engine on a monthly archive of payment documents (200,000 rows unless
// ZELTO_BENCH_ROWS says otherwise): grouped scan, predicate scan, cursor walk, append, open + keyed find, pack.
#include "paydoc_layout.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string_view>
#include <unordered_map>

namespace {

int archiveRows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 200000;
}

// The archive is generated once per run into a temporary folder (or ZELTO_BENCH_DIR when set, reused).
const QString& archiveFolder()
{
    static QTemporaryDir tmp;
    static const QString folder = [] {
        QString dir = qEnvironmentVariable("ZELTO_BENCH_DIR");
        if (dir.isEmpty())
            dir = tmp.path();
        if (!dbf::Table::exists(dir, "doc2403"))
            benchdbf::generateArchive(dir, "doc2403", archiveRows());
        return dir;
    }();
    return folder;
}

void setCounters(benchmark::State& state, qint64 rows, qint64 bytes)
{
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Sum of SUMZ per budget article NBAL over every live record.
void BM_GroupedScan(benchmark::State& state)
{
    const QString dir = archiveFolder();
    qint64 rows = 0, bytes = 0;
    for (auto _ : state) {
        dbf::Scan scan(dir, "doc2403");
        const int key = scan.layout().indexOf(u"NBAL"), sum = scan.layout().indexOf(u"SUMZ");
        std::unordered_map<std::string_view, double> totals;
        rows = 0;
        scan.forEach([&](const dbf::RecordView& r) {
            totals[r.trimmed(key)] += r.number(sum).value_or(0);
            ++rows;
        });
        bytes = QFileInfo(scan.path()).size();
        benchmark::DoNotOptimize(totals.size());
    }
    setCounters(state, rows, bytes);
}
BENCHMARK(BM_GroupedScan)->Unit(benchmark::kMillisecond);

// Count of records whose payee name starts with a given text (compared in the table's code page).
void BM_PredicateScan(benchmark::State& state)
{
    const QString dir = archiveFolder();
    const QByteArray prefix = text::encode(QStringLiteral("ООО"));
    const std::string_view want(prefix.constData(), size_t(prefix.size()));
    qint64 rows = 0, bytes = 0;
    for (auto _ : state) {
        dbf::Scan scan(dir, "doc2403");
        const int payee = scan.layout().indexOf(u"NMPOL");
        qint64 hits = 0;
        rows = 0;
        scan.forEach([&](const dbf::RecordView& r) {
            hits += r.raw(payee).starts_with(want);
            ++rows;
        });
        bytes = QFileInfo(scan.path()).size();
        benchmark::DoNotOptimize(hits);
    }
    setCounters(state, rows, bytes);
}
BENCHMARK(BM_PredicateScan)->Unit(benchmark::kMillisecond);

// The cursor walk the windows use: first/next reading one float field.
void BM_CursorWalk(benchmark::State& state)
{
    const QString dir = archiveFolder();
    qint64 rows = 0;
    for (auto _ : state) {
        dbf::Table t = dbf::Table::open(dir, "doc2403");
        dbf::Field f = t.field("SUMZ");
        double total = 0;
        rows = 0;
        for (t.first(); !t.eof(); t.next(), ++rows)
            total += f.asDouble();
        benchmark::DoNotOptimize(total);
    }
    setCounters(state, rows, 0);
}
BENCHMARK(BM_CursorWalk)->Unit(benchmark::kMillisecond);

// Appending N records of the 90-field layout through the cursor, each under the header lock.
void BM_Append(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir tmp;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dbf::Table::remove(tmp.path(), "app");
        dbf::Table::create(tmp.path(), "app", benchdbf::paydocFields());
        state.ResumeTiming();
        dbf::Table t = dbf::Table::open(tmp.path(), "app");
        for (int i = 0; i < n; ++i) {
            t.append();
            t.field("N").set(QString::number(i));
            t.field("NMPOL").set(QStringLiteral("ООО \"Ромашка\""));
            t.field("SUMZ").set(1000.5 + i);
            t.field("D3").set(QDate(2024, 3, 1 + i % 28));
            t.post();
        }
        bytes = QFileInfo(t.path()).size();
    }
    setCounters(state, n, bytes);
}
BENCHMARK(BM_Append)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the archive, ordering it by request number in memory and finding one request.
void BM_OpenKeyedFind(benchmark::State& state)
{
    const QString dir = archiveFolder();
    for (auto _ : state) {
        dbf::Table t = dbf::Table::open(dir, "doc2403");
        t.setOrder({{"N"}, false});
        benchmark::DoNotOptimize(t.findKey({QStringLiteral("12345/24")}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenKeyedFind)->Unit(benchmark::kMillisecond);

// A keyed find on an open, ordered table.
void BM_KeyedFind(benchmark::State& state)
{
    dbf::Table t = dbf::Table::open(archiveFolder(), "doc2403");
    t.setOrder({{"N"}, false});
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.findKey({QStringLiteral("%1/24").arg(++i % 1000 + 1)}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyedFind);

// Pack of a copy of the archive (its deleted records dropped), files synced and renamed into place.
void BM_Pack(benchmark::State& state)
{
    QTemporaryDir tmp;
    qint64 rows = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dbf::Table::copy(archiveFolder(), "doc2403", tmp.path(), "packed");
        state.ResumeTiming();
        dbf::Table t = dbf::Table::open(tmp.path(), "packed", dbf::OpenMode::Exclusive);
        rows = t.physicalCount();
        bytes = QFileInfo(t.path()).size();
        t.pack();
    }
    setCounters(state, rows, bytes);
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

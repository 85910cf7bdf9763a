// The duplicate search of a prepared request over docz, doc, the three monthly archives of the request's months
// and docdel (20,000 documents a month: docz, doc and each archive a month's worth, docdel three years' worth;
// ZELTO_BENCH_ROWS changes the month, ZELTO_BENCH_DOCDEL_MONTHS the years), against reading the same files'
// bytes with dbf::Scan.
#include "../dbf/paydoc_layout.h"
#include "platform/dbf/scan.h"
#include "requests/request_preparation.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

int monthRows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 20000;
}

int deletedMonths()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_DOCDEL_MONTHS");
    return n > 0 ? n : 36;
}

const QDate kRequestDate(2024, 3, 10);

struct Setup {
    QTemporaryDir dir;
    QString db = dir.filePath("db");
    QStringList tables = {"docz", "doc", "doc2401", "doc2402", "doc2403", "docdel"};

    Setup()
    {
        QDir().mkpath(db);
        unsigned seed = 1;
        for (const QString& t : tables) {
            const int rows = t == u"docdel" ? monthRows() * deletedMonths() : monthRows();
            // Seeds 3, 4 and 5 date the archives doc2401, doc2402 and doc2403 in their own months.
            benchdbf::generateArchive(db, t, rows, seed, QDate(2024, 1 + int(seed % 3), 1));
            ++seed;
        }
    }
};

std::unique_ptr<Setup> shared;

Setup& setup()
{
    if (!shared)
        shared = std::make_unique<Setup>();
    return *shared;
}

void BM_ScanFilesBytes(benchmark::State& state)
{
    Setup& s = setup();
    qint64 bytes = 0;
    for (auto _ : state) {
        quint64 sum = 0;
        bytes = 0;
        for (const QString& t : s.tables) {
            dbf::Scan scan(s.db, t);
            scan.forEach([&](const dbf::RecordView& r) {
                for (char c : r.bytes())
                    sum += static_cast<unsigned char>(c);
                bytes += r.bytes().size();
            });
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The number of a request being prepared (found nowhere) and its amount, with and without the amount search
// of an investment request.
void BM_DuplicateSearch(benchmark::State& state)
{
    Setup& s = setup();
    const bool sums = state.range(0) != 0;
    QStringList warnings;
    for (auto _ : state)
        warnings = requests::duplicateWarnings(s.db, QStringLiteral("900001/24"), 123456.78, kRequestDate, sums);
    state.counters["warnings"] = double(warnings.size());
}

} // namespace

BENCHMARK(BM_ScanFilesBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Adding one order to a 1C exchange file that already holds 10,000 documents (read, merged, written under a
// scratch name and renamed under the lock) against copying the same file's bytes into a new file, in one run.
#include "orders/bank_client_files.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <limits>

namespace {

// The number sets NP, the date, the sum and the purpose text; the rest is constant. Order 10001 is
// dated 6 March (10001 % 28 = 5) with a sum of 11,001.
orders::OrderValues order(int number)
{
    return {{"NP", QString::number(number)},
            {"D4", QDate(2024, 3, 1).addDays(number % 28)},
            {"SUM", 1000.0 + number},
            {"VPL", "ЭЛЕКТРОННО"},
            {"OPL", "5"},
            {"NMPL", "АО \"Сети\""},
            {"INNPL", "7702070139"},
            {"KPPP", "770201001"},
            {"ACCPL", "40702810000000000001"},
            {"BICBPL", "044525225"},
            {"KABPL", "30101810400000000225"},
            {"BNKPL", "ПАО БАНК Г.МОСКВА"},
            {"NMPOL", "ООО \"Поставщик\""},
            {"INNPOL", "7707083893"},
            {"KPPL", "770701001"},
            {"ACCPOL", "40702810638050013199"},
            {"BICBPOL", "044525101"},
            {"KABP", "30101810100000000101"},
            {"BNKPOL", "АО БАНК СЕВЕРНЫЙ Г. МОСКВА"},
            {"GROUND", "Оплата по счету " + QString::number(number) + " за услуги. Без НДС"},
            {"SUMPR", "Одна тысяча рублей 00 копеек"},
            {"R20", "0"}};
}

// The pristine file lies outside the bank folder, so adding an order there can't alter it.
struct ExchangeFile {
    QTemporaryDir dir;
    QString folder = dir.filePath("bank"), base = dir.filePath("klbank.base");
    qint64 bytes = 0;

    ExchangeFile()
    {
        QDir().mkpath(folder);
        const orders::BankClientOptions opt;
        QString text = orders::exchangeHeader(order(1), opt);
        for (int n = 1; n <= 10000; ++n)
            text += orders::exchangeSection(order(n), "3", opt);
        text += QStringLiteral("КонецФайла\r\n");
        QFile f(base);
        f.open(QIODevice::WriteOnly);
        // The size after encoding, which is what the throughput figures need.
        bytes = f.write(text::encode(text));
    }
    // The file as it was before an order was added.
    void restore() const
    {
        // QFile::copy refuses to overwrite, so the changed file has to go first.
        QFile::remove(folder + "/klbank.txt");
        QFile::copy(base, folder + "/klbank.txt");
    }
};

const ExchangeFile& exchange()
{
    static const ExchangeFile file;
    return file;
}

// Starting at the largest double lets the first measurement win. Both are filled by timed() and
// read by BM_Ratio.
double bestCopy = std::numeric_limits<double>::max();
double bestAdd = std::numeric_limits<double>::max();

template <class Work> void timed(benchmark::State& state, double& best, Work&& work)
{
    for (auto _ : state) {
        // Restored before the clock starts, so neither this copy nor the first call's building of
        // the file is counted.
        exchange().restore();
        QElapsedTimer clock;
        clock.start();
        work();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        // Warm-up runs pass through here too, so the best time may come from one of them.
        best = std::min(best, seconds);
    }
    state.SetBytesProcessed(state.iterations() * exchange().bytes);
}

void BM_CopyTheFile(benchmark::State& state)
{
    timed(state, bestCopy, [] {
        const QString copy = exchange().folder + "/copy.bin";
        // Needed for the same no-overwrite reason, and counted in the measured time.
        QFile::remove(copy);
        QFile::copy(exchange().folder + "/klbank.txt", copy);
    });
}

void BM_AddOrder(benchmark::State& state)
{
    const orders::BankClientOptions opt;
    // Number 10001 isn't among the 10,000 already in the file.
    timed(state, bestAdd, [&] { orders::writeBankClientFile(order(10001), "3", exchange().folder, opt); });
    state.counters["sections"] = 10000;
}

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bestAdd);
    // Best against best: 30 ms to add and 10 ms to copy would give 3.
    state.counters["add_per_copy"] = bestAdd / bestCopy;
}

} // namespace

BENCHMARK(BM_CopyTheFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3);
BENCHMARK(BM_AddOrder)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3);
// Registered last because it reads the times the two benchmarks above leave behind; one iteration
// is enough.
BENCHMARK(BM_Ratio)->Iterations(1);

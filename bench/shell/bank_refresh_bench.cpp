// The bank directory's refresh over a generated full-size directory (50,000 banks, ZELTO_BENCH_ROWS to change)
// and a bank list that renames one bank in fifty, drops one in a hundred and brings one in a hundred new,
// against reading both files with dbf::Scan: every record's bytes, and the fields the refresh decodes.
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "shell/bank_directory.h"
#include "tables/create.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

int rows()
{
    // An unset or non-numeric variable reads as 0, so it falls back to 50,000 just as a negative
    // value does.
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 50000;
}

// Seven zero-padded digits after "04" give a nine-character code, distinct while i has at most
// seven digits: 42 becomes "040000042".
QString bic(int i) { return QStringLiteral("04%1").arg(i, 7, 10, QLatin1Char('0')); }

// The paths are built from dir, and members are initialized in declaration order, so dir has to
// stay first. The temporary folder goes away with the object.
struct Setup {
    QTemporaryDir dir;
    QString db = dir.filePath("db");
    QString list = db + "/bank";

    Setup()
    {
        QDir().mkpath(list);
        tables::createTable(db, "BNKSEEK", tables::bankDirectory);
        tables::createTable(db, "TNP", tables::placeKinds);
        tables::createTable(list, "BANKRU", tables::bankList);
        dbf::Table directory = dbf::Table::open(db, "BNKSEEK");
        dbf::Table banks = dbf::Table::open(list, "BANKRU");
        const int n = rows();
        // With n = 50,000 the loop runs to i = 50,499: the first 50,000 go into the directory, and
        // the 500 beyond them can only be new banks of the list. Below n = 100 there are no such
        // extra banks.
        for (int i = 0; i < n + n / 100; ++i) {
            const QString name = QStringLiteral("ПАО \"КОММЕРЧЕСКИЙ БАНК РАЗВИТИЯ РЕГИОНА №%1\"").arg(i);
            const QString place = QStringLiteral("ГОРОД %1").arg(i % 850);
            const QString corr = QStringLiteral("30101810%1").arg(i, 12, 10, QLatin1Char('0'));
            if (i < n) {
                directory.append();
                directory.field("NEWNUM").set(bic(i));
                directory.field("NAMEP").set(name);
                directory.field("NNP").set(place);
                directory.field("TNP").set("1");
                directory.field("KSNP").set(corr);
                directory.field("ADR").set(QStringLiteral("ул. Центральная, %1").arg(i % 200));
                directory.field("VKEYDEL").set("240101");
                directory.post();
            }
            // Of the 50,000 directory banks this drops 500. It also skips 5 of the 500 extra ones,
            // which leaves 495 new.
            if (i % 100 == 7)
                continue;   // left the list
            banks.append();
            banks.field("BIC").set(bic(i));
            // The renamed banks have remainder 3 or 53 of a hundred and so never meet the dropped
            // 7: 1,000 of 50,000 directory banks differ in name.
            banks.field("NAME").set(i % 50 == 3 ? name + QStringLiteral(" (АО)") : name);
            banks.field("PLACE").set(place);
            banks.field("PLACETYPE").set(1);
            banks.field("CORRACCOUN").set(corr);
            banks.field("PHONE").set(QStringLiteral("(800) 555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            banks.field("ADDRESS").set(QStringLiteral("ул. Центральная, %1").arg(i % 200));
            banks.post();
        }
        QFile::copy(db + "/BNKSEEK.dbf", db + "/original.dbf");
    }

    void restoreDirectory()
    {
        // QFile::copy does not overwrite an existing file, so the changed one has to be removed
        // first.
        QFile::remove(db + "/BNKSEEK.dbf");
        QFile::copy(db + "/original.dbf", db + "/BNKSEEK.dbf");
    }
};

std::unique_ptr<Setup> shared;

Setup& setup()
{
    // The tables are filled on the first call and then shared by the three benchmarks. Each calls
    // setup() before its loop, so the filling is not timed.
    if (!shared)
        shared = std::make_unique<Setup>();
    return *shared;
}

void BM_ScanBothFilesBytes(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        quint64 sum = 0;
        for (const QString& path : {s.db + "/BNKSEEK.dbf", s.list + "/BANKRU.dbf"}) {
            dbf::Scan scan(path);
            scan.forEach([&](const dbf::RecordView& r) {
                for (char c : r.bytes())
                    sum += static_cast<unsigned char>(c);
            });
        }
        // Handing the sum over keeps the compiler from dropping the byte loop as dead work.
        benchmark::DoNotOptimize(sum);
    }
}

// The fields the refresh reads, decoded as it decodes them.
void BM_ScanBothFilesFields(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        qsizetype length = 0;
        const auto decode = [&](const QString& path, QStringList names) {
            dbf::Scan scan(path);
            // Field positions are looked up once per file, so the loop over the records pays for
            // decoding and not for name searches.
            QList<int> fields;
            for (const QString& name : names)
                fields << scan.layout().indexOf(name);
            scan.forEach([&](const dbf::RecordView& r) {
                for (int f : fields)
                    length += r.string(f).size();
            });
        };
        decode(s.db + "/BNKSEEK.dbf", {"NEWNUM", "NAMEP", "NNP", "KSNP", "VKEYDEL"});
        decode(s.list + "/BANKRU.dbf", {"BIC", "NAME", "PLACE", "PLACETYPE", "CORRACCOUN", "PHONE", "ADDRESS"});
        benchmark::DoNotOptimize(length);
    }
}

void BM_Refresh(benchmark::State& state)
{
    Setup& s = setup();
    shell::BankRefreshCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        // Every round has to start from the same directory, or a later one would find the changes
        // of the one before already made.
        s.restoreDirectory();
        state.ResumeTiming();
        // A fixed date keeps the rounds alike on whatever day they run.
        counts = shell::refreshBankDirectory(s.db, [] { return QDate(2024, 3, 14); });
    }
    state.counters["updated"] = counts.updated;
    state.counters["added"] = counts.added;
    state.counters["deleted"] = counts.deleted;
}

} // namespace

BENCHMARK(BM_ScanBothFilesBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanBothFilesFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

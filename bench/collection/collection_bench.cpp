// The period collection of a year: twelve monthly archives of 20,000 payment documents each (ZELTO_BENCH_ROWS
// to change it) with docz and doc, collected by getdocd, against `cat` of the same files and against the
// query-per-table way (one sql::Query per archive, one cursor append per row). The last benchmark reports
// the ratios of the three, measured in the same run.
#include "../dbf/paydoc_layout.h"

#include "budget/period_collection.h"
#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <limits>

namespace {

const QDate kFirst(2024, 1, 1);
const QDate kLast(2024, 12, 31);

int archiveRows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 20000;
}

// Messages of faulty rows are counted, never shown.
class SilentDialogs : public ui::Dialogs {
public:
    int messages = 0;
    void message(const QString&, ui::MessageKind) override { ++messages; }
    ui::Answer ask(const QString&, ui::AskButtons) override { return ui::Answer::No; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> pickFolder(const QString&, const QString&) override { return {}; }
    ui::ModalResult runModal(ui::Window&) override { return ui::ModalResult::Cancel; }
    void preview(const report::Document&) override {}
    void showFile(const QString&, const QString&) override {}
};

struct Year {
    QString db;
    QString local;
    QStringList files;   // every table the collection reads
    qint64 bytes = 0;
};

// Made once per run in a temporary folder, or in ZELTO_BENCH_DIR (reused when already there).
const Year& year()
{
    static QTemporaryDir tmp;
    static const Year y = [] {
        Year y;
        const QString root = qEnvironmentVariable("ZELTO_BENCH_DIR", tmp.path());
        y.db = root + QStringLiteral("/collection_db");
        y.local = root + QStringLiteral("/collection_local");
        QDir().mkpath(y.db);
        QDir().mkpath(y.local);
        const auto make = [&](const QString& name, const QDate& month, unsigned seed) {
            if (!dbf::Table::exists(y.db, name))
                benchdbf::generateArchive(y.db, name, archiveRows(), seed, month);
            y.files << dbf::Table::resolve(y.db, name);
        };
        for (int m = 1; m <= 12; ++m)
            make(QStringLiteral("doc24%1").arg(m, 2, 10, QLatin1Char('0')), QDate(2024, m, 1), 2024 + m);
        make(QStringLiteral("docz"), QDate(2024, 12, 1), 1);
        make(QStringLiteral("doc"), QDate(2024, 11, 1), 2);
        if (!dbf::Table::exists(y.db, QStringLiteral("etdoc")))
            dbf::Table::create(y.db, QStringLiteral("etdoc"), benchdbf::paydocFields());
        for (const QString& f : y.files)
            y.bytes += QFileInfo(f).size();
        return y;
    }();
    return y;
}

ui::WorkingState stateOf(const Year& y)
{
    ui::WorkingState st;
    st.db_path = y.db;
    st.local_db_dir = y.local;
    st.dorn_mode = true;
    return st;
}

double bestCat = std::numeric_limits<double>::max();
double bestCollection = std::numeric_limits<double>::max();
double bestQueries = std::numeric_limits<double>::max();

// Runs `work` once per iteration, timed by hand so the best time can be compared across benchmarks.
template <class Work>
void timed(benchmark::State& state, double& best, Work&& work)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        work();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    state.SetBytesProcessed(state.iterations() * year().bytes);
}

void BM_CatOfTheSameFiles(benchmark::State& state)
{
    const Year& y = year();
    timed(state, bestCat, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), y.files);
        cat.waitForFinished(-1);
    });
}

void BM_Getdocd(benchmark::State& state)
{
    const Year& y = year();
    const ui::WorkingState st = stateOf(y);
    SilentDialogs dialogs;
    timed(state, bestCollection, [&] { budget::getdocd(st, dialogs, 1, -1, kFirst, kLast, -1, true, false); });
    dbf::Table docot = dbf::Table::open(y.local, QStringLiteral("docot"));
    state.counters["rows"] = double(docot.recordCount());
    state.counters["messages"] = dialogs.messages;
}

// The way the collection used to be written: a query per source table, each row appended through the cursor
// with its fields set one by one.
void queryPerTable(const Year& y)
{
    tables::createTable(y.local, QStringLiteral("docot_q"), tables::periodCollection);
    dbf::Table docot = dbf::Table::open(y.local, QStringLiteral("docot_q"), dbf::OpenMode::Exclusive);
    sql::Params period;
    period.set(QStringLiteral("f"), kFirst).set(QStringLiteral("e"), kLast.addDays(1));
    const auto transfer = [&](const QString& table, const char* dateField, bool archive) {
        sql::Query q(y.db,
                     QStringLiteral("select * from %1 where (%2>=:f)and (%2<:e)").arg(table, QLatin1String(dateField)),
                     period);
        for (q.first(); !q.eof(); q.next()) {
            if (q.field("KVIT").isBlank())
                continue;
            docot.append();
            for (const char* f : {"SUMZ", "KURSZ", "KURSO", "NBAL", "VAYN", "DEP", "ZFO", "PROEKT", "VIDDT", "D3", "D5",
                                  "N", "NP"})
                docot.field(f).set(q.field(f).value());
            docot.field("sumo").set(q.field("SUM").value());
            docot.field("kdg").set(q.field("KDG").value());
            docot.field("edg").set(q.field("EDG").value());
            docot.field("zz").set(q.field("ZZ").value());
            docot.field("tbud").set(q.field("TBUD").value());
            docot.field("acc").set(q.field("ACCPL").value());
            docot.field("nbalkr").set(q.field("NBAL").asString().trimmed().left(3));
            docot.field("pr").set(QStringLiteral("-"));
            docot.field("KVIT").set(archive ? QStringLiteral("1") : QStringLiteral("0"));
            const double sum = q.field("SUM").asDouble();
            docot.field("sumval").set(sum);
            docot.field("sumrur").set(text::roundHalfAway(q.field("KURSO").asString().toDouble() * sum, 2));
            docot.post();
        }
    };
    for (int m = 1; m <= 12; ++m)
        transfer(QStringLiteral("doc24%1").arg(m, 2, 10, QLatin1Char('0')), "d3", true);
    transfer(QStringLiteral("docz"), "d5", false);
    transfer(QStringLiteral("doc"), "d5", false);
}

void BM_QueryPerTableAppendPerRow(benchmark::State& state)
{
    const Year& y = year();
    timed(state, bestQueries, [&] { queryPerTable(y); });
}

// The ratios of the best times above.
void BM_Ratios(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bestCollection);
    state.counters["getdocd_per_cat"] = bestCollection / bestCat;
    state.counters["queries_per_getdocd"] = bestQueries / bestCollection;
}

} // namespace

BENCHMARK(BM_CatOfTheSameFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_Getdocd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_QueryPerTableAppendPerRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Ratios)->Iterations(1);

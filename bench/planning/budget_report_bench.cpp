// The department budget-execution report for every department: 120 department tables of 2,000 requests
// (ZELTO_BENCH_TABLES and ZELTO_BENCH_ROWS change them; ZELTO_BENCH_DIR keeps them), a third paid, dates over
// three years. Measured in one run: `cat` of those tables, and the collection — docdall of every paid request
// written, then tbd of the year's positions — with the ratio of the two.
#include "deptreq_records.h"
#include "planning/budget_report.h"
#include "platform/dbf/table.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <limits>

namespace {

constexpr int kYear = 2024;

int setting(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

struct Folder {
    QString db, plan, local;
    QStringList files; // the department tables
    qint64 bytes = 0;
};

const Folder& folder()
{
    static QTemporaryDir tmp;
    static const Folder f = [] {
        Folder f;
        const QString root = qEnvironmentVariable("ZELTO_BENCH_DIR", tmp.path());
        f.db = root + QStringLiteral("/deprep_db");
        f.plan = root + QStringLiteral("/deprep_plan");
        f.local = root + QStringLiteral("/deprep_local");
        for (const QString& d : {f.db, f.plan, f.local})
            QDir().mkpath(d);
        const int tables = setting("ZELTO_BENCH_TABLES", 120);
        const int rows = setting("ZELTO_BENCH_ROWS", 2000);
        for (int n = 1; n <= tables; ++n) {
            const QString name = tables::departmentRequestName(QString::number(n));
            const QString path = dbf::Table::resolve(f.plan, name);
            if (!QFileInfo::exists(path))
                benchplan::generateDepartmentRequests(f.plan, name, n, rows, kYear - 2, 7000 + unsigned(n));
            f.files << dbf::Table::resolve(f.plan, name);
            f.bytes += QFileInfo(f.files.last()).size();
        }
        const QString budget = tables::expenseBudgetName(kYear, 4);
        if (!dbf::Table::exists(f.db, budget)) {
            tables::createTable(f.db, budget, tables::budgetRow);
            dbf::Table t = dbf::Table::open(f.db, budget);
            for (int i = 0; i < 40; ++i) {
                t.append();
                t.field("t").set(0);
                t.field("TPB").set(benchplan::benchArticle(i));
                t.post();
            }
        }
        return f;
    }();
    return f;
}

planning::ReportParams params()
{
    planning::ReportParams p;
    p.year = kYear;
    p.quarter = QStringLiteral("1+2+3+4");
    p.prepared = true;
    p.approval = true;
    p.allDepartments = true;
    p.innFilter = QStringLiteral("77"); // a filter: positions only, no plan rows
    return p;
}

double bestCat = std::numeric_limits<double>::max();
double bestCollection = std::numeric_limits<double>::max();

template <class Work> void timed(benchmark::State& state, double& best, Work&& work)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        work();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    state.SetBytesProcessed(state.iterations() * folder().bytes);
}

void BM_CatOfTheSameTables(benchmark::State& state)
{
    const Folder& f = folder();
    timed(state, bestCat, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), f.files);
        cat.waitForFinished(-1);
    });
}

void BM_AllDepartments(benchmark::State& state)
{
    const Folder& f = folder();
    qsizetype rows = 0;
    qsizetype differences = 0;
    timed(state, bestCollection, [&] {
        differences = planning::collectAllDepartments(f.plan, f.local).size();
        rows = planning::collectReport(f.db, f.plan, f.local, tables::expenseBudgetName(kYear, 4), QString(), params())
                   .rows.size();
    });
    state.counters["paid"] = double(dbf::Table::open(f.local, QStringLiteral("docdall")).recordCount());
    state.counters["tbd_rows"] = double(rows);
    state.counters["differences"] = double(differences);
}

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bestCollection);
    state.counters["collection_per_cat"] = bestCollection / bestCat;
}

} // namespace

BENCHMARK(BM_CatOfTheSameTables)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_AllDepartments)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_Ratio)->Iterations(1);

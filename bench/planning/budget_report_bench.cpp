// The department budget-execution report for every department: 120 department tables (ZELTO_BENCH_TABLES) of
// 1,000, 2,000 and 4,000 requests (ZELTO_BENCH_ROWS for one size), a third paid, dates over three years. Each
// round runs `cat` of those tables, then the collection — docdall of every paid request written, then tbd of the
// year's positions — and reports both and their ratio. The tables of a size are made in a temporary folder (or
// ZELTO_BENCH_DIR, kept and reused) and removed after it.
#include "against_cat.h"
#include "deptreq_records.h"
#include "planning/budget_report.h"
#include "platform/dbf/table.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kYear = 2024;

struct Folder {
    QTemporaryDir tmp;
    QString db, plan, local;
    QStringList files; // the department tables

    explicit Folder(int rows)
    {
        const QString kept = qEnvironmentVariable("ZELTO_BENCH_DIR");
        const QString root = kept.isEmpty() ? tmp.path() : kept + QStringLiteral("/deprep%1").arg(rows);
        db = root + QStringLiteral("/db");
        plan = root + QStringLiteral("/plan");
        local = root + QStringLiteral("/local");
        for (const QString& d : {db, plan, local})
            QDir().mkpath(d);
        const int tables = qEnvironmentVariableIntValue("ZELTO_BENCH_TABLES");
        for (int n = 1; n <= (tables > 0 ? tables : 120); ++n) {
            const QString name = tables::departmentRequestName(QString::number(n));
            if (!dbf::Table::exists(plan, name))
                benchplan::generateDepartmentRequests(plan, name, n, rows, kYear - 2, 7000 + unsigned(n));
            files << dbf::Table::resolve(plan, name);
        }
        const QString budget = tables::expenseBudgetName(kYear, 4);
        if (!dbf::Table::exists(db, budget)) {
            tables::createTable(db, budget, tables::budgetRow);
            dbf::Table t = dbf::Table::open(db, budget);
            for (int i = 0; i < 40; ++i) {
                t.append();
                t.field("t").set(0);
                t.field("TPB").set(benchplan::benchArticle(i));
                t.post();
            }
        }
    }
};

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

void BM_AllDepartments(benchmark::State& state)
{
    const Folder f(int(state.range(0)));
    qsizetype rows = 0;
    bench::againstCat(state, f.files, [&] {
        return bench::timed([&] {
            planning::collectAllDepartments(f.plan, f.local);
            rows =
                planning::collectReport(f.db, f.plan, f.local, tables::expenseBudgetName(kYear, 4), QString(), params())
                    .rows.size();
        });
    });
    state.counters["paid"] = double(dbf::Table::open(f.local, QStringLiteral("docdall")).recordCount());
    state.counters["tbd_rows"] = double(rows);
    state.counters["tables_mb"] = [&] {
        qint64 bytes = 0;
        for (const QString& file : f.files)
            bytes += QFileInfo(file).size();
        return double(bytes) / 1e6;
    }();
}

} // namespace

BENCHMARK(BM_AllDepartments)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int rows : bench::sizes({1000, 2000, 4000}))
            b->Arg(rows);
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

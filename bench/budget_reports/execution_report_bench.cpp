// The execution report for "год" and for one quarter on four quarter tables of
// 3,000 rows (eight levels, a third of the leaves with indicators) and twelve
// monthly archives of 20,000 documents (ZELTO_BENCH_ROWS to change them) with
// the year's receipts: the collection docot and the work table, no workbook.
// Against `cat` of every file read, and against the loop of three queries over
// docot per leaf, timed on a sample and scaled; the loop's sums are checked
// against the work table's.
#include "../dbf/paydoc_layout.h"
#include "budget/period_collection.h"
#include "budget_reports/execution_report.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/scripted_dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <limits>

namespace {

using namespace budget_reports;

int archiveRows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 20000;
}

struct Year {
    QString db, local;
    QStringList files; // every file a run reads
};

// Leaves from the archives' articles, with totals above them on eight levels;
// every third leaf has indicators.
void writeQuarters(const QString& db)
{
    QStringList codes;
    {
        QSet<QString> seen;
        const dbf::Scan scan(db, QStringLiteral("doc2401"));
        const int nbal = scan.fieldIndex(u"NBAL");
        scan.forEach([&](const dbf::RecordView& r) {
            if (seen.size() < 2000)
                seen.insert(r.string(nbal).trimmed().left(17));
        });
        codes = QStringList(seen.begin(), seen.end());
        std::sort(codes.begin(), codes.end());
    }
    for (int q = 1; q <= 4; ++q) {
        const QString name = tables::expenseBudgetName(2024, q);
        tables::createTable(db, name, tables::budgetRow);
        dbf::Table t = dbf::Table::open(db, name);
        int n = 0;
        for (const QString& code : codes) {
            t.append();
            t.field("t").set(0);
            t.field("KV").set(QString::number(q));
            t.field("TPB").set(code);
            t.field("DEP").set(QString::number(n % 5));
            if (n % 3 == 0) {
                t.field("ZFO").set(QStringLiteral("1301"));
                t.field("PROEKT").set(QStringLiteral("0101100000"));
                t.field("VIDDT").set(QStringLiteral("05"));
            }
            t.field("SO").set(10.0 + n);
            t.field("SM1T").set(5.0);
            t.field("SM2Z").set(1.0);
            t.post();
            ++n;
        }
        for (; n < 3000; ++n) {
            const int level = 1 + n % 8;
            t.append();
            t.field("t").set(level);
            t.field("KV").set(QString::number(q));
            t.field("TPB").set(codes[n % codes.size()].left(17 - 2 * level).leftJustified(17, u'0'));
            t.post();
        }
    }
}

void writeReceipts(const QString& db, const QString& name, const QDate& month)
{
    tables::createTable(db, name, tables::receiptRecord);
    dbf::Table t = dbf::Table::open(db, name);
    for (int i = 0; i < 500; ++i) {
        t.append();
        t.field("D1").set(month.addDays(i % 28));
        t.field("NP").set(QString::number(i));
        t.field("SUMZ").set(1000.0 + i);
        t.field("VALZ").set(QStringLiteral("RUR"));
        t.field("KURS").set(QStringLiteral("1"));
        t.field("NBAL").set(QStringLiteral("2010%1").arg(i % 40, 13, 10, QLatin1Char('0')));
        t.field("TO").set(0);
        t.field("VAYN").set(QString::number(i % 5));
        t.post();
    }
}

const Year& year()
{
    static QTemporaryDir tmp;
    static const Year y = [] {
        Year y;
        const QString root = qEnvironmentVariable("ZELTO_BENCH_DIR", tmp.path());
        y.db = root + QStringLiteral("/bqel_db");
        y.local = root + QStringLiteral("/bqel_local");
        QDir().mkpath(y.db);
        QDir().mkpath(y.local);
        tables::createTable(y.db, QStringLiteral("dep"), tables::departments);
        for (int m = 1; m <= 12; ++m) {
            const QDate month(2024, m, 1);
            const QString payments = tables::paymentArchiveName(month);
            if (!dbf::Table::exists(y.db, payments))
                benchdbf::generateArchive(y.db, payments, archiveRows(), 4000 + unsigned(m), month);
            const QString receipts = tables::receiptArchiveName(month);
            if (!dbf::Table::exists(y.db, receipts))
                writeReceipts(y.db, receipts, month);
            y.files << dbf::Table::resolve(y.db, payments) << dbf::Table::resolve(y.db, receipts);
        }
        if (!dbf::Table::exists(y.db, tables::expenseBudgetName(2024, 4)))
            writeQuarters(y.db);
        for (int q = 1; q <= 4; ++q)
            y.files << dbf::Table::resolve(y.db, tables::expenseBudgetName(2024, q));
        return y;
    }();
    return y;
}

ExecutionParams params(bool annual)
{
    ExecutionParams p;
    p.year = 2024;
    p.quarter = annual ? 4 : 2;
    p.months = annual ? QStringLiteral("год") : QStringLiteral("1+2+3");
    p.annual = annual;
    return p;
}

// "Сформировать" without the workbook: docot for the year (or the quarter), the
// quarter tables, the work table.
ExecutionResult run(bool annual)
{
    const Year& y = year();
    ui::WorkingState state;
    state.db_path = y.db;
    state.local_db_dir = y.local;
    ui::ScriptedDialogs dialogs([](const QString&) {});
    const QDate from = annual ? QDate(2024, 1, 1) : QDate(2024, 4, 1);
    const QDate to = annual ? QDate(2024, 12, 31) : QDate(2024, 6, 30);
    budget::getdoc(state, dialogs, 3, from, to);
    const ExecutionParams p = params(annual);
    const Facts facts = readFacts(y.local);
    ExecutionResult result;
    if (annual) {
        std::vector<std::vector<WorkRow>> quarters;
        for (int q = 1; q <= 4; ++q)
            quarters.push_back(readQuarterRows(y.db, tables::expenseBudgetName(2024, q)));
        result = annualReport(p, quarters, facts);
    } else {
        result = quarterReport(p, readQuarterRows(y.db, tables::expenseBudgetName(2024, 2)), facts);
    }
    writeWorkTable(y.local, result.rows);
    return result;
}

double bestCat = std::numeric_limits<double>::max();
double bestYear = std::numeric_limits<double>::max();
double bestQuarter = std::numeric_limits<double>::max();
double bestQueries = std::numeric_limits<double>::max();

template <class Work> void timed(benchmark::State& state, double& best, Work&& work)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double scale = work();
        const double seconds = double(clock.nsecsElapsed()) / 1e9 * scale;
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
}

void BM_CatOfTheSameFiles(benchmark::State& state)
{
    const Year& y = year();
    timed(state, bestCat, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), y.files);
        cat.waitForFinished(-1);
        return 1.0;
    });
}

void BM_ReportYear(benchmark::State& state)
{
    size_t rows = 0;
    timed(state, bestYear, [&] {
        rows = run(true).rows.size();
        return 1.0;
    });
    state.counters["work_rows"] = double(rows);
    state.counters["documents"] = double(dbf::Table::open(year().local, QStringLiteral("docot")).recordCount());
}

void BM_ReportQuarter(benchmark::State& state)
{
    timed(state, bestQuarter, [&] {
        run(false);
        return 1.0;
    });
}

// The quarter report's three queries per leaf over docot, on the first `sample`
// leaves, scaled to all leaves; their sums must be those of the work table.
void BM_QueryPerLeaf(benchmark::State& state)
{
    const ExecutionResult result = run(false);
    std::vector<const WorkRow*> leaves;
    for (const WorkRow& r : result.rows)
        if (r.leaf())
            leaves.push_back(&r);
    constexpr size_t sample = 40;
    int mismatches = 0;
    timed(state, bestQueries, [&] {
        bool classified = false;
        for (size_t i = 0; i < std::min(sample, leaves.size()); ++i) {
            const WorkRow& r = *leaves[i];
            classified = classified || !(r.ZFO + r.PROEKT + r.vd).trimmed().isEmpty();
            sql::Params p;
            p.set("a", r.TPB + u'%').set("u", r.DEP).set("z", r.ZFO).set("pr", r.PROEKT).set("v", r.vd);
            const QString base = QStringLiteral("select sum(sumrur) from docot where (nbal like :a)");
            sql::Query money(year().local,
                             base +
                                 QStringLiteral("and(zz<>1)and(rvz<>'V')and(zfo=:z)and(proekt=:pr)"
                                                "and(viddt=:v)") +
                                 (classified ? QString() : QStringLiteral("and(vayn=:u)")) +
                                 QStringLiteral("and(pr='-')"),
                             p);
            sql::Query bills(year().local, base + QStringLiteral("and(vayn=:u)and(zz<>1)and(rvz='V')and(pr='-')"), p);
            sql::Query offsets(year().local, base + QStringLiteral("and(vayn=:u)and(zz=1)and(pr='-')"), p);
            const double sums[] = {money.field(0).asDouble() / 1000, bills.field(0).asDouble() / 1000,
                                   offsets.field(0).asDouble() / 1000};
            const double mine[] = {r.a[S2DR], r.a[S2DV], r.a[zit]};
            for (int k = 0; k < 3; ++k)
                if (std::fabs(sums[k] - mine[k]) > 1e-6)
                    ++mismatches;
        }
        return double(leaves.size()) / double(std::min(sample, leaves.size()));
    });
    state.counters["mismatches"] = mismatches;
}

void BM_Ratios(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bestYear);
    state.counters["year_per_cat"] = bestYear / bestCat;
    state.counters["quarter_per_cat"] = bestQuarter / bestCat;
    state.counters["queries_per_quarter_report"] = bestQueries / bestQuarter;
}

} // namespace

BENCHMARK(BM_CatOfTheSameFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_ReportYear)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_ReportQuarter)->UseManualTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_QueryPerLeaf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ratios)->Iterations(1);

// The execution report for "год" and for one quarter on four quarter tables of 3,000 rows (eight levels, a third
// of the leaves with indicators) and twelve monthly archives of 10,000, 20,000 and 40,000 documents
// (ZELTO_BENCH_ROWS for one size) with the year's receipts: the collection docot and the work table, no workbook.
// Each round runs `cat` of every file read, then the report, and reports both and their ratio. Also the loop of
// three queries over docot per leaf, timed on a sample and scaled, its sums checked against the work table's.
// The files of a size are made in a temporary folder (or ZELTO_BENCH_DIR, kept and reused) and removed after it.
#include "../dbf/paydoc_layout.h"
#include "against_cat.h"
#include "budget/period_collection.h"
#include "budget_reports/execution_report.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/scripted_dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

using namespace budget_reports;

struct Year {
    QTemporaryDir tmp;
    QString db, local;
    QStringList files;        // every file the report of the year reads
    QStringList quarterFiles; // and of the second quarter: April to July (the month after the end is listed)
    int rows;
    explicit Year(int rows);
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

Year::Year(int rows) : rows(rows)
{
    const QString kept = qEnvironmentVariable("ZELTO_BENCH_DIR");
    const QString root = kept.isEmpty() ? tmp.path() : kept + QStringLiteral("/bqel%1").arg(rows);
    db = root + QStringLiteral("/db");
    local = root + QStringLiteral("/local");
    QDir().mkpath(db);
    QDir().mkpath(local);
    if (!dbf::Table::exists(db, QStringLiteral("dep")))
        tables::createTable(db, QStringLiteral("dep"), tables::departments);
    // The templates the archive list makes its missing months from (January of the next year).
    if (!dbf::Table::exists(db, tables::archiveTemplate(tables::ArchiveKind::Payments)))
        dbf::Table::create(db, tables::archiveTemplate(tables::ArchiveKind::Payments), benchdbf::paydocFields());
    if (!dbf::Table::exists(db, tables::archiveTemplate(tables::ArchiveKind::Receipts)))
        tables::createTable(db, tables::archiveTemplate(tables::ArchiveKind::Receipts), tables::receiptRecord);
    for (int m = 1; m <= 12; ++m) {
        const QDate month(2024, m, 1);
        const QString payments = tables::paymentArchiveName(month);
        if (!dbf::Table::exists(db, payments))
            benchdbf::generateArchive(db, payments, rows, 4000 + unsigned(m), month);
        const QString receipts = tables::receiptArchiveName(month);
        if (!dbf::Table::exists(db, receipts))
            writeReceipts(db, receipts, month);
        files << dbf::Table::resolve(db, payments) << dbf::Table::resolve(db, receipts);
        if (m >= 4 && m <= 7)
            quarterFiles << dbf::Table::resolve(db, payments) << dbf::Table::resolve(db, receipts);
    }
    if (!dbf::Table::exists(db, tables::expenseBudgetName(2024, 4)))
        writeQuarters(db);
    for (int q = 1; q <= 4; ++q)
        files << dbf::Table::resolve(db, tables::expenseBudgetName(2024, q));
    quarterFiles << dbf::Table::resolve(db, tables::expenseBudgetName(2024, 2));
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
ExecutionResult run(const Year& y, bool annual)
{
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

// The files of one size, made when a benchmark first asks for that size; those of the size before are removed.
const Year& year(int rows)
{
    static std::unique_ptr<Year> made;
    if (!made || made->rows != rows) {
        made.reset();
        made = std::make_unique<Year>(rows);
    }
    return *made;
}

// The report of a year (second argument 1) or of the second quarter (0).
void BM_Report(benchmark::State& state)
{
    const Year& y = year(int(state.range(0)));
    const bool annual = state.range(1) == 1;
    size_t rows = 0;
    bench::againstCat(state, annual ? y.files : y.quarterFiles,
                      [&] { return bench::timed([&] { rows = run(y, annual).rows.size(); }); });
    state.counters["work_rows"] = double(rows);
    state.counters["documents"] = double(dbf::Table::open(y.local, QStringLiteral("docot")).recordCount());
}

// The quarter report's three queries per leaf over docot, on the first `sample`
// leaves, scaled to all leaves; their sums must be those of the work table.
void BM_QueryPerLeaf(benchmark::State& state)
{
    const Year& y = year(bench::sizes({40000}).back());
    QElapsedTimer clock;
    clock.start();
    const ExecutionResult result = run(y, false);
    const double report = double(clock.nsecsElapsed()) / 1e9;
    std::vector<const WorkRow*> leaves;
    for (const WorkRow& r : result.rows)
        if (r.leaf())
            leaves.push_back(&r);
    constexpr size_t sample = 40;
    int mismatches = 0;
    double queries = 0;
    for (auto _ : state) {
        clock.restart();
        bool classified = false;
        for (size_t i = 0; i < std::min(sample, leaves.size()); ++i) {
            const WorkRow& r = *leaves[i];
            classified = classified || !(r.ZFO + r.PROEKT + r.vd).trimmed().isEmpty();
            sql::Params p;
            p.set("a", r.TPB + u'%').set("u", r.DEP).set("z", r.ZFO).set("pr", r.PROEKT).set("v", r.vd);
            const QString base = QStringLiteral("select sum(sumrur) from docot where (nbal like :a)");
            sql::Query money(y.local,
                             base +
                                 QStringLiteral("and(zz<>1)and(rvz<>'V')and(zfo=:z)and(proekt=:pr)"
                                                "and(viddt=:v)") +
                                 (classified ? QString() : QStringLiteral("and(vayn=:u)")) +
                                 QStringLiteral("and(pr='-')"),
                             p);
            sql::Query bills(y.local, base + QStringLiteral("and(vayn=:u)and(zz<>1)and(rvz='V')and(pr='-')"), p);
            sql::Query offsets(y.local, base + QStringLiteral("and(vayn=:u)and(zz=1)and(pr='-')"), p);
            const double sums[] = {money.field(0).asDouble() / 1000, bills.field(0).asDouble() / 1000,
                                   offsets.field(0).asDouble() / 1000};
            const double mine[] = {r.a[S2DR], r.a[S2DV], r.a[zit]};
            for (int k = 0; k < 3; ++k)
                if (std::fabs(sums[k] - mine[k]) > 1e-6)
                    ++mismatches;
        }
        queries = double(clock.nsecsElapsed()) / 1e9 * double(leaves.size()) / double(std::min(sample, leaves.size()));
        state.SetIterationTime(queries);
    }
    state.counters["mismatches"] = mismatches;
    state.counters["queries_per_quarter_report"] = queries / report;
}

void sizesAndKinds(benchmark::internal::Benchmark* b)
{
    for (int rows : bench::sizes({10000, 20000, 40000}))
        for (int annual : {1, 0})
            b->Args({rows, annual});
}

} // namespace

BENCHMARK(BM_Report)
    ->Apply(sizesAndKinds)
    ->ArgNames({"rows", "year"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
// At the last size, whose files are still there.
BENCHMARK(BM_QueryPerLeaf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

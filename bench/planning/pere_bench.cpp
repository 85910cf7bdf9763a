// The plan account of a request with ten positions over a department table of 50,000 requests (ZELTO_BENCH_ROWS
// changes the count) in every state, against one scan of that table decoding the fields the account reads.
#include "planning/department_requests.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times planAccounts for one request against a plain scan that decodes a few fields of the same
// table. Both benchmarks take their data from folder(), which writes the plan and request tables
// once into a temporary folder and keeps them for the whole run. They call it before the timed
// loop, so building the tables is not measured. The fixed date keeps the plan year and the split
// of the payment dates around it the same on every run.
const QDate kToday(2009, 3, 15);

// Plan rows, table positions and the request all take their articles from here, so the texts match
// between them.
QString article(int i) { return QStringLiteral("1010%1000000000").arg(i, 3, 10, QLatin1Char('0')); }

struct Folder {
    QTemporaryDir tmp;
    // Initialised from tmp, so tmp has to stay declared before it.
    QString plan = tmp.path();
    QString table = tables::departmentRequestName(QStringLiteral("2"));
    planning::Request request;
};

const Folder& folder()
{
    // An object, not a leaked pointer: its temporary folder is removed when the program ends.
    static Folder made;
    // The pointer serves to run the filling once: its initialiser executes on the first call only,
    // after made is built.
    static Folder* f = [] {
        Folder* f = &made;
        tables::createTable(f->plan, f->table, tables::departmentRequests);
        tables::createTable(f->plan, tables::departmentPlanName(kToday.year()), tables::departmentPlan);
        dbf::Table plan = dbf::Table::open(f->plan, tables::departmentPlanName(kToday.year()));
        for (int a = 0; a < 40; ++a) {
            plan.append();
            plan.field("DEP").set(2);
            plan.field("TPB").set(article(a));
            for (int m = 1; m <= 12; ++m)
                plan.field(QStringLiteral("SP%1").arg(m)).set(100000.0);
            plan.post();
        }
        // Unset, non-numeric, zero and negative values all fall back to 50,000.
        const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS") > 0
                          ? qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS")
                          : 50000;
        dbf::Table t = dbf::Table::open(f->plan, f->table);
        for (int i = 0; i < n; ++i) {
            t.append();
            t.field("STAT").set(1 + i % 7);
            t.field("NUM").set(QStringLiteral("101/09/%1").arg(i));
            t.field("SUMZ").set(1000.0);
            t.field("KURSZ").set(1.0);
            t.field("SUMO").set(500.0);
            // The 10th of January to June: three of these dates lie before kToday and three after.
            // The cycles of 6 months and 7 states share no factor, so every state meets every
            // month within 42 rows.
            t.field("DFIN").set(QDate(2009, 1 + i % 6, 10));
            for (int p = 1; p <= 3; ++p) {
                t.field(planning::positionField("ND", p)).set(2);
                // Three neighbouring articles, wrapping at 40: row 39 gets 0, 1 and 2.
                t.field(planning::positionField("NS", p)).set(article((i + p) % 40));
                t.field(planning::positionField("SUMZ", p)).set(1000.0 / 3);
            }
            t.post();
        }
        for (int p = 1; p <= planning::kPositions; ++p) {
            f->request.insert(planning::positionField("ND", p), 2);
            // Articles 3, 6, 9 and so on; with ten positions the last is 30, so each has a plan
            // row.
            f->request.insert(planning::positionField("NS", p), article(p * 3));
            f->request.insert(planning::positionField("SUMZ", p), 10.0);
        }
        f->request.insert(QStringLiteral("KURSZ"), 1.0);
        return f;
    }();
    return *f;
}

void BM_PlanAccounts(benchmark::State& state)
{
    const Folder& f = folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(planning::planAccounts(f.plan, f.table, f.request, kToday));
}
BENCHMARK(BM_PlanAccounts)->Unit(benchmark::kMillisecond);

// One walk over the table reading what the account reads of every record.
void BM_ScanUsedFields(benchmark::State& state)
{
    const Folder& f = folder();
    for (auto _ : state) {
        // Opened inside the loop, so opening the table counts in the time; the field indexes are
        // then looked up once per walk, not per record.
        const dbf::Scan scan(f.plan, f.table);
        const int stat = scan.fieldIndex(u"STAT");
        const int dfin = scan.fieldIndex(u"DFIN");
        const int ns1 = scan.fieldIndex(u"NS1");
        const int sumz1 = scan.fieldIndex(u"SUMZ1");
        double sum = 0;
        scan.forEach([&](const dbf::RecordView& r) {
            sum += r.number(stat).value_or(0) + r.number(sumz1).value_or(0) + r.trimmed(ns1).size();
            if (r.date(dfin))
                sum += 1;
        });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ScanUsedFields)->Unit(benchmark::kMillisecond);

} // namespace

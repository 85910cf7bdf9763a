// The period collection of a year: twelve monthly archives of 10,000, 20,000 and 40,000 payment documents each
// (ZELTO_BENCH_ROWS for one size) with docz and doc of as many, collected by getdocd. Each round runs `cat` of
// the same files, then the collection, and reports both and their ratio. Also the query-per-table way (one
// sql::Query per archive, one cursor append per row) at the last size. The files of a size are made in a
// temporary folder (or ZELTO_BENCH_DIR, kept and reused) and removed after it.
#include "../dbf/paydoc_layout.h"
#include "against_cat.h"
#include "budget/period_collection.h"
#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QDate kFirst(2024, 1, 1);
const QDate kLast(2024, 12, 31);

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
    QTemporaryDir tmp;
    int size = 0; // documents per table
    QString db;
    QString local;
    QStringList files; // every table the collection reads
};

// The files of one size, made when a benchmark first asks for that size; those of the size before are removed.
const Year& year(int size)
{
    static std::unique_ptr<Year> made;
    if (made && made->size == size)
        return *made;
    made.reset();
    made = std::make_unique<Year>();
    Year& y = *made;
    y.size = size;
    const QString kept = qEnvironmentVariable("ZELTO_BENCH_DIR");
    const QString root = kept.isEmpty() ? y.tmp.path() : kept + QStringLiteral("/collection%1").arg(size);
    y.db = root + QStringLiteral("/db");
    y.local = root + QStringLiteral("/local");
    QDir().mkpath(y.db);
    QDir().mkpath(y.local);
    const auto make = [&](const QString& name, const QDate& month, unsigned seed) {
        if (!dbf::Table::exists(y.db, name))
            benchdbf::generateArchive(y.db, name, size, seed, month);
        y.files << dbf::Table::resolve(y.db, name);
    };
    for (int m = 1; m <= 12; ++m)
        make(QStringLiteral("doc24%1").arg(m, 2, 10, QLatin1Char('0')), QDate(2024, m, 1), 2024 + m);
    make(QStringLiteral("docz"), QDate(2024, 12, 1), 1);
    make(QStringLiteral("doc"), QDate(2024, 11, 1), 2);
    if (!dbf::Table::exists(y.db, QStringLiteral("etdoc")))
        dbf::Table::create(y.db, QStringLiteral("etdoc"), benchdbf::paydocFields());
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

void BM_Getdocd(benchmark::State& state)
{
    const Year& y = year(int(state.range(0)));
    const ui::WorkingState st = stateOf(y);
    SilentDialogs dialogs;
    bench::againstCat(state, y.files, [&] {
        return bench::timed([&] { budget::getdocd(st, dialogs, 1, -1, kFirst, kLast, -1, true, false); });
    });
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
    const Year& y = year(bench::sizes({40000}).back());
    const ui::WorkingState st = stateOf(y);
    SilentDialogs dialogs;
    const double collection =
        bench::timed([&] { budget::getdocd(st, dialogs, 1, -1, kFirst, kLast, -1, true, false); }).wall;
    double queries = 0;
    for (auto _ : state) {
        queries = bench::timed([&] { queryPerTable(y); }).wall;
        state.SetIterationTime(queries);
    }
    state.counters["queries_per_getdocd"] = queries / collection;
}

} // namespace

BENCHMARK(BM_Getdocd)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int rows : bench::sizes({10000, 20000, 40000}))
            b->Arg(rows);
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
// At the last size, whose files are still there.
BENCHMARK(BM_QueryPerTableAppendPerRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

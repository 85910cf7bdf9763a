// Speed of the query engine on the 200,000-row payment archive (ZELTO_BENCH_ROWS to change), against GDAL's
// SQLite dialect (ogrinfo, whole run) and SQLite (sqlite3 CLI, the query alone, rows loaded beforehand).
#include "paydoc_layout.h"

#include "platform/dbf/table.h"
#include "platform/sql/filter.h"
#include "platform/sql/query.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

const QString kTable = QStringLiteral("arx");
const QString kGroupBy = QStringLiteral("select nbal, sum(sumz), count(*) from arx where kvit='S' group by nbal");

int archiveRows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 200000;
}

// The generated archive, packed (GDAL's SQLite dialect stops at deleted records) and with KVIT spread over
// the states 'S', 'O' and '1' so that the where clause keeps about 40% of the rows. Made once per folder.
void prepareArchive(const QString& dir)
{
    benchdbf::generateArchive(dir, kTable, archiveRows());
    dbf::Table t = dbf::Table::open(dir, kTable, dbf::OpenMode::Exclusive);
    t.pack();
    std::mt19937 rng(7);
    const char* states[] = {"S", "S", "O", "1", "1"};
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.field("KVIT").set(states[rng() % 5]);
        t.post();
    }
}

QByteArray csvCell(const sql::QueryField& f)
{
    const QVariant v = f.value();
    if (v.typeId() == QMetaType::Double)
        return QByteArray::number(v.toDouble(), 'f', 4);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate).toUtf8();
    QByteArray s = f.asString().toUtf8();
    return '"' + s.replace('"', "\"\"") + '"';
}

// Loads the rows into `db`: the three columns the query reads (SQLite's best case) or every column.
void prepareSqlite(const QString& dir, const QString& db, bool allColumns)
{
    sql::Query q(dir, allColumns ? "select * from arx" : "select kvit, nbal, sumz from arx");
    QStringList columns;
    for (const auto& c : q.columns())
        columns << c.name + (c.type == sql::Type::Number ? " real" : " text");
    QFile f(dir + "/arx.csv");
    f.open(QIODevice::WriteOnly);
    for (q.first(); !q.eof(); q.next()) {
        QByteArray line;
        for (int c = 0; c < int(q.columns().size()); ++c)
            line += (c ? "," : "") + csvCell(q.field(c));
        f.write(line + '\n');
    }
    f.close();
    QFile::remove(db);
    QProcess p;
    p.start("sqlite3", {db});
    p.write("create table arx(" + columns.join(", ").toUtf8() + ");\n.mode csv\n.import " + f.fileName().toUtf8()
        + " arx\n");
    p.closeWriteChannel();
    p.waitForFinished(-1);
    QFile::remove(f.fileName());
}

QString sqliteDb(const QString& dir, bool allColumns)
{
    return dir + (allColumns ? "/arx_all.sqlite" : "/arx_used.sqlite");
}

const QString& folder()
{
    static QTemporaryDir tmp;
    static const QString dir = [] {
        QString d = qEnvironmentVariable("ZELTO_BENCH_DIR");
        if (d.isEmpty())
            d = tmp.path();
        const bool fresh = !dbf::Table::exists(d, kTable);
        if (fresh)
            prepareArchive(d);
        for (bool all : {false, true})
            if ((fresh || !QFile::exists(sqliteDb(d, all))) && !QStandardPaths::findExecutable("sqlite3").isEmpty())
                prepareSqlite(d, sqliteDb(d, all), all);
        return d;
    }();
    return dir;
}

void BM_QueryGroupBy(benchmark::State& state)
{
    const QString dir = folder();
    for (auto _ : state) {
        sql::Query q(dir, kGroupBy);
        benchmark::DoNotOptimize(q.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * archiveRows());
}
BENCHMARK(BM_QueryGroupBy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A live query: where on each record, then the records ordered by a text key.
void BM_LiveQueryOrdered(benchmark::State& state)
{
    const QString dir = folder();
    for (auto _ : state) {
        sql::Query q(dir, "select * from arx where (kvit='S')and(sumz>=100000) order by nbal, np");
        benchmark::DoNotOptimize(q.recordCount());
    }
}
BENCHMARK(BM_LiveQueryOrdered)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same live query, run once: each iteration goes to a random row and reads one field of its record.
void BM_LiveQueryGo(benchmark::State& state)
{
    sql::Query q(folder(), "select * from arx where (kvit='S')and(sumz>=100000) order by nbal, np");
    std::mt19937_64 rng(11);
    for (auto _ : state) {
        q.go(qint64(rng() % quint64(q.recordCount())));
        benchmark::DoNotOptimize(q.field("NP").asString());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveQueryGo);

// The same live query run again on its open table.
void BM_LiveQueryRerun(benchmark::State& state)
{
    sql::Query q(folder(), "select * from arx where (kvit='S')and(sumz>=100000) order by nbal, np");
    for (auto _ : state) {
        q.rerun();
        benchmark::DoNotOptimize(q.recordCount());
    }
}
BENCHMARK(BM_LiveQueryRerun)->Unit(benchmark::kMillisecond)->UseRealTime();

// A dataset filter in the cursor's predicate hook: counting the accepted records walks the whole table.
void BM_FilterRecordCount(benchmark::State& state)
{
    const QString dir = folder();
    dbf::Table t = dbf::Table::open(dir, kTable);
    for (auto _ : state) {
        sql::setFilter(t, "((kvit='S')or(kvit='O'))and(nmpol='ООО*')");
        benchmark::DoNotOptimize(t.recordCount());
    }
}
BENCHMARK(BM_FilterRecordCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// ogrinfo as a user runs it: the whole program on the .dbf file.
void BM_GdalSqliteDialect(benchmark::State& state)
{
    if (QStandardPaths::findExecutable("ogrinfo").isEmpty()) {
        state.SkipWithError("ogrinfo (gdal-bin) is not installed");
        return;
    }
    const QString file = folder() + "/arx.dbf";
    for (auto _ : state) {
        QProcess p;
        p.start("ogrinfo", {"-q", "-ro", "-dialect", "SQLite", "-sql", kGroupBy, file});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError(p.readAllStandardError().constData());
    }
}
BENCHMARK(BM_GdalSqliteDialect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// SQLite's own timer around the query, the rows already loaded (loading not counted); argument 1 when every
// column was loaded, 0 when only the three the query reads.
void BM_SqliteQueryAlone(benchmark::State& state)
{
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    const QString db = sqliteDb(folder(), state.range(0) != 0);
    const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto _ : state) {
        QProcess p;
        p.start("sqlite3", {db});
        p.write(".timer on\n.output /dev/null\n" + kGroupBy.toUtf8() + ";\n");
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const auto m = runTime.match(QString::fromUtf8(p.readAllStandardOutput()));
        if (!m.hasMatch()) {
            state.SkipWithError("no run time from sqlite3");
            break;
        }
        state.SetIterationTime(m.captured(1).toDouble());
    }
}
BENCHMARK(BM_SqliteQueryAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

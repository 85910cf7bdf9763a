// Intake and archiving of 10,000 receipts (ZELTO_BENCH_RECEIPTS to change), each against appending the same rows
// plainly through the table engine in the same run.
#include "platform/dbf/table.h"
#include "statements/receipts.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/working_state.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

int receipts()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_RECEIPTS");
    return n > 0 ? n : 10000;
}

double seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Folder {
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("db"));
    Folder()
    {
        QDir().mkpath(db);
        tables::createTable(db, tables::operationsPoolName, tables::statementLine);
        tables::createTable(db, QStringLiteral("docp"), tables::receiptRecord);
        tables::createTable(db, QStringLiteral("etdocp"), tables::receiptRecord);
        tables::createTable(db, QStringLiteral("data"), tables::settingsRecord);
        dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
        data.append();
        data.field("R2").set(QStringLiteral("1"));
        data.post();
    }
};

void fillPool(const QString& db)
{
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    for (int i = 0; i < receipts(); ++i) {
        pool.append();
        pool.field("DK").set(QStringLiteral("+"));
        pool.field("DATA").set(i % 2 ? QStringLiteral("09-08-05") : QStringLiteral("09-09-01"));
        pool.field("NUM").set(QString::number(i));
        pool.field("KRE").set(QStringLiteral("%1,50").arg(1000 + i));
        pool.field("OSN").set(QStringLiteral("Оплата по договору %1").arg(i));
        pool.field("nmpl").set(QStringLiteral("~7701000022 ООО Абонент %1").arg(i % 977));
        pool.field("ACCOR").set(QStringLiteral("40702810900000000001"));
        pool.post();
    }
}

// The same receipts appended plainly, one table write per row.
double appendPlainly(const QString& db, const QString& table)
{
    tables::createTable(db, table, tables::receiptRecord);
    const auto start = std::chrono::steady_clock::now();
    dbf::Table t = dbf::Table::open(db, table);
    for (int i = 0; i < receipts(); ++i) {
        t.append();
        t.field("D1").set(QDate(2009, 8, 5));
        t.field("NP").set(QString::number(i));
        t.field("SUMZ").set(1000.5 + i);
        t.field("NMPL").set(QStringLiteral("ООО Абонент %1").arg(i % 977));
        t.field("NBAL").set(QStringLiteral("10101"));
        t.post();
    }
    return seconds(start);
}

void BM_IntakeAndArchive(benchmark::State& state)
{
    double intake = 0, archive = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Folder f;
        fillPool(f.db);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        const int added = statements::takeInReceipts(f.db).added;
        intake += seconds(start);
        state.PauseTiming();
        {
            dbf::Table docp = dbf::Table::open(f.db, QStringLiteral("docp"));
            for (docp.first(); !docp.eof(); docp.next()) {
                docp.edit();
                docp.field("NBAL").set(QStringLiteral("10101"));
                docp.post();
            }
        }
        ui::WorkingState st;
        st.db_path = f.db;
        st.dorn_mode = true;
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        const int moved = statements::archiveReceipts(st);
        archive += seconds(start);
        state.PauseTiming();
        plain += appendPlainly(f.db, QStringLiteral("plain"));
        benchmark::DoNotOptimize(added + moved);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["intake_s"] = intake / n;
    state.counters["archive_s"] = archive / n;
    state.counters["x_append_intake"] = intake / plain;
    state.counters["x_append_archive"] = archive / plain;
}

} // namespace

BENCHMARK(BM_IntakeAndArchive)->Unit(benchmark::kMillisecond)->Iterations(2);

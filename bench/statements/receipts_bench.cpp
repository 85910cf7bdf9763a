// Intake and archiving of 5,000, 10,000 and 20,000 receipts (ZELTO_BENCH_RECEIPTS for one size), each round against
// appending the same rows plainly through the table engine in the same round.
#include "against_cat.h"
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

// A positive variable replaces the three sizes with its own. Unset, zero or negative, it leaves
// them as they are.
std::vector<int> sizes()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_RECEIPTS");
    return n > 0 ? std::vector<int>{n} : std::vector<int>{5000, 10000, 20000};
}

double seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round makes its own Folder, so the pool and both receipt tables start empty and nothing
// carries over from the round before. The database path is built from dir, which must stay
// declared first.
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

void fillPool(const QString& db, int receipts)
{
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    for (int i = 0; i < receipts; ++i) {
        pool.append();
        pool.field("DK").set(QStringLiteral("+"));
        // Odd receipts get one date and even ones the other, both as text, so the intake meets two
        // different days.
        pool.field("DATA").set(i % 2 ? QStringLiteral("09-08-05") : QStringLiteral("09-09-01"));
        pool.field("NUM").set(QString::number(i));
        // The amount is text with a decimal comma: i = 7 gives "1007,50", the same sum that
        // appendPlainly writes as the number 1007.5.
        pool.field("KRE").set(QStringLiteral("%1,50").arg(1000 + i));
        pool.field("OSN").set(QStringLiteral("Оплата по договору %1").arg(i));
        pool.field("nmpl").set(QStringLiteral("~7701000022 ООО Абонент %1").arg(i % 977));
        pool.field("ACCOR").set(QStringLiteral("40702810900000000001"));
        pool.post();
    }
}

// The same receipts appended plainly, one table write per row.
double appendPlainly(const QString& db, const QString& table, int receipts)
{
    tables::createTable(db, table, tables::receiptRecord);
    // The clock starts after the table is created, so opening it and writing the rows are counted
    // but creating it is not.
    const auto start = std::chrono::steady_clock::now();
    dbf::Table t = dbf::Table::open(db, table);
    for (int i = 0; i < receipts; ++i) {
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

// Each round: the pool filled, "Новые" timed, the receipts classified, "В АРХИВ" timed, then the plain append of
// as many rows timed; the ratios of each round are kept, their medians and worst reported.
void BM_IntakeAndArchive(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<double> intake, archive, plain, xIntake, xArchive;
    for (auto _ : state) {
        state.PauseTiming();
        Folder f;
        fillPool(f.db, n);
        state.ResumeTiming();
        // The library's timer adds intake and archiving together, so each is also timed by its own
        // clock and gets its own counters.
        auto start = std::chrono::steady_clock::now();
        const int added = statements::takeInReceipts(f.db).added;
        intake.push_back(seconds(start));
        state.PauseTiming();
        {
            // The block closes this table before archiving starts. Every receipt gets the same
            // NBAL value that the plain rows carry.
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
        archive.push_back(seconds(start));
        state.PauseTiming();
        if (added != n || moved != n)
            state.SkipWithError("not every receipt was taken in and archived");
        // The table is made in this round's own folder, so it meets no "plain" table of an earlier
        // round.
        plain.push_back(appendPlainly(f.db, QStringLiteral("plain"), n));
        // Dividing within the round lets a slow spell of the machine weigh on both sides: 300 ms
        // of intake against 100 ms of appending gives 3, and about 3 again if both take twice as
        // long.
        xIntake.push_back(intake.back() / plain.back());
        xArchive.push_back(archive.back() / plain.back());
        // The library stops its timer itself when the loop ends, so the timer has to be running by
        // then.
        state.ResumeTiming();
    }
    state.counters["intake_ms"] = bench::median(intake) * 1000;
    state.counters["archive_ms"] = bench::median(archive) * 1000;
    state.counters["append_ms"] = bench::median(plain) * 1000;
    // This is the median of the rounds' ratios, which need not equal intake_ms divided by
    // append_ms.
    state.counters["x_append_intake"] = bench::median(xIntake);
    state.counters["x_append_intake_worst"] = bench::worst(xIntake);
    state.counters["x_append_archive"] = bench::median(xArchive);
    state.counters["x_append_archive_worst"] = bench::worst(xArchive);
}

} // namespace

BENCHMARK(BM_IntakeAndArchive)
    ->Apply([](benchmark::internal::Benchmark* b) {
        // The sizes are read while the benchmark is being registered, before main runs, so the
        // variable has to be set when the program starts. With five rounds for each size, the
        // median is the third value in order.
        for (int n : sizes())
            b->Arg(n);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The deposit deals' operation search over the payments and receipts archives of two months, 50,000 documents
// each (ZELTO_BENCH_ROWS to change; ZELTO_BENCH_DIR keeps them), against reading the same files' records with
// the fields the search uses.
#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"
#include "securities/deposits.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

// Times securities::searchOperations over four generated archives and sets it against merely
// touching the bytes of the fields it needs. Archives generates the tables that do not exist yet
// and is shared by both benchmarks, built on first use outside the timed loops. BM_OperationSearch
// first measures the plain reading itself, then reports how many times longer the search takes.
// The dates and article prefixes feed both the generator and the search, so a change to them
// alters both sides.
int rows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 50000;
}

const QDate kToday(2024, 3, 15);
const QDate kFrom(2024, 2, 14);
// generate picks these by position: the first goes to payments, the other two to receipts.
const QStringList kPrefixes = {QStringLiteral("10401"), QStringLiteral("20201"), QStringLiteral("20202")};

// The fields the search reads: number, amount, basis, bank, operation date, order date, article.
const char* const paymentFields[] = {"NP", "SUM", "OSN", "BNKPOL", "D3", "D4", "NBAL"};
// Matches paymentFields slot by slot: generate writes slot 1 as a number, slots 4 and 5 as dates
// and the rest as text, so both lists need the same order and seven entries.
const char* const receiptFields[] = {"NP", "SUMZ", "GROUND", "BNKPOL", "D1", "D2", "NBAL"};

// An archive of `rows()` documents of `month`, one in twenty of a deposit article, every field the search reads
// filled and the others blank.
void generate(const QString& db, const QString& name, const tables::Layout& layout, const char* const fields[],
              const QDate& month, bool receipts)
{
    dbf::TableWriter w(db, name, tables::fieldList(layout));
    int f[7];
    for (int i = 0; i < 7; ++i)
        f[i] = w.fieldIndex(QString::fromLatin1(fields[i]));
    const int n = rows();
    dbf::RecordBuffer records = w.records();
    for (int i = 0; i < n; ++i) {
        records.beginRecord();
        records.setText(f[0], QString::number(100000 + i));
        // The amounts repeat every 9,973 rows and run from 1000.00 to 372457.00.
        records.setNumber(f[1], 1000.0 + (i % 9973) * 37.25);
        records.setText(f[2], QStringLiteral("Оплата по договору %1 от 01.02.2024 за услуги по передаче электроэнергии")
                                  .arg(i % 4001));
        records.setText(f[3], QStringLiteral("ПАО БАНК %1 г. Москва").arg(i % 53));
        const QDate day = month.addDays(i % month.daysInMonth());
        records.setDate(f[4], day);
        records.setDate(f[5], day.addDays(-1));
        // Of 50,000 documents 2,500 get a deposit article; in receipts these split into 1,250 for
        // each of the two prefixes. The others get 100 to 196 followed by zeros and cannot match a
        // prefix: the closest, 104, gives 10400 and not 10401.
        const QString article = i % 20 == 0 ? (receipts ? (i % 40 == 0 ? kPrefixes[1] : kPrefixes[2]) : kPrefixes[0])
                                            : QStringLiteral("1%1").arg(i % 97, 2, 10, QLatin1Char('0'));
        records.setText(f[6], article + QStringLiteral("000000000000"));
        records.endRecord();
        if (records.count() == 5000)
            w.append(records);
    }
    // Hands over the rows since the last full batch, which are all of them when n is under 5,000.
    w.append(records);
    w.commit();
}

struct Archives {
    std::unique_ptr<QTemporaryDir> temp;
    QString db;
    QString work;
    QStringList tables;

    Archives()
    {
        db = qEnvironmentVariable("ZELTO_BENCH_DIR");
        if (db.isEmpty()) {
            // Created only without ZELTO_BENCH_DIR; otherwise temp stays null and the folder is
            // kept when the program ends.
            temp = std::make_unique<QTemporaryDir>();
            db = temp->path();
        }
        work = QDir(db).filePath(QStringLiteral("work"));
        QDir().mkpath(work);
        for (const QDate& month : {kFrom, kToday}) {
            const QString yymm = month.toString(QStringLiteral("yyMM"));
            const QString doc = QStringLiteral("doc") + yymm, docp = QStringLiteral("docp") + yymm;
            // A table found in a kept folder is used as it is, so a new ZELTO_BENCH_ROWS has no
            // effect until the old tables are removed.
            if (!dbf::Table::exists(db, doc))
                generate(db, doc, tables::paydocRecord, paymentFields, month, false);
            if (!dbf::Table::exists(db, docp))
                generate(db, docp, tables::receiptRecord, receiptFields, month, true);
            tables << doc << docp;
        }
    }
};

Archives& archives()
{
    static Archives a;
    return a;
}

// Every record of the four archives walked, the bytes of each field the search uses touched.
qint64 readUsedFields(const Archives& a)
{
    qint64 sum = 0;
    for (const QString& name : a.tables) {
        dbf::Scan scan(a.db, name);
        // Payment names start with doc as well, so only the longer prefix tells the two kinds
        // apart: doc2402 holds payments, docp2402 receipts.
        const char* const* fields = name.startsWith(QLatin1String("docp")) ? receiptFields : paymentFields;
        int f[7];
        for (int i = 0; i < 7; ++i)
            f[i] = scan.layout().indexOf(QString::fromLatin1(fields[i]));
        scan.forEach([&](const dbf::RecordView& r) {
            for (int i : f)
                for (char c : r.raw(i))
                    sum += c;
        });
    }
    return sum;
}

// Returns the shortest of three runs in seconds, so that a run slowed by other activity or by a
// first read from disk does not count.
template <class Fn>
double best(Fn fn)
{
    double t = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return t;
}

void BM_ReadUsedFields(benchmark::State& state)
{
    Archives& a = archives();
    for (auto _ : state)
        benchmark::DoNotOptimize(readUsedFields(a));
}

void BM_OperationSearch(benchmark::State& state)
{
    Archives& a = archives();
    // Taken before the search loop, as the divisor of x_reading below.
    const double reading = best([&] { benchmark::DoNotOptimize(readUsedFields(a)); });
    securities::OperationSearch search{a.db, a.work, kFrom, kToday, kPrefixes};
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QString failure = securities::searchOperations(search);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!failure.isEmpty())
            state.SkipWithError(failure.toStdString().c_str());
    }
    state.counters["operations"] = double(dbf::Table::open(a.work, QStringLiteral("top")).recordCount());
    // Average search time divided by the reading time: 2 s in total over 5 iterations with 0.1 s
    // of reading gives 4.
    state.counters["x_reading"] = total / double(state.iterations()) / reading;
}

} // namespace

BENCHMARK(BM_ReadUsedFields)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OperationSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

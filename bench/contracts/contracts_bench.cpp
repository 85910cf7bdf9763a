// The contracts window's heavy reads, each against reading the same bytes once with dbf::Scan:
// "Проверка по архиву" of 2,000 contracts of five stages against a period collection of 300,000 rows, and the
// statement of a 30-stage currency contract with the stages' rouble totals over 60 monthly archives of 5,000
// documents (ZELTO_BENCH_ROWS changes the month); and the agency-contracts calendar report of 1,000 contracts over
// twelve archives of 50,000 documents (ZELTO_BENCH_CALENDAR_ROWS changes that month), against a query per contract
// and archive.
#include "../dbf/paydoc_layout.h"
#include "contracts/calendar_report.h"
#include "contracts/archive_check.h"
#include "contracts/contract_registers.h"
#include "contracts/contract_statements.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/table_writer.h"
#include "platform/sheet/workbook.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 2,000 contracts times 5 stages make 10,000 contract-stage pairs, so 300,000 rows give each pair
// 30. The card sums of 300 and 180 written in CheckSetup rest on that ratio: changing one of these
// constants means working those sums out again.
constexpr int kContracts = 2000, kStages = 5, kCollectionRows = 300000;

int monthRows()
{
    // Qt returns 0 when the variable is unset or not a whole number, so both cases, like a
    // negative value, fall back to 5,000.
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 5000;
}

// Sums every byte of every live record of the tables.
void readBytes(const QString& folder, const QStringList& tables, benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        quint64 sum = 0;
        // Reset on each pass, so after the loop it holds the size of one pass, ready to be
        // multiplied by the iteration count.
        bytes = 0;
        for (const QString& t : tables) {
            // Built inside the timed loop, so opening the table is part of the measured time.
            dbf::Scan scan(folder, t);
            scan.forEach([&](const dbf::RecordView& r) {
                for (char c : r.bytes())
                    sum += static_cast<unsigned char>(c);
                bytes += qint64(r.bytes().size());
            });
        }
        // Without this use of the sum the compiler could drop the loop over the bytes.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Writes contract cards and a collection that matches them, once for both benchmarks of the
// archive check. Member order matters: db is worked out from dir, and dir removes the folder when
// the object is destroyed.
struct CheckSetup {
    QTemporaryDir dir;
    QString db = dir.filePath("db");
    QList<contracts::RegisterEntry> registers;

    CheckSetup()
    {
        QDir().mkpath(db);
        // Six registers, each in a current and an archive form, each form with a head table and a
        // stage table: 6 x 2 x 2 = 24 createTable calls. The card rows below go to dgvr and edgvr
        // alone.
        for (int reg = 0; reg <= 5; ++reg) {
            registers.append({reg, QStringLiteral("Реестр %1").arg(reg)});
            for (bool archive : {false, true}) {
                const QString heads = contracts::registerTable(reg, archive);
                tables::createTable(db, heads, tables::contractRecord);
                tables::createTable(db, contracts::stageTableName(heads), tables::contractRecord);
            }
        }
        dbf::TableWriter heads(db, QStringLiteral("dgvr"), tables::fieldList(tables::contractRecord));
        dbf::TableWriter stages(db, QStringLiteral("edgvr"), tables::fieldList(tables::contractRecord));
        // Rows collect in these buffers and reach each table in a single append before its commit.
        dbf::RecordBuffer h = heads.records(), s = stages.records();
        const auto at = [](const dbf::TableWriter& w, const char* f) { return w.fieldIndex(QString::fromLatin1(f)); };
        for (int code = 1; code <= kContracts; ++code) {
            h.beginRecord();
            h.setNumber(at(heads, "COD"), code);
            h.setText(at(heads, "NMPOL"), QStringLiteral("Контрагент %1").arg(code));
            // A head carries the total of its stages: 5 x 300 = 1,500 here and 5 x 180 = 900 in
            // SOPL.
            h.setNumber(at(heads, "SPOD"), 300.0 * kStages);
            h.setNumber(at(heads, "SOPL"), 180.0 * kStages);
            h.endRecord();
            for (int et = 1; et <= kStages; ++et) {
                s.beginRecord();
                s.setNumber(at(stages, "COD"), code);
                s.setNumber(at(stages, "ET"), et);
                s.setText(at(stages, "NMPOL"), QStringLiteral("Контрагент %1").arg(code));
                s.setNumber(at(stages, "SPOD"), 300);
                s.setNumber(at(stages, "SOPL"), 180);
                s.endRecord();
            }
        }
        heads.append(h);
        stages.append(s);
        heads.commit();
        stages.commit();

        // Thirty rows of 10 for each stage, eighteen of them paid: the cards agree with the collection.
        dbf::TableWriter docot(db, QStringLiteral("docot"), tables::fieldList(tables::periodCollection));
        dbf::RecordBuffer d = docot.records();
        for (int i = 0; i < kCollectionRows; ++i) {
            d.beginRecord();
            d.setText(at(docot, "pr"), QStringLiteral("-"));
            // The contract changes with each row, the stage after 2,000 rows, and KVIT after a
            // full round of 10,000. Row 34,567 gets contract 568, stage 3 and, being in round 3,
            // KVIT "0".
            d.setNumber(at(docot, "kdg"), 1 + i % kContracts);
            d.setNumber(at(docot, "edg"), 1 + (i / kContracts) % kStages);
            // Rounds 0 to 2 of each five are marked "1". Thirty rounds make 18 marked rows of 10
            // per stage, which is the 180 in SOPL.
            d.setText(at(docot, "KVIT"), (i / (kContracts * kStages)) % 5 < 3 ? QStringLiteral("1") : QStringLiteral("0"));
            d.setNumber(at(docot, "sumval"), 10);
            d.endRecord();
        }
        docot.append(d);
        docot.commit();
    }
};

std::unique_ptr<CheckSetup> check;
CheckSetup& checkSetup()
{
    // Built on first use, so a run filtered to other benchmarks doesn't pay for it. The library
    // may call a benchmark function several times while choosing the iteration count, and those
    // calls share one setup. There is no lock, so this suits benchmarks registered without
    // threads.
    if (!check)
        check = std::make_unique<CheckSetup>();
    return *check;
}

void BM_ArchiveCheck(benchmark::State& state)
{
    // Fetched before the timed loop, which keeps the writing of 300,000 rows out of the result.
    CheckSetup& s = checkSetup();
    contracts::ArchiveCheckOptions o;
    o.fullHeads = true;
    o.simplifiedHeads = true;
    int findings = 0;
    for (auto _ : state)
        findings = int(contracts::checkArchive(s.db, s.db, s.registers, o).findings.size());
    // The count comes from the last pass and isn't a sum over passes.
    state.counters["findings"] = findings;
}

void BM_ReadCollectionBytes(benchmark::State& state)
{
    CheckSetup& s = checkSetup();
    // The baseline covers docot alone; the head and stage tables are left out of it.
    readBytes(s.db, {QStringLiteral("docot")}, state);
}

struct StatementSetup {
    QTemporaryDir dir;
    QString db = dir.filePath("db");
    QStringList archives;
    contracts::StatementRequest request;

    StatementSetup()
    {
        QDir().mkpath(db);
        // Five years of twelve months give the 60 archives, doc2001 to doc2412.
        for (int year = 20; year <= 24; ++year)
            for (int m = 1; m <= 12; ++m) {
                const QString name = QStringLiteral("doc%1%2").arg(year).arg(m, 2, 10, QLatin1Char('0'));
                // The seed differs for each month (2001 for January 2020), so no two archives are
                // drawn from the same sequence. With 5,000 rows spread over 2,000 contract codes,
                // one contract gets about 2.5 documents an archive, or 150 over the sixty, before
                // deletions.
                benchdbf::generateArchive(db, name, monthRows(), unsigned(year * 100 + m), QDate(2000 + year, m, 1));
                archives << name;
            }
        // These two get no rows here and aren't added to archives, so the byte-reading baseline
        // skips them.
        for (const char* t : {"docz", "doc"})
            tables::createTable(db, QString::fromLatin1(t), tables::paydocRecord);
        // The generator names contracts 0 to 1999 with stages 0 to 4.
        request.code = 7;
        // Stage dates run monthly from 1 February 2020 to 1 July 2022, all inside the requested
        // period. The generator writes EDG from -1 to 3, so of these thirty numbers just 1 to 3
        // occur in the archives.
        for (int et = 1; et <= 30; ++et)
            request.stages.append({et, QStringLiteral("Этап"), QString::number(et), QDate(2020, 1, 1).addMonths(et),
                                   1000, 100, 5000, false});
        // The period spans exactly the months generated above; widen both together.
        request.start = QDate(2020, 1, 1);
        request.end = QDate(2024, 12, 31);
        request.stageRoubles = true;
    }
};

std::unique_ptr<StatementSetup> statement;
StatementSetup& statementSetup()
{
    if (!statement)
        statement = std::make_unique<StatementSetup>();
    return *statement;
}

void BM_Statement(benchmark::State& state)
{
    StatementSetup& s = statementSetup();
    size_t rows = 0;
    for (auto _ : state)
        rows = contracts::contractStatement(s.db, s.request).rows.size();
    state.counters["rows"] = double(rows);
}

void BM_ReadArchivesOnce(benchmark::State& state)
{
    StatementSetup& s = statementSetup();
    readBytes(s.db, s.archives, state);
}

constexpr int kCalendarContracts = 1000;
constexpr int kCalendarQueried = 10;   // the per-contract loop runs over this many contracts; scale by 100

int calendarRows()
{
    // A separate variable from the one in monthRows(), so the two archive sizes can be changed
    // independently.
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_CALENDAR_ROWS");
    return n > 0 ? n : 50000;
}

struct CalendarSetup {
    QTemporaryDir dir;
    QString db = dir.filePath("db");
    QStringList archives;
    QList<contracts::CalendarContract> list;
    QSet<qint64> codes;

    CalendarSetup()
    {
        QDir().mkpath(db);
        for (int m = 1; m <= 12; ++m) {
            // These names also occur in StatementSetup, but each setup has its own temporary
            // folder, so the files don't collide.
            const QString name = QStringLiteral("doc24%1").arg(m, 2, 10, QLatin1Char('0'));
            benchdbf::generateArchive(db, name, calendarRows(), unsigned(4000 + m), QDate(2024, m, 1));
            archives << name;
        }
        // The generator draws codes from 0 to 1999, so about half the documents belong to
        // contracts outside this list, and the report has to pass over them.
        for (int code = 1; code <= kCalendarContracts; ++code) {
            contracts::CalendarContract c{code, QStringLiteral("АГ-%1").arg(code), true, {}};
            // Six stages dated the first of January to June 2024, with first amounts rising from
            // 1,000 to 6,000.
            for (int et = 0; et < 6; ++et)
                c.stages.append({QDate(2024, 1 + et, 1), 1000.0 * (et + 1), 500.0});
            list.append(c);
            // Keep codes in step with list: the payments are gathered by codes, while the sheets
            // are written from list.
            codes.insert(code);
        }
    }
};

std::unique_ptr<CalendarSetup> calendar;
CalendarSetup& calendarSetup()
{
    if (!calendar)
        calendar = std::make_unique<CalendarSetup>();
    return *calendar;
}

// The report as built: one grouped pass per archive, then both sheets.
void BM_CalendarReport(benchmark::State& state)
{
    CalendarSetup& s = calendarSetup();
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    for (auto _ : state) {
        // The payments are gathered anew on each pass, so the measured time covers the archive
        // reads as well as filling the workbook. The workbook isn't saved here.
        const auto paid = contracts::calendarPayments(s.db, s.archives, from, {}, s.codes);
        sheet::Workbook book;
        contracts::writeCalendarReport(book, from, to, int(s.archives.size()), {}, s.list, paid);
        benchmark::DoNotOptimize(paid.size());
    }
}

// The form of a query per contract and archive: each archive read whole for each contract (the archives have no
// index on KDG), over the first ten contracts.
void BM_CalendarQueryPerContract(benchmark::State& state)
{
    CalendarSetup& s = calendarSetup();
    for (auto _ : state) {
        double total = 0;
        for (int code = 1; code <= kCalendarQueried; ++code)
            for (const QString& table : s.archives) {
                // Opened anew for each contract and archive: 10 x 12 = 120 full scans in one
                // iteration.
                const dbf::Scan scan(s.db, table);
                const int kdg = scan.fieldIndex(u"KDG"), sum = scan.fieldIndex(u"SUM");
                // A blank KDG becomes -1, which can't match because the codes start at 1.
                scan.forEach([&](const dbf::RecordView& r) {
                    if (r.number(kdg).value_or(-1) == code)
                        total += r.numberIfAny(sum).value_or(0);
                });
            }
        benchmark::DoNotOptimize(total);
    }
}

void BM_CalendarReadArchives(benchmark::State& state)
{
    CalendarSetup& s = calendarSetup();
    // One pass over the same twelve archives, the floor for both calendar benchmarks above.
    readBytes(s.db, s.archives, state);
}

} // namespace

// Benchmarks run in the order registered, so each heavy read is followed by its baseline, and the
// first of a group builds the setup the others reuse.
BENCHMARK(BM_ArchiveCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCollectionBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadArchivesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarQueryPerContract)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarReadArchives)->Unit(benchmark::kMillisecond);

// The business-unit summary ("Сводная") and the full list of requests
// ("Заявки") over a year of payment archives (12 months of 20,000 documents;
// ZELTO_BENCH_ROWS changes the month), each against reading the same archives'
// bytes with dbf::Scan plus writing as many bytes as the report leaves behind.
#include "../dbf/paydoc_layout.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "requests/full_list.h"
#include "requests/unit_reports.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

int monthRows() {
  const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
  return n > 0 ? n : 20000;
}

const QDate kStart(2024, 1, 1), kEnd(2024, 12, 31);

struct Setup {
  QTemporaryDir dir;
  QString db = dir.filePath("db");
  QString work = dir.filePath("work");
  QStringList archives;

  Setup() {
    QDir().mkpath(db);
    QDir().mkpath(work);
    for (int m = 1; m <= 12; ++m) {
      const QString name =
          QStringLiteral("doc24%1").arg(m, 2, 10, QLatin1Char('0'));
      benchdbf::generateArchive(db, name, monthRows(), unsigned(m),
                                QDate(2024, m, 1));
      archives << name;
    }
    // The request tables the full list reads besides the archives, empty here.
    for (const char *t : {"docz", "doc", "docdel"})
      tables::createTable(db, QString::fromLatin1(t), tables::paydocRecord);
    // The generator spreads the payments over units 0 to 39.
    tables::createTable(db, QStringLiteral("bizp"), tables::businessUnits);
    dbf::Table bizp = dbf::Table::open(db, QStringLiteral("bizp"));
    for (int u = 0; u < 40; ++u) {
      bizp.append();
      bizp.field("NUM").set(QString::number(u));
      bizp.field("NAME").set(QStringLiteral("Бизнес-единица %1").arg(u));
      bizp.post();
    }
    sheet::Workbook().save(
        QDir(db).filePath("otch.xlsx")); // the template "otch.xls"
  }
};

std::unique_ptr<Setup> shared;

Setup &setup() {
  if (!shared)
    shared = std::make_unique<Setup>();
  return *shared;
}

// Every byte of every archive record read, then `outputBytes` written into a
// file of the work folder.
void readAndWrite(Setup &s, qint64 outputBytes, benchmark::State &state) {
  qint64 bytes = 0;
  for (auto _ : state) {
    quint64 sum = 0;
    bytes = 0;
    for (const QString &t : s.archives) {
      dbf::Scan scan(s.db, t);
      scan.forEach([&](const dbf::RecordView &r) {
        for (char c : r.bytes())
          sum += static_cast<unsigned char>(c);
        bytes += r.bytes().size();
      });
    }
    QFile out(QDir(s.work).filePath("bytes.out"));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QByteArray block(1 << 20, 'x');
    for (qint64 left = outputBytes; left > 0; left -= block.size())
      out.write(block.constData(), std::min<qint64>(left, block.size()));
    out.close();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * (bytes + outputBytes));
  state.counters["output_mb"] = double(outputBytes) / 1e6;
}

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

// What the summary leaves: zdoc and the workbook.
qint64 summaryOutput(Setup &s) {
  return fileSize(QDir(s.work).filePath("zdoc.dbf")) +
         fileSize(QDir(s.db).filePath("excel/311224_VAYN.xlsx"));
}

// What the full list leaves: zdoc and obchrees.txt.
qint64 fullListOutput(Setup &s) {
  return fileSize(QDir(s.work).filePath("zdoc.dbf")) +
         fileSize(QDir(s.db).filePath("obchrees.txt"));
}

void BM_UnitSummary(benchmark::State &state) {
  Setup &s = setup();
  for (auto _ : state)
    requests::writeUnitSummary(s.db, s.work, kStart, kEnd, {}, [] {});
  state.counters["output_mb"] = double(summaryOutput(s)) / 1e6;
}

void BM_ReadArchivesWriteSummaryBytes(benchmark::State &state) {
  Setup &s = setup();
  if (!QFile::exists(QDir(s.db).filePath("excel/311224_VAYN.xlsx")))
    requests::writeUnitSummary(s.db, s.work, kStart, kEnd, {}, [] {});
  readAndWrite(s, summaryOutput(s), state);
}

void BM_FullList(benchmark::State &state) {
  Setup &s = setup();
  qint64 lines = 0;
  for (auto _ : state)
    lines = requests::writeFullList(s.db, s.work, kStart, kEnd);
  state.counters["lines"] = double(lines);
  state.counters["output_mb"] = double(fullListOutput(s)) / 1e6;
}

void BM_ReadArchivesWriteListBytes(benchmark::State &state) {
  Setup &s = setup();
  if (!QFile::exists(QDir(s.db).filePath("obchrees.txt")))
    requests::writeFullList(s.db, s.work, kStart, kEnd);
  readAndWrite(s, fullListOutput(s), state);
}

} // namespace

BENCHMARK(BM_ReadArchivesWriteSummaryBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnitSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadArchivesWriteListBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullList)->Unit(benchmark::kMillisecond);

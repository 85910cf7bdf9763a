// Statement readers on generated statements of 100,000 documents (ZELTO_BENCH_ROWS to change): the 1C text by
// keys and the positional DOS text, each against reading the file's bytes, and the whole load with the work
// tables written against appending the same lines through the table engine.
#include "platform/dbf/table.h"
#include "platform/text/codepage.h"
#include "statements/readers.h"
#include "statements/statement_source.h"
#include "statements/work_tables.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>

using namespace statements;

namespace {

const QString kAcc = QStringLiteral("40702810900000000001");

int rows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 100000;
}

// Builds the whole statement in memory: a header with the account's section, then one document
// section for each row, with CRLF line ends.
QByteArray oneC()
{
    QStringList l = {"1CClientBankExchange", "ВерсияФормата=1.02", "Кодировка=Windows", "СекцияРасчСчет",
                     "ДатаНачала=01.02.2008", "НачальныйОстаток=1000000.00", "РасчСчет=" + kAcc,
                     "КонечныйОстаток=2000000.00", "КонецРасчСчет"};
    for (int i = 0; i < rows(); ++i) {
        // Odd documents are paid from our account and even ones are paid into it, so the reader
        // meets both directions in equal shares.
        const bool expense = i % 2;
        // Nine fixed digits and eleven padded ones make a 20-digit account: i = 42 gives
        // "40702810500000000042". The numbers repeat after 100,000 documents.
        const QString other = QStringLiteral("407028105%1").arg(i % 100000, 11, 10, QLatin1Char('0'));
        l << "СекцияДокумент=Платежное поручение" << QStringLiteral("Номер=%1").arg(i + 1) << "Дата=01.02.2008"
          << QStringLiteral("Сумма=%1.%2").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0'))
          << "ПлательщикРасчСчет=" + (expense ? kAcc : other) << "Плательщик=ООО Контрагент " + QString::number(i % 977)
          << "ПлательщикИНН=7701000001" << "ПлательщикКПП=770101001"
          << "ПолучательРасчСчет=" + (expense ? other : kAcc) << "Получатель=ООО Получатель " + QString::number(i % 577)
          << "ПолучательИНН=7702000002" << "ПолучательБИК=044525225"
          << "ПолучательКорсчет=30101810400000000225" << "ПолучательБанк1=ПАО БАНК"
          << "ДатаСписано=01.02.2008" << QStringLiteral("НазначениеПлатежа=Оплата по договору %1 за услуги").arg(i)
          << "КонецДокумента";
    }
    l << "КонецФайла";
    // The bytes have to be in the Windows code page, since the header above declares that
    // encoding.
    return text::encode(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), text::CodePage::Cp1251);
}

// Builds the same kind of statement as fixed-column text: six heading lines, one line for each
// document and three closing lines. The columns used here are also set as numbers in layout(), so
// the two have to change together.
QByteArray positional()
{
    // Columns count from 1: the line is padded to column - 1 characters and the text follows.
    // Padding never shortens a line, so one that is already longer would push the text to the
    // right of its column.
    const auto at = [](QString line, int column, const QString& t) { return line.leftJustified(column - 1) + t; };
    QStringList l = {"ВЫПИСКА", "Счет " + kAcc, at("Входящий остаток", 30, "1 000 000,00"), "", "----", "01.02.08"};
    for (int i = 0; i < rows(); ++i) {
        const QString sum = QStringLiteral("%1,%2").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
        // Read from the inside out: date, number, amount, purpose, sender. The amount takes 14
        // characters from column 20 in odd lines and from column 40 in even ones, so "1007,07" of
        // i = 7 ends in column 33.
        l << at(at(at(at("01.02.08", 10, QStringLiteral(" %1").arg(i % 99999, 5, 10, QLatin1Char('0'))),
                      i % 2 ? 20 : 40, sum.rightJustified(14)), 60, QStringLiteral("Оплата по договору %1").arg(i)),
                141, "ООО Отправитель");
    }
    l << "Итого" << at("Исходящий остаток", 30, "2 000 000,00") << "Подпись";
    return text::encode(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), text::CodePage::Cp866);
}

// The numbers describe the text that positional() writes: 20 and 40 are its two amount columns, 10
// its document number and 60 its purpose.
PositionalSettings layout()
{
    PositionalSettings s;
    s.X0 = 3; s.Y0 = 30; s.X1 = 0; s.Y1 = 30; s.D0 = 20; s.K0 = 40; s.KOM = 10; s.DT = 1; s.LD = 8; s.LN = 60;
    s.STR = 1; s.B = 5; s.E = 2;
    return s;
}

StatementAccount account(int code)
{
    StatementAccount a;
    a.acc = kAcc;
    a.name = QStringLiteral("ПАО БАНК");
    a.code = code;
    return a;
}

struct Files {
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("db"));
    QString oneCPath = dir.filePath(QStringLiteral("1c.txt"));
    QString posPath = dir.filePath(QStringLiteral("pos.txt"));
    Files()
    {
        QDir().mkpath(db);
        // The first element names the pair type, which lets the second be written in plain braces.
        // Each file is closed at the end of its turn, so both are complete before a reader opens
        // them.
        for (const auto& [path, bytes] : {std::pair{oneCPath, oneC()}, {posPath, positional()}}) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
    }
};

Files& files()
{
    // Made on the first call, which the benchmarks place before their loops, so generating the
    // texts is not timed.
    static Files f;
    return f;
}

QByteArray slurp(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Reading the file's bytes and finding its lines: the least any reader does.
qint64 readBytes(const QString& path)
{
    const QByteArray b = slurp(path);
    qint64 lines = 0;
    // memchr returns null when no line feed is left, also when the remaining length is 0, and that
    // ends the loop. Stepping p past each find keeps it from being counted twice.
    for (const char* p = b.constData(), *end = p + b.size(); (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++lines;
    return lines;
}

// The best of a few timed runs of fn, in seconds.
template <class Fn>
double best(Fn fn)
{
    // The starting value only has to exceed any real run. The minimum is kept because other work
    // on the machine can only make a run slower.
    double t = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return t;
}

void readerBench(benchmark::State& state, const QString& path, const std::function<StatementRead(const QByteArray&)>& read)
{
    // The baseline is taken once before the loop. Its runs also bring the file into the system's
    // cache, so the reader does not pay for a cold disk.
    const double bytes = best([&] { benchmark::DoNotOptimize(readBytes(path)); });
    double total = 0;
    qint64 n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Reading the file is part of the measured time, as it is in the baseline, so x_bytes
        // compares whole jobs.
        const StatementRead r = read(slurp(path));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        n = r.lines.size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["lines"] = double(n);
    // Mean time of a run over the baseline: 5 runs taking 1 s together against 0.02 s give 0.2 /
    // 0.02 = 10.
    state.counters["x_bytes"] = total / double(state.iterations()) / bytes;
#ifndef __OPTIMIZE__
    // Reading the bytes is the C library's and the kernel's work, optimized in any build; the reader is not.
    state.SetLabel("unoptimized build: x_bytes is several times what an optimized build gives");
#endif
}

void BM_Read1cKeys(benchmark::State& state)
{
    readerBench(state, files().oneCPath,
                [](const QByteArray& b) { return read1cKeys(b, account(99), QStringLiteral("1c.txt")); });
}

void BM_ReadPositional(benchmark::State& state)
{
    readerBench(state, files().posPath,
                [](const QByteArray& b) { return readPositional(b, account(15), layout(), QStringLiteral("pos.txt")); });
}

// The engine's own appends of the same lines into a fresh table of the statement-line layout.
double appendLines(const QString& db, const StatementRead& read)
{
    // Creating, filling and closing the table all happen inside the timed function, three times
    // over, and the fastest run counts.
    return best([&] {
        tables::createTable(db, QStringLiteral("append"), tables::statementLine);
        dbf::Table t = dbf::Table::open(db, QStringLiteral("append"), dbf::OpenMode::Exclusive);
        for (const StatementLine& line : read.lines) {
            t.append();
            setRecordFromLine(t, line);
            t.post();
        }
    });
}

void BM_Load1cWithWorkTables(benchmark::State& state)
{
    Files& f = files();
    // This untimed read supplies the lines for the baseline, so both sides write the same
    // documents.
    const StatementRead once = readStatement(account(99), f.oneCPath, std::nullopt, {});
    const double append = appendLines(f.db, once);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Reading, parsing and writing the work tables are timed as one, while the baseline only
        // appends lines already parsed.
        writeWorkTables(f.db, kAcc, readStatement(account(99), f.oneCPath, std::nullopt, {}));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_append"] = total / double(state.iterations()) / append;
}

} // namespace

BENCHMARK(BM_Read1cKeys)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadPositional)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Load1cWithWorkTables)->Unit(benchmark::kMillisecond)->Iterations(3);

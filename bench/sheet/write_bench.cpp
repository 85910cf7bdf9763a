// Writing 100,000 rows of 10 columns (numbers and texts, as a report has them): our writer against libxlsxwriter
// with the same cells. The goal is to stay within twice libxlsxwriter's time.
#include "platform/sheet/workbook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;

// The text of a text cell: a few repeat (payee names), most are unique (document numbers).
std::string textOf(int row, int column)
{
    if (column % 2 == 0)
        return "ООО Получатель " + std::to_string(row % 97);
    return "Платежное поручение № " + std::to_string(row) + "/" + std::to_string(column);
}

double numberOf(int row, int column)
{
    return row * 10.25 + column;
}

void BM_ZeltoWorkbook(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state) {
        sheet::Workbook wb;
        sheet::Sheet& s = wb.sheet(1);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c) {
                if (c <= 5)
                    s.set(r, c, numberOf(r, c));
                else
                    s.set(r, c, QString::fromStdString(textOf(r, c)));
            }
        wb.save(file);
    }
    state.counters["cells"] = double(kRows) * kColumns;
}

void BM_Libxlsxwriter(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("bench.xlsx")));
    for (auto _ : state) {
        lxw_workbook* wb = workbook_new(file.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                if (c < 5)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), numberOf(r + 1, c + 1), nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), textOf(r + 1, c + 1).c_str(), nullptr);
            }
        if (workbook_close(wb) != LXW_NO_ERROR)
            state.SkipWithError("libxlsxwriter failed");
    }
    state.counters["cells"] = double(kRows) * kColumns;
}

} // namespace

BENCHMARK(BM_ZeltoWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

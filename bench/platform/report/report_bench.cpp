// Speed of a long register: laying out 5,000 rows in groups with a wrapping memo column, and writing the PDF.
#include "platform/report/engine.h"
#include "platform/report/render.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace report;

namespace {

// Times the two stages of a long register apart: layOut builds the document from rows, while
// writeFile builds it once and then times only the PDF writing. registerRows makes the data and
// registerLayout says where each field goes. The two meet by field name, so N, NAME, DEP, SUM and
// OSN must be spelt alike in both.
Layout registerLayout()
{
    Layout l;
    const auto money = [](const QVariant& v) { return QString::number(v.toDouble(), 'f', 2); };
    l.pageHeader = {.height = 8, .items = {Text{.rect = {0, 0, 190, 6}, .value = [](const Context& c) {
        return QString("Страница %1 из %2").arg(c.page).arg(c.pageCount());
    }}}};
    l.groups = {{.key = fieldKey("DEP"),
                 .header = {.height = 7, .items = {Text{.rect = {0, 0, 190, 6}, .value = fieldText("DEP")}}},
                 .footer = {.height = 7, .items = {Text{.rect = {0, 0, 190, 6}, .value = [](const Context& c) {
                     return QString::number(c.total("group"), 'f', 2);
                 }}}}}};
    l.detail = {.height = 6, .items = {
        Text{.rect = {0, 0, 15, 6}, .value = fieldText("N")},
        Text{.rect = {16, 0, 60, 6}, .value = fieldText("NAME"), .fit = Fit::Wrap},
        Text{.rect = {77, 0, 30, 6}, .value = fieldText("SUM", money), .align = Qt::AlignRight | Qt::AlignVCenter},
        Text{.rect = {110, 0.5, 80, 5}, .value = fieldText("OSN"), .fit = Fit::Stretch},
        Line{.line = {0, 6, 190, 6}}}};
    // The footer reads this total by the name "group", so the two strings must match; the reset at
    // each group makes it a subtotal per DEP.
    l.totals = {{"group", fieldNumber("SUM"), Total::Reset::Group, 0}};
    return l;
}

// DEP uses the whole-number quotient n / 50, so the rows of a group follow each other: rows 1 to
// 49 form group 0, rows 50 to 99 group 1, and row 5000 stands alone in group 100.
MemoryRowSource registerRows(int count)
{
    std::vector<QVariantList> rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back({n, QString("ООО \"Получатель платежа номер %1\"").arg(n), QString("Подразделение %1").arg(n / 50),
                        n * 10.25, QString("Оплата по договору %1 от 01.02.2026 за работы по подстанции").arg(n)});
    // The names must keep the order in which the values were put into each row.
    return MemoryRowSource({"N", "NAME", "DEP", "SUM", "OSN"}, std::move(rows));
}

void layOut(benchmark::State& state)
{
    const Layout layout = registerLayout();
    for (auto _ : state) {
        // Made anew for each pass, so the time includes generating the rows.
        MemoryRowSource rows = registerRows(int(state.range(0)));
        benchmark::DoNotOptimize(buildDocument(layout, rows));
    }
}
BENCHMARK(layOut)->Arg(5000)->Unit(benchmark::kMillisecond);

void writeFile(benchmark::State& state)
{
    MemoryRowSource rows = registerRows(int(state.range(0)));
    const Document doc = buildDocument(registerLayout(), rows);
    QTemporaryDir dir;
    for (auto _ : state)
        writePdf(doc, dir.filePath("register.pdf"));
}
BENCHMARK(writeFile)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

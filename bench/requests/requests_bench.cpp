// Speed of the requests window over 50,000 requests (ZELTO_BENCH_ROWS to change): showing it on a list,
// a search through the whole list that finds nothing, and scrolling the grid from top to bottom.
#include "requests/twnd_z.h"
#include "tables/create.h"
#include "ui/scripted_dialogs.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Drives the requests window without a display and times showing it, a failed search and jumps
// between the ends of the list. main starts the Qt application, then the benchmarks share one
// Setup, which fills docz and creates the window on first use. Each benchmark leaves the window
// hidden, so the next one starts from the same state of visibility.
int rows()
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? n : 50000;
}

// Members are built in order of declaration: dir before db and ws, dialogs before ws, ws before
// window. Destruction runs the other way, so the window goes first and the folder last.
struct Setup {
    QTemporaryDir dir;
    QString db = dir.filePath("db");
    ui::ScriptedDialogs dialogs{[](const QString&) {}};
    ui::Workstation ws{dir.path(), dialogs};
    Twnd_z window{ws};

    Setup()
    {
        QDir().mkpath(db);
        for (const char* t : {"docz", "doc", "docdel", "etdoc"})
            tables::createTable(db, t, tables::paydocRecord);
        dbf::Table t = dbf::Table::open(db, "docz");
        // Picked by i % 4: of 50,000 rows 12,500 have an empty KVIT, 12,500 have А and 25,000 have
        // П.
        const QString states[] = {"", "А", "П", "П"};
        for (int i = 0; i < rows(); ++i) {
            t.append();
            t.field("Z").set("1");
            t.field("N").set(QString::number(i + 1) + "/06");
            t.field("KVIT").set(states[i % 4]);
            t.field("SUMZ").set(1000.0 + i);
            t.field("NMPOL").set(QString("ООО \"Получатель %1\"").arg(i % 977));
            t.field("OSN").set(QString("Счет %1 от 01.03.2006").arg(i));
            t.field("D1").set(QDate(2006, 3, 1 + i % 28));
            t.post();
        }
        ws.state.db_path = db;
        ws.state.work_date = "15.03.2006";
        ws.state.req_mode = 3;
        window.create();
        window.resize(1400, 900);
    }
};

// Made on first use and destroyed before the application, which its window needs.
std::unique_ptr<Setup> shared;

Setup& setup()
{
    if (!shared)
        shared = std::make_unique<Setup>();
    return *shared;
}

void BM_ShowPaymentList(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        s.window.show();
        // Runs the events that show() has queued, so that handling them falls inside the measured
        // time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(s.window.DataSource1->rowCount());
        s.window.hide();
    }
    state.SetItemsProcessed(state.iterations() * rows());
}

void BM_SearchMiss(benchmark::State& state)
{
    Setup& s = setup();
    s.window.show();
    // No generated field contains this text, so the search finds no match to stop at.
    s.window.Edit1->setText("НЕТ ТАКОГО");
    for (auto _ : state)
        s.window.Button4Click();
    state.SetItemsProcessed(state.iterations() * s.window.DataSource1->rowCount());
    s.window.hide();
}

void BM_ScrollGrid(benchmark::State& state)
{
    Setup& s = setup();
    s.window.show();
    for (auto _ : state) {
        s.window.DataSource1->first();
        QApplication::processEvents();
        s.window.DataSource1->last();
        QApplication::processEvents();
    }
    s.window.hide();
}

} // namespace

BENCHMARK(BM_ShowPaymentList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMiss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollGrid)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it must be set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // app is destroyed when main returns, but shared, at namespace scope, only after that; without
    // this line the window would outlive the application.
    shared.reset();
    return 0;
}

// Entry point of the benchmark programs: the Qt application object the code under test expects, offscreen for
// the programs that lay out or show anything.
#include <benchmark/benchmark.h>

#ifdef ZELTO_BENCH_GUI
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

int main(int argc, char** argv)
{
#ifdef ZELTO_BENCH_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

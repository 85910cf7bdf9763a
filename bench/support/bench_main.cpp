// Entry point of the benchmark programs: the Qt application object the code under test expects, offscreen for
// the programs that lay out or show anything.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <exception>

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
    // A failure ends the program normally, so the temporary folders of the data are removed on the way out.
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        benchmark::Shutdown();
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

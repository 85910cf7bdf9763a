// A piece of work measured against `cat` of the files it reads, in the same run: each round runs `cat` of the
// files to /dev/null, then the work, so both see the same load and the same page cache. Wall and CPU times
// (user + system, every thread) of each are taken; the ratios of each round are reported with their median
// and their worst.
#pragma once

#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

namespace bench {

struct Timing {
    double wall = 0; // seconds
    double cpu = 0;  // seconds of user and system time
};

// `cat` of `files` to /dev/null as a child process: its wall time and the CPU time the child used.
Timing catFiles(const QStringList& files);
// A program run to its end with its output thrown away: wall time and the CPU time the child used. Throws
// std::runtime_error when it cannot be started or exits with an error.
Timing runProgram(const QString& program, const QStringList& arguments);
// `work` run in this process: wall time and the CPU time of the whole process (its threads too) meanwhile.
Timing timed(const std::function<void()>& work);

// The benchmark loop: one round of `cat` and work before it (the page cache warmed, not counted), then one
// round per iteration. The iteration time is the work's. Counters: `cat_ms`, `work_ms`, `x_cat` (the median
// of the rounds' work/cat ratios of wall time), `x_cat_worst`, `cpu_x_cat` and `cpu_x_cat_worst` (the same of
// CPU time), `cpu_ms`; the label lists every round's wall/CPU ratios.
void againstCat(benchmark::State& state, const QStringList& files, const std::function<Timing()>& work);

// Sizes from ZELTO_BENCH_ROWS (one size) or the three given.
std::vector<int> sizes(std::initializer_list<int> fallback);

// The median and the largest of the rounds' values (0 for none).
double median(std::vector<double> v);
double worst(const std::vector<double>& v);

} // namespace bench

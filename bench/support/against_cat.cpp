// Rounds of `cat` and the work measured in turn, with the wall and CPU time of each.
#include "against_cat.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves it to the program to declare this variable. It is passed on so that the child gets
// our environment.
extern char** environ;

namespace bench {

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double cpuOf(const rusage& u)
{
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

} // namespace

// Takes a copy because it sorts. An even count gives the mean of the middle two, so {4, 1, 3, 2}
// yields 2.5, and an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

Timing runProgram(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> args{program.toStdString()};
    for (const QString& a : arguments)
        args.push_back(a.toStdString());
    // These pointers lead into the strings of args, so args must be complete by now and must
    // outlive the spawn call.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, so no terminal or pipe slows it down. Its
    // error output stays visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    // The result is an error number, not -1 with errno. The actions are released before it is
    // checked, so a failed start frees them too.
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would add up all those waited
    // for. A wait broken by a signal is repeated.
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + args[0]);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
    return {wall, cpuOf(usage)};
}

Timing catFiles(const QStringList& files)
{
    return runProgram(QStringLiteral("cat"), files);
}

Timing timed(const std::function<void()>& work)
{
    // RUSAGE_SELF covers all threads of the process, so the CPU time can exceed the wall time.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    work();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    getrusage(RUSAGE_SELF, &after);
    return {wall, cpuOf(after) - cpuOf(before)};
}

void againstCat(benchmark::State& state, const QStringList& files, const std::function<Timing()>& work)
{
    // One unmeasured run of each brings the files into the system's cache before the rounds begin.
    catFiles(files);
    work();
    std::vector<double> cat, cpuCat, wall, cpu, ratio, cpuRatio;
    for (auto _ : state) {
        const Timing c = catFiles(files);
        const Timing w = work();
        // This time is used only if the benchmark is registered with UseManualTime.
        state.SetIterationTime(w.wall);
        cat.push_back(c.wall);
        cpuCat.push_back(c.cpu);
        wall.push_back(w.wall);
        cpu.push_back(w.cpu);
        ratio.push_back(w.wall / c.wall);
        // A short cat may report no CPU time at all. The floor of one microsecond prevents a
        // division by zero, so 0.002 s against 0 gives 2000.
        cpuRatio.push_back(w.cpu / std::max(c.cpu, 1e-6));
    }
    state.counters["cat_ms"] = median(cat) * 1000;
    state.counters["cat_cpu_ms"] = median(cpuCat) * 1000;
    state.counters["work_ms"] = median(wall) * 1000;
    state.counters["cpu_ms"] = median(cpu) * 1000;
    state.counters["x_cat"] = median(ratio);
    state.counters["x_cat_worst"] = worst(ratio);
    state.counters["cpu_x_cat"] = median(cpuRatio);
    state.counters["cpu_x_cat_worst"] = worst(cpuRatio);
    // Every round's ratios, wall and CPU, in the order run.
    QString rounds;
    for (size_t i = 0; i < ratio.size(); ++i)
        rounds += QStringLiteral("%1/%2 ").arg(ratio[i], 0, 'f', 2).arg(cpuRatio[i], 0, 'f', 2);
    state.SetLabel(rounds.trimmed().toStdString());
}

std::vector<int> sizes(std::initializer_list<int> fallback)
{
    const int n = qEnvironmentVariableIntValue("ZELTO_BENCH_ROWS");
    return n > 0 ? std::vector<int>{n} : std::vector<int>(fallback);
}

} // namespace bench

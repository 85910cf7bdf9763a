// Stops at every write and sync: a step run in a child process that ends itself (_exit, no clean-up) just before
// its k-th write or sync of tables and journals, for k = 1, 2, ... until a run gets to its end.
#pragma once

#include "platform/dbf/transaction.h"

#include <QString>
#include <cstdio>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Exit codes of the child: stopped at the point, or ran to its end without reaching it.
inline constexpr int kStopped = 77;
inline constexpr int kRanThrough = 0;

// Runs `step` in a child stopped before the first write or sync that `stopHere` picks (by its kind, or by its kind and
// what it is about); returns the child's exit code, or -1 when it did not exit (a signal). An exception in the step is
// printed and gives exit code 1.
inline int runStoppedWhere(const std::function<bool(const dbf::detail::IoPoint&)>& stopHere,
                           const std::function<void()>& step)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        dbf::detail::ioHook = [&](const dbf::detail::IoPoint& s) {
            if (stopHere(s))
                ::_exit(kStopped);
        };
        try {
            step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "step failed: %s\n", e.what());
            ::_exit(1);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(kRanThrough);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs `step` in a child stopped before its k-th write or sync (1-based), as runStoppedWhere.
inline int runStoppedAt(int k, const std::function<void()>& step)
{
    int seen = 0;
    return runStoppedWhere([&](dbf::detail::IoStep) { return ++seen == k; }, step);
}

// For k = 1, 2, ...: `prepare()` builds the folder anew, `step` runs in a child stopped at its k-th write or
// sync, then `check(k)` looks at what the stop left (and what a repeat makes of it). Ends after the first run
// that got to its end (checked too, as k = points + 1). Returns the number of points; 0 after a failure.
inline int forEachCrashPoint(const std::function<void()>& prepare, const std::function<void()>& step,
                             const std::function<void(int k)>& check, int limit = 400)
{
    for (int k = 1; k <= limit; ++k) {
        prepare();
        const int code = runStoppedAt(k, step);
        if (code != kStopped && code != kRanThrough) {
            ADD_FAILURE() << "the step failed in the child stopped at point " << k << " (exit " << code << ")";
            return 0;
        }
        check(k);
        if (::testing::Test::HasFatalFailure())
            return 0;
        if (code == kRanThrough)
            return k - 1;
    }
    ADD_FAILURE() << "more than " << limit << " writes and syncs";
    return 0;
}

} // namespace testsupport

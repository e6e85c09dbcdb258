#pragma once
// The clock and the report line shared by the start-up probe, the baselines and the
// bench driver.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace benchclock {

// How long both sides of the Single-Pane figure wait, idle, after the first paint
// before the press: a person never presses within the first frame.
inline constexpr int kPressDelayMs = 500;

inline long long nowMicroseconds()
{
    // steady_clock is CLOCK_MONOTONIC on Linux: one clock for every process.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Read while the program's own static objects are made: every shared library has
// been loaded and relocated by then, so it splits loading from the rest.
inline const long long loadedAt = nowMicroseconds();

// CPU time of the whole process so far, every thread and the loader included: on a
// shared machine it moves far less with the load than the wall clock does.
inline long long processCpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

inline void report(const char *what, long long value)
{
    std::printf("%s %lld\nloaded-us %lld\ncpu-us %lld\n", what, value, loadedAt, processCpuMicroseconds());
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace benchclock

#pragma once
// Figures shared by the benchmark programs.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchstats {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value at fraction q of the sorted runs, interpolated between neighbours.
inline double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - double(low));
}

// One line: median, interquartile range, min-max and every run in the order taken.
inline void printRuns(const char *name, const char *unit, const std::vector<double> &runs)
{
    if (runs.empty()) {
        std::printf("  %-40s no runs\n", name);
        return;
    }
    std::printf("  %-40s median %8.1f %s  IQR %.1f-%.1f  min-max %.1f-%.1f  [", name, median(runs), unit,
                quantile(runs, 0.25), quantile(runs, 0.75), *std::min_element(runs.begin(), runs.end()),
                *std::max_element(runs.begin(), runs.end()));
    for (double x : runs)
        std::printf(" %.1f", x);
    std::printf(" ]\n");
}

// Ours beside its baseline, with the ratio of the medians against the goal.
inline void printComparison(const char *title, const char *unit, const char *oursName, const std::vector<double> &ours,
                            const char *baseName, const std::vector<double> &base, double goal)
{
    std::printf("\n%s (%zu and %zu runs, alternating)\n", title, ours.size(), base.size());
    printRuns(oursName, unit, ours);
    printRuns(baseName, unit, base);
    const double mo = median(ours), mb = median(base);
    std::printf("  ratio of medians %.2fx (goal at most %.1fx): %s\n", mb > 0 ? mo / mb : 0.0, goal,
                mb > 0 && mo / mb <= goal ? "met" : "NOT met");
}

// Peak resident memory of this process so far.
inline long maxRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace benchstats

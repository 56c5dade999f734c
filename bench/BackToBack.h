// Times ours and a reference back to back in each iteration of a case, so
// that both see the same load, and reports the reference's time and the two
// ratios (wall time and this thread's processor time) as the case's counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace bench_pair {

inline double Seconds(std::chrono::steady_clock::time_point a,
                      std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// This thread's processor time: on a loaded machine, wall time also counts
// the waits for a processor, which fall unevenly on the two sides.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Mean times of one call, in seconds.
struct Times {
    double ours = 0;
    double reference = 0;
    double oursCpu = 0;
    double referenceCpu = 0;
};

// The case's own time is ours (manual time); "<referenceName>_ms", "ratio"
// and "cpu_ratio" are set as counters.
template <class Ours, class Reference>
Times TimeBackToBack(benchmark::State& state, const Ours& ours, const std::string& referenceName,
                     const Reference& reference) {
    Times total;
    for (auto _ : state) {
        const double c0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        ours();
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = CpuSeconds();
        reference();
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = CpuSeconds();
        total.ours += Seconds(t0, t1);
        total.reference += Seconds(t1, t2);
        total.oursCpu += c1 - c0;
        total.referenceCpu += c2 - c1;
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    const Times mean{total.ours / n, total.reference / n, total.oursCpu / n,
                     total.referenceCpu / n};
    state.counters[referenceName + "_ms"] = mean.reference * 1000.0;
    state.counters["ratio"] = mean.ours / mean.reference;
    state.counters["cpu_ratio"] = mean.oursCpu / mean.referenceCpu;
    return mean;
}

} // namespace bench_pair

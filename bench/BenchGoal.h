// A benchmark's goal, declared in one line next to the case it judges:
//
//   BENCH_GOAL_AT_MOST("Ours", "OursReference", 1.2);    // ours <= 1.2 x reference
//   BENCH_GOAL_FASTER("AllCores", "OneWorker", 6.0);     // ours at least 6 x faster
//   BENCH_GOAL_UNDER_MS("GeometryStep", 10.0);           // ours under 10 ms
//   BENCH_GOAL_RATIO_AT_MOST("Read/tiled", "ratio", 1.0); // a case timing both itself
//
// Cases are named as the run prints them without its options ("Case",
// "Case/threads:1"). At the end of the run BenchMain.cpp prints one row per
// goal: both times (the median over repetitions, in the time the case
// reports), the ratio and "met" or "missed". bench/run-all.sh gathers the
// rows of every program into one table.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench_goal {

enum class Kind {
    AtMost, // ours / reference <= bound
    Faster, // reference / ours >= bound
    Under,  // ours below bound milliseconds
    Ratio,  // the case's own counter (ours / reference, timed back to back) <= bound
};

struct Goal {
    Kind kind;
    std::string ours;
    std::string reference; // empty for Under; the counter's name for Ratio
    double bound;
};

inline std::vector<Goal>& Goals() {
    static std::vector<Goal> goals;
    return goals;
}

inline bool Declare(Kind kind, std::string ours, std::string reference, double bound) {
    Goals().push_back({kind, std::move(ours), std::move(reference), bound});
    return true;
}

// For cases that run only once or twice (a whole batch, a report):
// ->Apply(bench_goal::Repeated) gives a median over five repetitions that one
// slow run does not move; the console shows the repetitions' statistics.
inline void Repeated(benchmark::internal::Benchmark* b) {
    b->Repetitions(5)->DisplayAggregatesOnly(true);
}

} // namespace bench_goal

#define BENCH_GOAL_JOIN2(a, b) a##b
#define BENCH_GOAL_JOIN(a, b) BENCH_GOAL_JOIN2(a, b)
#define BENCH_GOAL_DECLARE(kind, ours, reference, bound)                                           \
    [[maybe_unused]] static const bool BENCH_GOAL_JOIN(bench_goal_, __LINE__) =                    \
        ::bench_goal::Declare(kind, ours, reference, bound)
#define BENCH_GOAL_AT_MOST(ours, reference, times)                                                 \
    BENCH_GOAL_DECLARE(::bench_goal::Kind::AtMost, ours, reference, times)
#define BENCH_GOAL_FASTER(ours, reference, times)                                                  \
    BENCH_GOAL_DECLARE(::bench_goal::Kind::Faster, ours, reference, times)
#define BENCH_GOAL_UNDER_MS(ours, ms) BENCH_GOAL_DECLARE(::bench_goal::Kind::Under, ours, "", ms)
#define BENCH_GOAL_RATIO_AT_MOST(ours, counter, times)                                             \
    BENCH_GOAL_DECLARE(::bench_goal::Kind::Ratio, ours, counter, times)

// The machine's state at the start of a benchmark: load average and the
// processors the process may use (its affinity mask, as the program's worker
// pools count them).
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace bench_machine {

inline int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

// The three load averages as /proc/loadavg gives them ("0.12 0.30 0.41").
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

inline void PrintAndRecord() {
    const std::string load = LoadAverage();
    const int cpus = UsableProcessors();
    std::fprintf(stderr, "load average %s, usable processors %d\n", load.c_str(), cpus);
    benchmark::AddCustomContext("load_average", load);
    benchmark::AddCustomContext("usable_processors", std::to_string(cpus));
}

} // namespace bench_machine

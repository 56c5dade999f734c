// Entry point of every benchmark program: Google Benchmark's own, plus the
// machine's load average and the processors this process may use, printed at
// start so a figure can be read against how busy the machine was, and at the
// end a table of the goals declared with BenchGoal.h: each case's median
// against its reference's, the ratio and whether the goal is met.
#include "BenchGoal.h"
#include "BenchMachine.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// The name a goal uses: the case and its arguments, without run options.
std::string CaseName(const benchmark::BenchmarkName& name) {
    std::string s = name.function_name;
    for (const std::string* part : {&name.args, &name.threads})
        if (!part->empty())
            s += "/" + *part;
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
    std::vector<double> seconds;
    std::map<std::string, std::vector<double>> counters;
    // Google Benchmark's own median over repetitions, where it made one.
    std::optional<double> medianSeconds;
    std::map<std::string, double> medianCounters;
    bool failed = false;

    std::optional<double> Seconds() const {
        if (medianSeconds)
            return medianSeconds;
        if (seconds.empty())
            return std::nullopt;
        return Median(seconds);
    }
    std::optional<double> Counter(const std::string& name) const {
        if (const auto it = medianCounters.find(name); it != medianCounters.end())
            return it->second;
        if (const auto it = counters.find(name); it != counters.end() && !it->second.empty())
            return Median(it->second);
        return std::nullopt;
    }
};

// The console's output as usual, every run's time kept for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            Record(run);
        ConsoleReporter::ReportRuns(runs);
    }

    const Figures* Find(const std::string& name) const {
        const auto it = m_figures.find(name);
        return it == m_figures.end() ? nullptr : &it->second;
    }

private:
    void Record(const Run& run) {
        Figures& f = m_figures[CaseName(run.run_name)];
        if (run.error_occurred) {
            f.failed = true;
            return;
        }
        // The time the case reports: real (or manual) time where it asks for
        // it, processor time otherwise.
        const double t =
            run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        const double seconds = t / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") {
                f.medianSeconds = seconds;
                for (const auto& [name, c] : run.counters)
                    f.medianCounters[name] = c.value;
            }
            return;
        }
        f.seconds.push_back(seconds);
        for (const auto& [name, c] : run.counters)
            f.counters[name].push_back(c.value);
    }

    std::map<std::string, Figures> m_figures;
};

std::string Time(double seconds) {
    char buf[32];
    if (seconds >= 1)
        std::snprintf(buf, sizeof buf, "%.3g s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.3g ms", seconds * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.3g µs", seconds * 1e6);
    return buf;
}

std::string Number(const char* format, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

void PrintGoals(const GoalReporter& reporter, const std::string& program) {
    using bench_goal::Kind;
    std::vector<std::string> rows;
    for (const bench_goal::Goal& g : bench_goal::Goals()) {
        const Figures* ours = reporter.Find(g.ours);
        const bool byCounter = g.kind == Kind::Ratio;
        const Figures* ref = g.kind == Kind::Under ? nullptr
                             : byCounter           ? ours
                                                   : reporter.Find(g.reference);
        // Neither side in this run (a filter left them out): no row.
        if (!ours && !ref)
            continue;
        std::string goal, refName = g.reference, oursTime = "—", refTime = "—", ratio = "—";
        int met = -1; // not run
        // Times in seconds; 0 where a side did not run or failed.
        const double o = ours && !ours->failed ? ours->Seconds().value_or(0) : 0;
        if (o > 0)
            oursTime = Time(o);
        switch (g.kind) {
        case Kind::Under:
            goal = "< " + Number("%g", g.bound) + " ms";
            refName = "—";
            if (o > 0)
                met = o * 1e3 < g.bound;
            break;
        case Kind::Ratio: {
            goal = "≤ " + Number("%g", g.bound) + "x";
            refName = "its \"" + g.reference + "\" counter";
            const double r = o > 0 ? ours->Counter(g.reference).value_or(0) : 0;
            if (r > 0) {
                refTime = Time(o / r);
                ratio = Number("%.2fx", r);
                met = r <= g.bound;
            }
            break;
        }
        case Kind::AtMost:
        case Kind::Faster: {
            const double r = ref && !ref->failed ? ref->Seconds().value_or(0) : 0;
            if (r > 0)
                refTime = Time(r);
            const bool atMost = g.kind == Kind::AtMost;
            goal = atMost ? "≤ " + Number("%g", g.bound) + "x"
                          : "≥ " + Number("%g", g.bound) + "x faster";
            if (o > 0 && r > 0) {
                ratio = atMost ? Number("%.2fx", o / r) : Number("%.2fx faster", r / o);
                met = atMost ? o / r <= g.bound : r / o >= g.bound;
            }
            break;
        }
        }
        const char* verdict = met < 0 ? "not run" : met ? "met" : "missed";
        rows.push_back("| " + program + " | " + g.ours + " | " + refName + " | " + goal + " | " +
                       oursTime + " | " + refTime + " | " + ratio + " | " + verdict + " |");
    }
    if (rows.empty())
        return;
    std::printf("\nGoals of %s (medians; load average %s at the end):\n", program.c_str(),
                bench_machine::LoadAverage().c_str());
    std::printf("| program | case | reference | goal | ours | reference | ratio | verdict |\n");
    for (const std::string& row : rows)
        std::printf("%s\n", row.c_str());
    std::fflush(stdout);
}

// The table goes under the console's output only, never into JSON or CSV.
bool ConsoleFormat(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0)
            return std::strcmp(argv[i] + 19, "console") == 0;
    return true;
}

std::string ProgramName(const char* argv0) {
    std::string name = argv0;
    name = name.substr(name.find_last_of('/') + 1);
    const std::string prefix = "orx_bench_";
    if (name.rfind(prefix, 0) == 0)
        name = name.substr(prefix.size());
    return name;
}

} // namespace

int main(int argc, char** argv) {
    bench_machine::PrintAndRecord();
    const bool console = ConsoleFormat(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!console) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        GoalReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                      : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintGoals(reporter, ProgramName(argv[0]));
    }
    benchmark::Shutdown();
    return 0;
}

// Entry point of every benchmark program: Google Benchmark's own, plus the
// machine's load average and the processors this process may use, printed at
// start so a figure can be read against how busy the machine was.
#include "BenchMachine.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    bench_machine::PrintAndRecord();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Times three core operations with Google Benchmark: a memcpy of the embedded Italian string table
 * as the baseline, a parse of that same text into a new StringTable, and GetTypeFromExtension on a
 * path whose extension is upper case.
 */
#include "app/core/FormatTable.h"
#include "app/core/StringTable.h"
#include "resources/EmbeddedStrings.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Reference: a plain copy of the same bytes, so other cases read as ratios.
static void BM_ReferenceMemcpy(benchmark::State& state) {
    const std::string_view text = EmbeddedStringTable(kLangItalian);
    std::vector<char> out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        // DoNotOptimize and ClobberMemory keep the copy from being dropped as unused.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReferenceMemcpy);

static void BM_StringTableParse(benchmark::State& state) {
    const std::string_view text = EmbeddedStringTable(kLangItalian);
    for (auto _ : state) {
        // A fresh table each iteration, so every parse starts empty.
        StringTable table;
        benchmark::DoNotOptimize(table.Parse(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StringTableParse);

static void BM_TypeFromExtension(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTypeFromExtension("/data/site/IR_0042.JPEG"));
}
BENCHMARK(BM_TypeFromExtension);

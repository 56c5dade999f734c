#include "BenchGoal.h"
#include "app/core/BaseApp.h"
#include "document/Project.h"
#include "document/TestAreaFiles.h"
#include "energy/TestAreaProcessing.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/RoiElem.h"

#include "BenchTempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The energy audit's processing run over 50 pairs of 640x480 thermograms, each
// with a named test area. Target: within 1.3x of loading the same 100 images
// with their analysis data once, in the same run. The third case shows what
// rewriting the analysis files costs on the file system the run writes to.
namespace {
namespace fs = std::filesystem;

constexpr int kPairs = 50;

const std::vector<std::string>& Files() {
    static const std::vector<std::string> files = [] {
        KeepImageMemoryForReuse(); // as the program does at start-up
        // Removed at the program's end.
        static const BenchTempDir folder("orx_bench_energy");
        const fs::path& dir = folder.Path();
        std::vector<std::string> out;
        for (int i = 0; i < 2 * kPairs; ++i) {
            const bool outside = i % 2 == 0;
            CxImage img;
            img.Create(640, 480, 8, kFormatIr);
            float* d = img.GetThermalData();
            for (int p = 0; p < 640 * 480; ++p)
                d[p] = static_cast<float>((outside ? 5.0 : 17.0) + 0.001 * (p % 640));
            QUVA_DATA q;
            q.SetEmissivity(0.95);
            q.SetAmbientTemp(20.0);
            q.SetWallSide(outside ? 2 : 1);
            q.SetWallId(1);
            q.SetAirTemp(outside ? 2.0 : 20.0);
            q.SetWallHeight(2.7);
            q.SetMeterScale(1);
            q.SetPixelsPerMetre(200.0);
            img.SetQUVAData(q);
            img.MakeTDib(0, 20, false);
            const long at = img.AddROI(RECT{100, 100, 300, 250}, false, ROI_TAREA, -1.0);
            img.GetROI(at)->m_text.SetText("TA" + std::to_string(i / 2));
            const std::string path = (dir / ("shot" + std::to_string(i) + ".eir")).string();
            img.Save(path, kFormatIr);
            img.SaveZYK(path);
            out.push_back(path);
        }
        theApp.m_project = std::make_shared<Project>();
        for (const std::string& f : out)
            theApp.m_project->AddFile(f);
        return out;
    }();
    return files;
}

// Reference: BM_LoadEachImageOnce. Goal: at most 1.3x it.
void BM_ProcessingRun(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        TestAreaProcessing run(nullptr);
        run.ProcessTestAreas();
        benchmark::DoNotOptimize(theApp.m_Progetto.ValidTACount);
    }
}
BENCHMARK(BM_ProcessingRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadEachImageOnce(benchmark::State& state) {
    const auto& files = Files();
    for (auto _ : state) {
        for (const std::string& f : files) {
            CxImage img;
            img.Load(f, kFormatIr);
            img.LoadZYK(f);
            benchmark::DoNotOptimize(img.GetNumROI());
        }
    }
}
BENCHMARK(BM_LoadEachImageOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_GOAL_AT_MOST("BM_ProcessingRun", "BM_LoadEachImageOnce", 1.3);

// What the file system alone costs the run: reading and rewriting the 100
// analysis files, each through a new file renamed over the old one.
void BM_RewriteEachAnalysisOnce(benchmark::State& state) {
    const auto& files = Files();
    for (auto _ : state) {
        for (const std::string& f : files) {
            CxImage analysis;
            std::string error;
            if (ReadAnalysisCandidate(f, analysis, error) == AnalysisRead::Read)
                benchmark::DoNotOptimize(analysis.SaveZYK(f));
        }
    }
}
BENCHMARK(BM_RewriteEachAnalysisOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

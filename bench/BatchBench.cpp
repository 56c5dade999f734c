// The project batch over 100 thermograms of 640x480 (palette picture with
// scale, JPG) with one worker per core, against the same run on one worker.
// The dialog runs offscreen; a 20 ms timer counts how long the interface
// thread went without serving its events.
#include "app/core/BaseApp.h"
#include "browser/BatchRun.h"
#include "browser/DlgBatch.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 100;

class ThermalFolder {
public:
    ThermalFolder() {
        m_path = fs::temp_directory_path() / ("orx_bench_batch_" + std::to_string(::getpid()));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
        CxImage img;
        img.Create(640, 480, 8, kFormatIr);
        for (int i = 0; i < kFiles; ++i) {
            for (std::uint32_t y = 0; y < 480; ++y)
                for (std::uint32_t x = 0; x < 640; ++x)
                    img.SetThermalValue(x, y, 15.0 + (x + 2 * i) % 640 / 32.0 + y / 48.0);
            img.MakeThermalGain(0, false);
            const std::string path = (m_path / ("T" + std::to_string(1000 + i) + ".sit")).string();
            if (!img.Save(path, kFormatIr))
                throw std::runtime_error(img.GetLastError());
            m_paths.push_back(path);
        }
    }
    ~ThermalFolder() { fs::remove_all(m_path); }
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    fs::path m_path;
    std::vector<std::string> m_paths;
};

const ThermalFolder& Folder() {
    static const ThermalFolder folder;
    return folder;
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "orx_bench_batch";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    KeepImageMemoryForReuse(); // as the program does at start-up
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// One batch in the dialog, as a user starts it.
void RunDialog(int workers, const std::function<void(DlgBatch&)>& run) {
    DlgBatch dlg;
    dlg.OnInitDialog();
    dlg.SetWorkers(workers);
    dlg.m_tasks[0]->setChecked(false);
    dlg.m_tasks[2]->setChecked(true);
    run(dlg);
}

void RunBatch(benchmark::State& state, int workers) {
    App();
    theApp.m_project = std::make_shared<Project>();
    for (const std::string& path : Folder().Paths())
        theApp.m_project->AddFile(path);
    theApp.BatchImg = 6;
    // Whichever case runs first would otherwise pay alone for what stays
    // between runs (the label texts, the files in the page cache, heap pages).
    static const bool warmed = [] {
        RunDialog(BatchRunner::DefaultWorkers(), [](DlgBatch& dlg) { dlg.OnRun(); });
        return true;
    }();
    (void)warmed;
    double maxGapMs = 0, cpu = 0, wall = 0, uiCpu = 0;
    for (auto _ : state) {
        RunDialog(workers, [&](DlgBatch& dlg) {
            QElapsedTimer sinceTick;
            sinceTick.start();
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout,
                             [&] { maxGapMs = std::max(maxGapMs, double(sinceTick.restart())); });
            tick.start(20);
            const double cpu0 = ProcessCpuSeconds(), ui0 = ThreadCpuSeconds();
            QElapsedTimer clock;
            clock.start();
            dlg.OnRun();
            wall += clock.nsecsElapsed() / 1e9;
            cpu += ProcessCpuSeconds() - cpu0;
            uiCpu += ThreadCpuSeconds() - ui0;
            tick.stop();
            if (dlg.LogText().find("100/100") == std::string::npos)
                state.SkipWithError("the run did not reach the last file");
        });
    }
    state.counters["workers"] = workers;
    state.counters["max_event_gap_ms"] = maxGapMs;
    // Cores the run kept busy on average: below the workers on a loaded machine.
    state.counters["cores_used"] = wall > 0 ? cpu / wall : 0;
    // Processor time per file over all threads: it grows when workers slow each
    // other down (shared locks, page faults, memory traffic).
    state.counters["cpu_ms_per_file"] = cpu * 1000 / (kFiles * double(state.iterations()));
    // The interface thread's share (log, progress, paints): it does not shrink with workers.
    state.counters["ui_cpu_ms"] = uiCpu * 1000 / double(state.iterations());
}

void BatchAllCores(benchmark::State& state) {
    RunBatch(state, BatchRunner::DefaultWorkers());
}
// Reference: the same run on one worker.
void BatchOneWorker(benchmark::State& state) {
    RunBatch(state, 1);
}

} // namespace

BENCHMARK(BatchOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BatchAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#pragma once

#include "app/imaging/ImagingTypes.h"
#include "platform/thalix/records/QUVA_DATA.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What one batch run does to each file, read from the dialog before it starts.
struct BatchChoices {
    bool visible = false, palette = false, paletteScale = false, matLab = false;
    int type = 6;   // picture type of the two palette tasks: 4 BMP, 6 JPG, 7 TIF
    double f = 1.0; // enlargement of the palette pictures
    std::array<RGBQUAD, 256> colours{};
    QUVA_DATA display; // gain mode and the manual range (Celsius)
    bool AnyTask() const { return visible || palette || paletteScale || matLab; }
};

// The log's texts in the interface language, taken on the interface thread.
struct BatchTexts {
    std::string visible, ok, failed, notIr, palette, paletteScale;
    static BatchTexts Load();
};

enum class BatchTask { Visible, Palette, PaletteScale };
// "_Vis.jpg", or "_Ir" / "_S" with the extension of the picture type.
std::string BatchSuffix(BatchTask task, int type);

// Runs the chosen tasks on one file, in their fixed order, and gives its log
// text (each task's line ending with "\n"; the counter is not part of it).
std::string RunBatchFile(const std::string& path, const std::string& name,
                         const BatchChoices& choices, const BatchTexts& texts);

// Files whose paths without extension are the same write the same outputs:
// they form one group, run in list order, so the later one writes last as in
// a run on one thread. Groups come in the order of their first file.
std::vector<std::vector<std::size_t>> BatchGroups(const std::vector<std::string>& paths);

// Spreads a run over worker threads, a group of files at a time; the results
// are taken in file order on the interface thread while the workers go on.
// A file's result is given only once the folders of its outputs are flushed,
// so what the log calls done outlives a power cut. The finished files are
// flushed once kFlushFiles of them wait, or kFlushEvery after the last flush
// (looked at every kWatchEvery while the workers are inside long files), and
// at the end.
class BatchRunner {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::size_t kFlushFiles = 16;
    static constexpr std::chrono::seconds kFlushEvery{2};
    static constexpr std::chrono::milliseconds kWatchEvery{250};

    BatchRunner() = default;
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;
    ~BatchRunner();

    void Start(std::vector<std::string> paths, std::vector<std::string> names, BatchChoices choices,
               BatchTexts texts, int workers);
    // Log texts of the files finished since the last call, in file order
    // (index, text); never one before all the earlier files.
    std::vector<std::pair<std::size_t, std::string>> TakeReady();
    // Returns after wait, or as soon as the last file is finished.
    void WaitForEnd(std::chrono::milliseconds wait);
    bool Finished() const { return m_taken == m_paths.size(); }
    std::size_t Taken() const { return m_taken; }
    // Waits for the workers; a run is finished once every result is taken.
    void Join();

    // Workers for a run on this machine: one per core.
    static int DefaultWorkers();
    // The clock the workers time their flushes by (steady_clock by default);
    // set before Start.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

private:
    using Results = std::vector<std::pair<std::size_t, std::string>>;
    // Finished files whose outputs' folders are not flushed yet.
    struct Unflushed {
        Results files;
        std::vector<std::string> folders;
    };

    void Work();
    // Flushes the waiting files every kFlushEvery while the workers run.
    void Watch();
    // Takes the waiting files when due (all of them with force); m_flushMutex held.
    Unflushed TakeDue(bool force);
    // Flushes their folders, then gives their results.
    void Flush(Unflushed batch);
    // Makes the finished files' results available to TakeReady.
    void Publish(Results& finished);

    std::vector<std::string> m_paths, m_names;
    BatchChoices m_choices;
    BatchTexts m_texts;
    std::vector<std::vector<std::size_t>> m_groups;
    std::atomic<std::size_t> m_nextGroup{0};
    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::size_t m_doneCount = 0;
    std::vector<std::string> m_results;
    std::vector<char> m_done;
    std::size_t m_taken = 0;
    std::vector<std::thread> m_threads;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };

    std::mutex m_flushMutex;
    std::condition_variable m_watchWake;
    Unflushed m_unflushed;
    std::chrono::steady_clock::time_point m_lastFlush;
    bool m_stopWatch = false;
    std::thread m_watcher;
};

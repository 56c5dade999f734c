#include "browser/FolderListing.h"
#include "browser/ThumbnailThread.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 500;

// 500 photo-like 640x480 JPEGs, each a little different, in a folder of their
// own that goes with the program.
class PhotoFolder {
public:
    PhotoFolder() {
        m_path = fs::temp_directory_path() / ("orx_bench_browser_" + std::to_string(::getpid()));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> noise(-6, 6);
        CxImage img;
        img.Create(640, 480, 24);
        img.SetJpegQuality(90);
        for (int i = 0; i < kFiles; ++i) {
            for (std::uint32_t y = 0; y < 480; ++y) {
                std::uint8_t* row = img.GetBits(y);
                for (std::uint32_t x = 0; x < 640; ++x) {
                    const int r = static_cast<int>((x + 3 * i) % 640 * 200 / 640) + 30 + noise(rng);
                    const int g = static_cast<int>(y * 180 / 480) + 40 + noise(rng);
                    const int b = static_cast<int>(((x + y + i) % 256) / 2) + 60 + noise(rng);
                    row[3 * x] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
                    row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
                    row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
                }
            }
            const std::string name = "IMG_" + std::to_string(1000 + i) + ".jpg";
            if (!img.Save((m_path / name).string(), kFormatJpg))
                throw std::runtime_error(img.GetLastError());
        }
    }
    ~PhotoFolder() { fs::remove_all(m_path); }
    std::string Folder() const { return m_path.string() + "/"; }

private:
    fs::path m_path;
};

const PhotoFolder& Photos() {
    static const PhotoFolder folder;
    return folder;
}

std::vector<std::string> ListJpegs(benchmark::State& state) {
    std::vector<std::string> names;
    std::string error;
    if (!ListFolderFiles(Photos().Folder(), 6, {}, names, error) || names.size() != kFiles)
        state.SkipWithError("the folder did not list");
    return names;
}

// Listing the folder and making every thumbnail as the browser does: the
// thumbnail thread with its helpers, until the last one is handed over.
void BrowserThumbnails_Routine(benchmark::State& state) {
    Photos(); // made before the clock runs
    ThumbnailThread thread;
    double firstMs = 0;
    for (auto _ : state) {
        std::promise<bool> done;
        std::size_t delivered = 0;
        const auto start = std::chrono::steady_clock::now();
        thread.Start(
            Photos().Folder(), ListJpegs(state), ThumbSettings{},
            [&](int, const QImage& thumb) {
                benchmark::DoNotOptimize(thumb.constBits());
                // Only the worker thread hands over.
                if (delivered++ == 0)
                    firstMs += std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            },
            [&done](bool completed) { done.set_value(completed); });
        if (!done.get_future().get() || delivered != kFiles)
            state.SkipWithError("the thumbnails did not all arrive");
        thread.Stop(); // joins the finished run
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.counters["decoders"] = ThumbDecoderCount();
    // How long the list waits for its first thumbnail, listing included.
    state.counters["first_ms"] = benchmark::Counter(firstMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BrowserThumbnails_Routine)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Reference: every file decoded in full, then shrunk, one after the other.
void BrowserThumbnails_FullDecodeReference(benchmark::State& state) {
    Photos();
    for (auto _ : state) {
        for (const std::string& name : ListJpegs(state)) {
            CxImage image;
            image.Load(Photos().Folder() + name, kFormatJpg);
            image.ThumbSmart(100, 75, 1);
            const QImage thumb = ImageToQImage(image);
            benchmark::DoNotOptimize(thumb.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BrowserThumbnails_FullDecodeReference)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace

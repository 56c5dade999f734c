// The file browser's thumbnails of a folder of 500 photo-like JPEGs: the
// thumbnail thread as the browser runs it (its helpers decoding ahead), and
// the thumbnail maker alone on one thread, each against a reference on the
// same threads that decodes every file in full with TurboJPEG and shrinks it
// with OpenCV's area averaging (outside libraries only). Beside them a folder
// of large photographs, whose thumbnails are read at a reduced scale, against
// TurboJPEG's own scaled decode plus the same shrink on the same threads.
#include "BenchGoal.h"
#include "BenchTempDir.h"
#include "browser/FolderListing.h"
#include "browser/ThumbnailThread.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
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
        KeepImageMemoryForReuse(); // as the program does at start-up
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

// The same thumbnails made one after the other on the calling thread: the
// thumbnail maker alone, against the reference on one thread below.
void BrowserThumbnails_OneThread(benchmark::State& state) {
    Photos();
    const ThumbSettings settings;
    for (auto _ : state) {
        for (const std::string& name : ListJpegs(state)) {
            const QImage thumb = MakeThumbnail(Photos().Folder() + name, settings);
            benchmark::DoNotOptimize(thumb.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BrowserThumbnails_OneThread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A file's bytes into file, and the size of the JPEG picture they hold;
// false when TurboJPEG reads no JPEG header there.
bool ReadJpegHeader(tjhandle handle, const std::string& path, std::vector<std::uint8_t>& file,
                    int& w, int& h) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    file.resize(std::size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
    int sub = 0, space = 0;
    return tjDecompressHeader3(handle, file.data(), static_cast<unsigned long>(file.size()), &w, &h,
                               &sub, &space) == 0;
}

// One file decoded in full by TurboJPEG, shrunk to fit the same 100x75 box by
// OpenCV's area averaging and handed over as a picture: outside libraries
// only, so none of our costs sits on both sides.
QImage FullDecodeThumb(tjhandle handle, const std::string& path, std::vector<std::uint8_t>& file,
                       std::vector<std::uint8_t>& pixels) {
    int w = 0, h = 0;
    if (!ReadJpegHeader(handle, path, file, w, h))
        return {};
    pixels.resize(std::size_t(w) * std::size_t(h) * 3);
    if (tjDecompress2(handle, file.data(), static_cast<unsigned long>(file.size()), pixels.data(),
                      w, 0, h, TJPF_RGB, 0) != 0)
        return {};
    const double fit = std::min(100.0 / w, 75.0 / h);
    const int tw = std::max(1, int(w * fit + 0.5)), th = std::max(1, int(h * fit + 0.5));
    QImage thumb(tw, th, QImage::Format_RGB888);
    cv::Mat out(th, tw, CV_8UC3, thumb.bits(), std::size_t(thumb.bytesPerLine()));
    cv::Mat full(h, w, CV_8UC3, pixels.data());
    // Whole-number steps first take OpenCV's fast averaging of k x k blocks;
    // the last step averages areas over what is left.
    const int k = std::min(w / tw, h / th);
    if (k >= 2) {
        cv::Mat part;
        cv::resize(full, part, cv::Size(w / k, h / k), 0, 0, cv::INTER_AREA);
        cv::resize(part, out, out.size(), 0, 0, cv::INTER_AREA);
    } else {
        cv::resize(full, out, out.size(), 0, 0, cv::INTER_AREA);
    }
    return thumb;
}

using DecodeThumb = QImage (*)(tjhandle handle, const std::string& path,
                               std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& pixels);

// The thumbnails of a folder's named files made by decode on this thread and
// threads - 1 helpers, each taking the next file; false when one did not decode.
bool DecodeOnThreads(int threads, const std::string& folder, const std::vector<std::string>& names,
                     DecodeThumb decode) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        tjhandle handle = tjInitDecompress();
        std::vector<std::uint8_t> file, pixels;
        for (std::size_t i = next++; i < names.size(); i = next++) {
            const QImage thumb = decode(handle, folder + names[i], file, pixels);
            if (thumb.isNull())
                failed = true;
            benchmark::DoNotOptimize(thumb.constBits());
        }
        tjDestroy(handle);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    return !failed;
}

// Reference: every file decoded in full, then shrunk, on one thread or on as
// many as the thumbnail thread decodes on (its helpers and itself), each
// taking the next file.
void BrowserThumbnails_FullDecodeReference(benchmark::State& state) {
    Photos();
    cv::setNumThreads(1); // the threads are ours: one file each
    const int threads = int(state.range(0));
    for (auto _ : state) {
        const std::vector<std::string> names = ListJpegs(state);
        if (!DecodeOnThreads(threads, Photos().Folder(), names, FullDecodeThumb))
            state.SkipWithError("a photograph did not decode");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BrowserThumbnails_FullDecodeReference)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(ThumbDecoderCount() + 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// 16 photo-like 4000 x 3000 JPEGs, each a little different.
constexpr int kLargeFiles = 16;

class LargePhotoFolder {
public:
    LargePhotoFolder() {
        if (m_dir.Path().empty())
            throw std::runtime_error("no temporary folder for the photographs");
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> noise(-10, 10);
        CxImage img;
        img.Create(4000, 3000, 24);
        img.SetJpegQuality(90);
        for (int i = 0; i < kLargeFiles; ++i) {
            for (std::uint32_t y = 0; y < 3000; ++y) {
                std::uint8_t* row = img.GetBits(y);
                for (std::uint32_t x = 0; x < 4000; ++x) {
                    const bool block = ((x / 150) + (y / 150) + unsigned(i)) % 2 == 0;
                    row[3 * x] = static_cast<std::uint8_t>(
                        std::clamp(int((x + 40 * i) % 4000 * 200 / 4000) + noise(rng), 0, 255));
                    row[3 * x + 1] = static_cast<std::uint8_t>(block ? 190 : 50);
                    row[3 * x + 2] = static_cast<std::uint8_t>(
                        std::clamp(int(y * 255 / 3000) + noise(rng), 0, 255));
                }
            }
            const std::string name = "DSC_" + std::to_string(1000 + i) + ".jpg";
            if (!img.Save((m_dir.Path() / name).string(), kFormatJpg))
                throw std::runtime_error(img.GetLastError());
            m_names.push_back(name);
        }
    }
    std::string Folder() const { return m_dir.Path().string() + "/"; }
    const std::vector<std::string>& Names() const { return m_names; }

private:
    BenchTempDir m_dir{"orx_bench_large"};
    std::vector<std::string> m_names;
};

const LargePhotoFolder& LargePhotos() {
    static const LargePhotoFolder folder;
    return folder;
}

// The large photographs' thumbnails as the browser makes them.
void BrowserLargeThumbnails_Routine(benchmark::State& state) {
    LargePhotos();
    ThumbnailThread thread;
    for (auto _ : state) {
        std::promise<bool> done;
        std::size_t delivered = 0;
        thread.Start(
            LargePhotos().Folder(), LargePhotos().Names(), ThumbSettings{},
            [&](int, const QImage& thumb) {
                benchmark::DoNotOptimize(thumb.constBits());
                ++delivered;
            },
            [&done](bool completed) { done.set_value(completed); });
        if (!done.get_future().get() || delivered != std::size_t(kLargeFiles))
            state.SkipWithError("the thumbnails did not all arrive");
        thread.Stop();
    }
    state.SetItemsProcessed(state.iterations() * kLargeFiles);
    state.counters["decoders"] = ThumbDecoderCount();
}
BENCHMARK(BrowserLargeThumbnails_Routine)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// One file decoded by TurboJPEG at the largest scale that still covers the
// 100 x 75 box, then shrunk to fit it by OpenCV's area averaging.
QImage ScaledDecodeThumb(tjhandle handle, const std::string& path, std::vector<std::uint8_t>& file,
                         std::vector<std::uint8_t>& pixels) {
    int w = 0, h = 0;
    if (!ReadJpegHeader(handle, path, file, w, h))
        return {};
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int sw = w, sh = h;
    for (int i = 0; i < count; ++i) {
        const int fw = TJSCALED(w, factors[i]), fh = TJSCALED(h, factors[i]);
        if (fw >= 100 && fh >= 75 && fw * fh < sw * sh) {
            sw = fw;
            sh = fh;
        }
    }
    pixels.resize(std::size_t(sw) * std::size_t(sh) * 3);
    if (tjDecompress2(handle, file.data(), static_cast<unsigned long>(file.size()), pixels.data(),
                      sw, 0, sh, TJPF_RGB, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0)
        return {};
    const double fit = std::min(100.0 / sw, 75.0 / sh);
    const int tw = std::max(1, int(sw * fit + 0.5)), th = std::max(1, int(sh * fit + 0.5));
    QImage thumb(tw, th, QImage::Format_RGB888);
    cv::Mat out(th, tw, CV_8UC3, thumb.bits(), std::size_t(thumb.bytesPerLine()));
    cv::resize(cv::Mat(sh, sw, CV_8UC3, pixels.data()), out, out.size(), 0, 0, cv::INTER_AREA);
    return thumb;
}

// Reference: TurboJPEG's scaled decode plus the shrink, on as many threads as
// the thumbnail thread decodes on (its helpers and itself).
void BrowserLargeThumbnails_ScaledDecodeReference(benchmark::State& state) {
    LargePhotos();
    cv::setNumThreads(1);
    const int threads = int(state.range(0));
    const std::vector<std::string>& names = LargePhotos().Names();
    for (auto _ : state)
        if (!DecodeOnThreads(threads, LargePhotos().Folder(), names, ScaledDecodeThumb))
            state.SkipWithError("a photograph did not decode");
    state.SetItemsProcessed(state.iterations() * kLargeFiles);
}
BENCHMARK(BrowserLargeThumbnails_ScaledDecodeReference)
    ->ArgName("threads")
    ->Arg(ThumbDecoderCount() + 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCH_GOAL_AT_MOST("BrowserLargeThumbnails_Routine",
                   "BrowserLargeThumbnails_ScaledDecodeReference/threads:" +
                       std::to_string(ThumbDecoderCount() + 1),
                   1.1);

} // namespace

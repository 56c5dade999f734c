// The project batch over 100 thermograms of 640x480 (palette picture with
// scale, JPG) with one worker per core, against the same run on one worker.
// Target: the workers' speed-up at least 0.75 times the usable processors.
// The dialog runs offscreen; a 20 ms timer counts how long the interface
// thread went without serving its events.
//
// BatchOutsideReference does each file's work with no code of ours: the
// file's blocks walked by hand with zlib's CRC check (the thermal file is our
// own format, so no outside library reads it), the temperatures mapped over
// their range onto the same palette, the same scale strip drawn with Qt's
// QPainter (bar, ticks, labels), and the JPG written by TurboJPEG at the same
// quality and subsampling; one thread, and one thread per core over the same
// files. It shows what a file costs us against the libraries alone.
#include "BenchGoal.h"
#include "app/core/BaseApp.h"
#include "browser/BatchRun.h"
#include "browser/DlgBatch.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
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

// One file as the reference does it (see the top of the file); false when
// the file is not readable.
class OutsideFile {
public:
    bool Run(const std::string& path) {
        if (!Read(path) || !Parse())
            return false;
        Draw();
        return Write(path.substr(0, path.rfind('.')) + "_ref.jpg");
    }
    ~OutsideFile() {
        if (m_tj)
            tjDestroy(m_tj);
        tjFree(m_jpeg);
    }

private:
    static std::uint32_t U32(const unsigned char* p) {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    bool Read(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        std::fseek(f, 0, SEEK_END);
        m_file.resize(std::size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        const bool ok = std::fread(m_file.data(), 1, m_file.size(), f) == m_file.size();
        std::fclose(f);
        return ok;
    }
    // Header, then tag, length, payload and CRC-32 per block up to IEND.
    bool Parse() {
        const unsigned char* b = m_file.data();
        std::size_t at = 12;
        m_temps = nullptr;
        m_colours = nullptr;
        while (at + 12 <= m_file.size()) {
            const std::uint32_t len = U32(b + at + 4);
            if (len > m_file.size() - at - 12)
                return false;
            // Over the tag and the payload.
            const uLong crc = crc32(crc32(0, b + at, 4), b + at + 8, len);
            if (crc != U32(b + at + 8 + len))
                return false;
            const unsigned char* payload = b + at + 8;
            if (std::memcmp(b + at, "HEAD", 4) == 0) {
                m_w = int(U32(payload));
                m_h = int(U32(payload + 4));
            } else if (std::memcmp(b + at, "PICT", 4) == 0) {
                m_colours = payload + 4;
            } else if (std::memcmp(b + at, "TEMP", 4) == 0) {
                m_temps = payload;
            } else if (std::memcmp(b + at, "IEND", 4) == 0) {
                break;
            }
            at += 12 + len;
        }
        return m_temps && m_colours && m_w > 0 && m_h > 0;
    }
    void Draw() {
        const std::size_t n = std::size_t(m_w) * std::size_t(m_h);
        std::vector<float>& t = m_values;
        t.resize(n);
        std::memcpy(t.data(), m_temps, n * sizeof(float));
        float lo = INFINITY, hi = -INFINITY;
        for (const float v : t)
            if (v > -999.0f) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        if (!(hi > lo))
            hi = lo + 1.0f;
        std::array<QRgb, 256> lut{};
        for (int i = 0; i < 256; ++i) {
            const unsigned char* c = m_colours + 4 * i;
            lut[std::size_t(i)] = qRgb(c[2], c[1], c[0]);
        }
        // The strip's width for a 640x480 picture.
        const int strip = 120;
        if (m_picture.width() != m_w + strip || m_picture.height() != m_h)
            m_picture = QImage(m_w + strip, m_h, QImage::Format_RGB32);
        const float k = 255.0f / (hi - lo);
        for (int y = 0; y < m_h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(m_picture.scanLine(y));
            const float* v = t.data() + std::size_t(y) * std::size_t(m_w);
            for (int x = 0; x < m_w; ++x)
                row[x] = lut[std::size_t(std::clamp(int((v[x] - lo) * k), 0, 255))];
        }
        QPainter p(&m_picture);
        const int x0 = m_w, bar = 1.5 * 24, top = 37, height = m_h - 75;
        p.fillRect(x0, 0, strip, m_h, Qt::white);
        for (int y = 0; y < height; ++y)
            p.fillRect(x0 + 6, top + y, bar - 6, 1,
                       QColor(lut[std::size_t(std::clamp(255 - y * 255 / (height - 1), 0, 255))]));
        p.setPen(Qt::black);
        p.drawRect(x0 + 5, top, bar - 5, height);
        p.setPen(Qt::red);
        p.drawLine(x0 + bar + 6, top, x0 + bar + 6, top + height);
        QFont font = p.font();
        font.setPixelSize(18);
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        for (int i = 0; i <= 10; ++i) {
            const int y = top + height - i * height / 10;
            p.drawLine(x0 + bar + 6, y, x0 + bar + 15, y);
            if (i % 2 == 0)
                p.drawText(x0 + bar + 20, y + 6, QString::number(lo + (hi - lo) * i / 10, 'f', 1));
        }
        p.drawText(x0 + 6, top - 8, QString::number(hi, 'f', 1) + QStringLiteral(" C"));
        p.drawText(x0 + 6, m_h - 8, QString::number(lo, 'f', 1) + QStringLiteral(" C"));
    }
    bool Write(const std::string& target) {
        if (!m_tj)
            m_tj = tjInitCompress();
        // The buffer of the last file is reused; its size goes in.
        unsigned long& size = m_jpegSize;
        if (tjCompress2(m_tj, m_picture.constBits(), m_picture.width(),
                        int(m_picture.bytesPerLine()), m_picture.height(), TJPF_BGRX, &m_jpeg,
                        &size, TJSAMP_420, 90, 0) != 0)
            return false;
        std::FILE* f = std::fopen(target.c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(m_jpeg, 1, size, f) == size;
        return std::fclose(f) == 0 && ok;
    }

    std::vector<unsigned char> m_file;
    std::vector<float> m_values;
    const unsigned char* m_temps = nullptr;
    const unsigned char* m_colours = nullptr;
    int m_w = 0, m_h = 0;
    QImage m_picture;
    tjhandle m_tj = nullptr;
    unsigned char* m_jpeg = nullptr;
    unsigned long m_jpegSize = 0;
};

void RunOutside(benchmark::State& state, int threads) {
    App(); // QPainter's fonts
    const std::vector<std::string>& paths = Folder().Paths();
    for (auto _ : state) {
        std::atomic<std::size_t> next{0};
        std::atomic<int> failed{0};
        auto work = [&] {
            OutsideFile file;
            for (std::size_t i = next++; i < paths.size(); i = next++)
                if (!file.Run(paths[i]))
                    ++failed;
        };
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(work);
        work();
        for (std::thread& t : pool)
            t.join();
        if (failed > 0)
            state.SkipWithError("a file was not written");
    }
    state.counters["threads"] = threads;
}

void BatchOutsideReference(benchmark::State& state) {
    RunOutside(state, 1);
}
void BatchOutsideReferenceAllCores(benchmark::State& state) {
    RunOutside(state, BatchRunner::DefaultWorkers());
}

} // namespace

BENCHMARK(BatchOutsideReference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Apply(bench_goal::Repeated);
BENCHMARK(BatchOutsideReferenceAllCores)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Apply(bench_goal::Repeated);
BENCHMARK(BatchOneWorker)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Apply(bench_goal::Repeated);
BENCHMARK(BatchAllCores)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Apply(bench_goal::Repeated);
BENCH_GOAL_AT_MOST("BatchOneWorker", "BatchOutsideReference", 1.2);
// Six times on eight processors.
BENCH_GOAL_FASTER("BatchAllCores", "BatchOneWorker", 0.75 * BatchRunner::DefaultWorkers());

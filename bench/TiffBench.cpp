// Reading large TIFF pages on the same bytes in memory, on this one thread,
// against three references: libtiff's own whole-picture RGBA reader
// (TIFFReadRGBAImage), our own whole read of the page (for the small read of
// thumbnails) and libtiff's bare decode of the strips by the route our reader
// takes. Each iteration times the two back to back, so that both see the same
// load; the "ratio" counter is ours over the reference.
#include "BackToBack.h"
#include "BenchGoal.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/codecs/Codecs.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Page { Rgb16OneStrip, PlanarOneStrip, Tiled, JpegOneStrip };

struct PageSpec {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t bits;
    std::uint16_t planar;
    std::uint16_t compression;
    std::uint32_t tile; // 0: strips
    std::uint16_t samples = 3;
    std::uint16_t predictor = PREDICTOR_NONE;
    std::uint32_t rowsPerStrip = 0; // 0: one strip
    // Low bits of noise, as a scan or a photograph has them: the file then
    // compresses as such files do, and inflating costs what it costs there.
    bool noisy = false;
};

PageSpec Spec(Page page) {
    switch (page) {
    case Page::Rgb16OneStrip:
        return {"rgb16_one_deflate_strip_4000x3000", 4000, 3000, 16, PLANARCONFIG_CONTIG,
                COMPRESSION_ADOBE_DEFLATE,           0};
    case Page::PlanarOneStrip:
        return {"rgb8_planes_one_strip_6000x4000", 6000, 4000, 8, PLANARCONFIG_SEPARATE,
                COMPRESSION_ADOBE_DEFLATE,         0};
    case Page::Tiled:
        return {"rgb8_tiles_256_6000x4000", 6000, 4000, 8, PLANARCONFIG_CONTIG,
                COMPRESSION_ADOBE_DEFLATE,  256};
    case Page::JpegOneStrip:
        return {"ycbcr_jpeg_one_strip_6000x4000",
                6000,
                4000,
                8,
                PLANARCONFIG_CONTIG,
                COMPRESSION_JPEG,
                0};
    }
    throw std::logic_error("page");
}

// Smooth shading, as a scan or a rendering has it: the files compress far,
// so decoding is cheap and the cost of turning samples into pixels shows.
std::uint32_t Level(std::uint32_t x, std::uint32_t y, std::uint32_t c, std::uint16_t bits,
                    bool noisy = false) {
    const std::uint32_t v = (x * (c + 2) / 31 + y * (3 - c) / 23) & 0xFF;
    if (!noisy) {
        return bits == 16 ? v * 257 : v;
    }
    const std::uint32_t hash = (x * 73856093u) ^ (y * 19349663u) ^ (c * 83492791u);
    const std::uint32_t noise = (hash >> 7) * 2654435761u >> 24;
    return bits == 16 ? (v << 8 | noise) : std::min(255u, v + (noise & 3));
}

struct MemFile {
    const Bytes* bytes;
    Bytes* out;
    std::uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemFile*>(h);
    const std::uint64_t size = m->out != nullptr ? m->out->size() : m->bytes->size();
    const std::uint8_t* data = m->out != nullptr ? m->out->data() : m->bytes->data();
    const std::uint64_t count =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(n), m->pos < size ? size - m->pos : 0);
    std::memcpy(buf, data + m->pos, count);
    m->pos += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemFile*>(h);
    if (m->out == nullptr) {
        return -1;
    }
    const std::uint64_t end = m->pos + static_cast<std::uint64_t>(n);
    if (end > m->out->size()) {
        m->out->resize(end);
    }
    std::memcpy(m->out->data() + m->pos, buf, static_cast<std::size_t>(n));
    m->pos = end;
    return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemFile*>(h);
    const std::uint64_t size = m->out != nullptr ? m->out->size() : m->bytes->size();
    m->pos = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size) + off;
    return m->pos;
}
int MemClose(thandle_t) {
    return 0;
}
toff_t MemSize(thandle_t h) {
    auto* m = static_cast<MemFile*>(h);
    return m->out != nullptr ? m->out->size() : m->bytes->size();
}
// libtiff takes strips in place from the bytes, as our reader has it do.
int MemMap(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<MemFile*>(h);
    if (m->out != nullptr) {
        return 0;
    }
    *base = const_cast<std::uint8_t*>(m->bytes->data());
    *size = m->bytes->size();
    return 1;
}
void MemUnmap(thandle_t, void*, toff_t) {}

TIFF* OpenMem(MemFile& m, const char* mode) {
    return TIFFClientOpen("bench", mode, &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                          MemUnmap);
}

Bytes Write(const PageSpec& p) {
    Bytes out;
    MemFile m{nullptr, &out};
    TIFF* tif = OpenMem(m, "w");
    if (tif == nullptr) {
        throw std::runtime_error("cannot write the page");
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    const bool jpeg = p.compression == COMPRESSION_JPEG;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 jpeg             ? PHOTOMETRIC_YCBCR
                 : p.samples == 1 ? PHOTOMETRIC_MINISBLACK
                                  : PHOTOMETRIC_RGB);
    if (p.predictor != PREDICTOR_NONE) {
        TIFFSetField(tif, TIFFTAG_PREDICTOR, p.predictor);
    }
    if (jpeg) {
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    }
    const std::uint32_t bytesPerSample = p.bits / 8;
    const auto fill = [&](std::uint8_t* dst, std::uint32_t x0, std::uint32_t y, std::uint32_t n,
                          int plane) {
        for (std::uint32_t x = 0; x < n; ++x) {
            for (std::uint32_t c = 0; c < p.samples; ++c) {
                if (plane >= 0 && c != static_cast<std::uint32_t>(plane)) {
                    continue;
                }
                const std::uint32_t v = Level(x0 + x, y, c, p.bits, p.noisy);
                const std::size_t at = plane >= 0 ? x : std::size_t{x} * p.samples + c;
                if (bytesPerSample == 2) {
                    const auto s = static_cast<std::uint16_t>(v);
                    std::memcpy(dst + 2 * at, &s, 2);
                } else {
                    dst[at] = static_cast<std::uint8_t>(v);
                }
            }
        }
    };
    bool ok = true;
    if (p.tile != 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
        Bytes tile(static_cast<std::size_t>(TIFFTileSize64(tif)));
        const std::size_t rowBytes = std::size_t{p.tile} * p.samples * bytesPerSample;
        for (std::uint32_t ty = 0; ty < p.height && ok; ty += p.tile) {
            for (std::uint32_t tx = 0; tx < p.width && ok; tx += p.tile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t r = 0; r < p.tile && ty + r < p.height; ++r) {
                    fill(tile.data() + r * rowBytes, tx, ty + r, std::min(p.tile, p.width - tx),
                         -1);
                }
                ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        const std::uint32_t rows = p.rowsPerStrip != 0 ? p.rowsPerStrip : p.height;
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
        const int planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
        const std::size_t rowBytes =
            std::size_t{p.width} * (planes == 1 ? p.samples : 1) * bytesPerSample;
        const std::uint32_t strips = (p.height + rows - 1) / rows;
        Bytes strip(rowBytes * rows);
        for (int plane = 0; plane < planes && ok; ++plane) {
            for (std::uint32_t i = 0; i < strips && ok; ++i) {
                const std::uint32_t top = i * rows;
                const std::uint32_t n = std::min(rows, p.height - top);
                for (std::uint32_t y = 0; y < n; ++y) {
                    fill(strip.data() + y * rowBytes, 0, top + y, p.width,
                         planes == 1 ? -1 : plane);
                }
                ok = TIFFWriteEncodedStrip(tif, i + static_cast<std::uint32_t>(plane) * strips,
                                           strip.data(), static_cast<tmsize_t>(rowBytes * n)) >= 0;
            }
        }
    }
    TIFFClose(tif);
    if (!ok) {
        throw std::runtime_error("cannot write the page");
    }
    return out;
}

const Bytes& PageBytes(Page page) {
    static Bytes pages[4];
    Bytes& bytes = pages[static_cast<int>(page)];
    if (bytes.empty()) {
        bytes = Write(Spec(page));
    }
    return bytes;
}

// Times ours and the reference back to back in each iteration and reports
// both and their ratio against the goal, in wall time and in processor time.
template <class Ours, class Reference>
void TimePair(benchmark::State& state, const char* what, std::size_t fileBytes, const Ours& ours,
              const char* referenceName, const Reference& reference, double goal) {
    KeepImageMemoryForReuse(); // as the program does at start-up
    // Once each untimed, so neither pays for the first touch of memory.
    ours();
    reference();
    const bench_pair::Times t = bench_pair::TimeBackToBack(state, ours, referenceName, reference);
    state.counters["file_kb"] = static_cast<double>(fileBytes) / 1024.0;
    std::fprintf(stderr,
                 "TIFF %s: ours %.0f ms, %s %.0f ms, ratio %.2f; processor time %.0f / %.0f ms, "
                 "ratio %.2f (goal <= %.2f)\n",
                 what, t.ours * 1000.0, referenceName, t.reference * 1000.0, t.ours / t.reference,
                 t.oursCpu * 1000.0, t.referenceCpu * 1000.0, t.oursCpu / t.referenceCpu, goal);
}

// The whole read against libtiff's whole-picture RGBA reader; no goal is
// set (1.0 shown for scale).
void TiffRead(benchmark::State& state, Page page) {
    const PageSpec spec = Spec(page);
    const Bytes& bytes = PageBytes(page);
    const auto ours = [&] {
        CxImage img;
        if (!img.Decode(bytes.data(), bytes.size(), kFormatTif)) {
            throw std::runtime_error(img.GetLastError());
        }
        benchmark::DoNotOptimize(img.GetBits());
    };
    const auto libtiff = [&] {
        MemFile m{&bytes, nullptr};
        TIFF* tif = OpenMem(m, "r");
        std::vector<std::uint32_t> raster(std::size_t{spec.width} * spec.height);
        const int ok = tif != nullptr &&
                       TIFFReadRGBAImage(tif, spec.width, spec.height, raster.data(), 0) == 1;
        if (tif != nullptr) {
            TIFFClose(tif);
        }
        if (!ok) {
            throw std::runtime_error("libtiff cannot read the page");
        }
        benchmark::DoNotOptimize(raster.data());
    };
    TimePair(state, spec.name, bytes.size(), ours, "libtiff", libtiff, 1.0);
}

BENCHMARK_CAPTURE(TiffRead, rgb16_one_strip, Page::Rgb16OneStrip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TiffRead, planar_one_strip, Page::PlanarOneStrip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TiffRead, tiled, Page::Tiled)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TiffRead, ycbcr_jpeg_one_strip, Page::JpegOneStrip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
// Each page no slower than libtiff's reader of the same bytes.
BENCH_GOAL_RATIO_AT_MOST("TiffRead/rgb16_one_strip", "ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("TiffRead/planar_one_strip", "ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("TiffRead/tiled", "ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("TiffRead/ycbcr_jpeg_one_strip", "ratio", 1.0);

// The small read of a thumbnail (a copy that covers 100 x 75, shrunk while
// the rows are read) against our whole read of the same bytes. Reference:
// the whole read; goal: ratio <= 1.0, a thumbnail never costing more than
// the picture it shows.
void TiffThumb(benchmark::State& state, Page page) {
    const PageSpec spec = Spec(page);
    const Bytes& bytes = PageBytes(page);
    const auto small = [&] {
        CxImage img;
        if (!codecs::DecodeTiffReduced(img, bytes.data(), bytes.size(), 100, 75)) {
            throw std::runtime_error(img.GetLastError());
        }
        benchmark::DoNotOptimize(img.GetBits());
    };
    const auto whole = [&] {
        CxImage img;
        if (!img.Decode(bytes.data(), bytes.size(), kFormatTif)) {
            throw std::runtime_error(img.GetLastError());
        }
        benchmark::DoNotOptimize(img.GetBits());
    };
    TimePair(state, (std::string(spec.name) + " thumbnail").c_str(), bytes.size(), small,
             "whole_read", whole, 1.0);
}

BENCHMARK_CAPTURE(TiffThumb, rgb16_one_strip, Page::Rgb16OneStrip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TiffThumb, planar_one_strip, Page::PlanarOneStrip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TiffThumb, tiled, Page::Tiled)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(TiffThumb, ycbcr_jpeg_one_strip, Page::JpegOneStrip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCH_GOAL_RATIO_AT_MOST("TiffThumb/rgb16_one_strip", "ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("TiffThumb/planar_one_strip", "ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("TiffThumb/tiled", "ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("TiffThumb/ycbcr_jpeg_one_strip", "ratio", 1.0);

// Deflated 4000 x 3000 pages, 8 and 16-bit grey and RGB, with and without
// the horizontal predictor, in strips of 16 rows and in one strip.
constexpr int kDeflatePages = 16;

PageSpec DeflateSpec(int i) {
    static const char* const names[kDeflatePages] = {
        "grey8_strips",  "grey8_one_strip",  "grey8_predictor_strips",  "grey8_predictor_one",
        "grey16_strips", "grey16_one_strip", "grey16_predictor_strips", "grey16_predictor_one",
        "rgb8_strips",   "rgb8_one_strip",   "rgb8_predictor_strips",   "rgb8_predictor_one",
        "rgb16_strips",  "rgb16_one_strip",  "rgb16_predictor_strips",  "rgb16_predictor_one"};
    PageSpec p{names[i], 4000, 3000, 8, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE, 0};
    p.samples = (i & 8) != 0 ? 3 : 1;
    p.bits = (i & 4) != 0 ? 16 : 8;
    p.predictor = (i & 2) != 0 ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE;
    p.rowsPerStrip = (i & 1) != 0 ? 0 : 16;
    p.noisy = true;
    return p;
}

const Bytes& DeflateBytes(int i) {
    static Bytes pages[kDeflatePages];
    if (pages[i].empty()) {
        pages[i] = Write(DeflateSpec(i));
    }
    return pages[i];
}

// Our whole read against libtiff's bare decode of the same strips by the
// same route: whole strips with TIFFReadEncodedStrip where the strip fits
// the reader's work limit (the rule the reader itself applies), else rows
// with TIFFReadScanline, into one reused buffer, with nothing turned into
// pixels. Goal: ratio <= 1.15.
void TiffDeflate(benchmark::State& state, int page) {
    const PageSpec spec = DeflateSpec(page);
    const Bytes& bytes = DeflateBytes(page);
    const auto ours = [&] {
        CxImage img;
        if (!img.Decode(bytes.data(), bytes.size(), kFormatTif)) {
            throw std::runtime_error(img.GetLastError());
        }
        benchmark::DoNotOptimize(img.GetBits());
    };
    const auto bare = [&] {
        MemFile m{&bytes, nullptr};
        TIFF* tif = OpenMem(m, "r");
        if (tif == nullptr) {
            throw std::runtime_error("libtiff cannot open the page");
        }
        const std::uint64_t strip = TIFFStripSize64(tif);
        const bool whole =
            strip + std::uint64_t{spec.width} * (spec.samples + 4u) <= codecs::TiffWorkBytes();
        // The buffer is laid on huge pages as the reader's own is: a whole
        // strip of tens of megabytes would otherwise cost more to fault in
        // than to inflate.
        std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> buf(
            static_cast<std::size_t>(whole ? strip : TIFFScanlineSize64(tif)));
        bool ok = true;
        if (whole) {
            for (std::uint32_t i = 0; i < TIFFNumberOfStrips(tif) && ok; ++i) {
                ok = TIFFReadEncodedStrip(tif, i, buf.data(), -1) >= 0;
            }
        } else {
            for (std::uint32_t y = 0; y < spec.height && ok; ++y) {
                ok = TIFFReadScanline(tif, buf.data(), y, 0) >= 0;
            }
        }
        TIFFClose(tif);
        if (!ok) {
            throw std::runtime_error("libtiff cannot decode the page");
        }
        benchmark::DoNotOptimize(buf.data());
    };
    TimePair(state, spec.name, bytes.size(), ours, "libtiff_bare", bare, 1.15);
}

void RegisterDeflate() {
    for (int i = 0; i < kDeflatePages; ++i) {
        const std::string name = std::string("TiffDeflate/") + DeflateSpec(i).name;
        bench_goal::Declare(bench_goal::Kind::Ratio, name, "ratio", 1.15);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [i](benchmark::State& state) { TiffDeflate(state, i); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
}

const bool g_registered = (RegisterDeflate(), true);

} // namespace

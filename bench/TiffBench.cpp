// Reading large TIFF pages against libtiff's own whole-picture RGBA reader
// (TIFFReadRGBAImage) on the same bytes in memory, both on this one thread.
// Each iteration times the two back to back, so that both see the same load;
// the "ratio" counter is ours over libtiff's.
#include "BenchGoal.h"
#include "platform/thalix/CxImage.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
    std::uint32_t tile; // 0: one strip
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
std::uint32_t Level(std::uint32_t x, std::uint32_t y, std::uint32_t c, std::uint16_t bits) {
    const std::uint32_t v = (x * (c + 2) / 31 + y * (3 - c) / 23) & 0xFF;
    return bits == 16 ? v * 257 : v;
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
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    const bool jpeg = p.compression == COMPRESSION_JPEG;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    if (jpeg) {
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    }
    const std::uint32_t bytesPerSample = p.bits / 8;
    const auto fill = [&](std::uint8_t* dst, std::uint32_t x0, std::uint32_t y, std::uint32_t n,
                          int plane) {
        for (std::uint32_t x = 0; x < n; ++x) {
            for (std::uint32_t c = 0; c < 3; ++c) {
                if (plane >= 0 && c != static_cast<std::uint32_t>(plane)) {
                    continue;
                }
                const std::uint32_t v = Level(x0 + x, y, c, p.bits);
                const std::size_t at = plane >= 0 ? x : std::size_t{x} * 3 + c;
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
        const std::size_t rowBytes = std::size_t{p.tile} * 3 * bytesPerSample;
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
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.height);
        const int planes = p.planar == PLANARCONFIG_SEPARATE ? 3 : 1;
        const std::size_t rowBytes = std::size_t{p.width} * (planes == 1 ? 3 : 1) * bytesPerSample;
        Bytes strip(rowBytes * p.height);
        for (int plane = 0; plane < planes && ok; ++plane) {
            for (std::uint32_t y = 0; y < p.height; ++y) {
                fill(strip.data() + y * rowBytes, 0, y, p.width, planes == 1 ? -1 : plane);
            }
            ok = TIFFWriteEncodedStrip(tif, static_cast<std::uint32_t>(plane), strip.data(),
                                       static_cast<tmsize_t>(strip.size())) >= 0;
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

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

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
    // Once each untimed, so neither pays for the first touch of memory.
    ours();
    libtiff();
    double oursTotal = 0;
    double libtiffTotal = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ours();
        const auto t1 = std::chrono::steady_clock::now();
        libtiff();
        const auto t2 = std::chrono::steady_clock::now();
        oursTotal += Seconds(t0, t1);
        libtiffTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["libtiff_ms"] = libtiffTotal / n * 1000.0;
    state.counters["ratio"] = oursTotal / libtiffTotal;
    std::fprintf(stderr, "TIFF %s: ours %.0f ms, libtiff %.0f ms, ratio %.2f\n", spec.name,
                 oursTotal / n * 1000.0, libtiffTotal / n * 1000.0, oursTotal / libtiffTotal);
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

} // namespace

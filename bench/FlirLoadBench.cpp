// FLIR radiometric JPEGs opened as an image (temperatures, records and the
// rendered picture) against the bare decode of the same file with outside
// libraries alone, file reading included on both sides: the 640x480 sample
// (raw values stored plain) and a camera that stores them as a PNG.
#include "BenchGoal.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/flir/FlirFile.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>
#include <vector>

namespace {

constexpr const char* kSample = ORX_TESTDATA_DIR "/thermal/flir/IR_2412.jpg";
constexpr const char* kPngSample = ORX_TESTDATA_DIR "/thermal/flir/ax8.jpg";

bool ReadFile(const char* path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(in);
}

void Load(benchmark::State& state, const char* path) {
    CxImage img;
    for (auto _ : state) {
        if (!img.Load(path)) {
            state.SkipWithError(img.GetLastError());
            break;
        }
        benchmark::DoNotOptimize(img.GetThermalData());
    }
}

// The bare decode a program without our code would write: TurboJPEG for the
// file's picture; the FLIR APP1 segments gathered into the FFF stream; its
// raw values copied, or inflated by libpng where the camera stores a PNG;
// the calibration read from CameraInfo; and the same temperature formula
// evaluated once per raw value present, every pixel then a table look-up.
struct BareFlir {
    tjhandle jpeg = tjInitDecompress();
    std::vector<std::uint8_t> file, fff, picture;
    std::vector<std::uint16_t> raw;
    std::vector<float> table, temperatures;
    int width = 0, height = 0;

    ~BareFlir() { tjDestroy(jpeg); }

    static std::uint32_t Get(const std::uint8_t* p, int n, bool le) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint32_t(p[le ? i : n - 1 - i]) << (8 * i);
        return v;
    }
    static double Float(const std::uint8_t* p, bool le) {
        const std::uint32_t bits = Get(p, 4, le);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    bool Picture() {
        int w = 0, h = 0, sub = 0, space = 0;
        if (tjDecompressHeader3(jpeg, file.data(), static_cast<unsigned long>(file.size()), &w, &h,
                                &sub, &space) != 0)
            return false;
        picture.resize(std::size_t(w) * h * 3);
        return tjDecompress2(jpeg, file.data(), static_cast<unsigned long>(file.size()),
                             picture.data(), w, 0, h, TJPF_BGR, 0) == 0;
    }

    // FLIR APP1 payloads, in the order the camera writes them, into one stream.
    bool Gather() {
        fff.clear();
        std::size_t pos = 2;
        while (pos + 4 <= file.size() && file[pos] == 0xff && file[pos + 1] != 0xda) {
            const std::size_t len = std::size_t(file[pos + 2]) << 8 | file[pos + 3];
            if (pos + 2 + len > file.size())
                return false;
            if (file[pos + 1] == 0xe1 && len > 10 && std::memcmp(&file[pos + 4], "FLIR", 5) == 0)
                fff.insert(fff.end(), file.begin() + std::ptrdiff_t(pos + 12),
                           file.begin() + std::ptrdiff_t(pos + 2 + len));
            pos += 2 + len;
        }
        return fff.size() > 64;
    }

    bool Png(const std::uint8_t* data, std::size_t size, bool le) {
        // libpng's simplified API would make 16-bit grey linear: read the samples as stored.
        struct Source {
            const std::uint8_t* p;
            std::size_t n, at;
        } src{data, size, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
            auto* s = static_cast<Source*>(png_get_io_ptr(p));
            if (n > s->n - s->at)
                png_error(p, "short");
            std::memcpy(out, s->p + s->at, n);
            s->at += n;
        });
        png_read_info(png, info);
        if (int(png_get_image_width(png, info)) != width ||
            int(png_get_image_height(png, info)) != height || png_get_bit_depth(png, info) != 16)
            png_error(png, "size");
        // PNG samples are big-endian; the cameras that write the record
        // little-endian put the bytes the other way round.
        if (!le)
            png_set_swap(png);
        raw.resize(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(raw.data() + std::size_t(y) * width),
                         nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }

    bool Thermal() {
        const std::uint8_t* f = fff.data();
        const std::uint32_t version = Get(f + 20, 4, false); // it tells the byte order
        const bool le = version < 100 || version >= 200;
        const std::uint32_t index = Get(f + 24, 4, le), count = Get(f + 28, 4, le);
        const std::uint8_t *rawRec = nullptr, *camera = nullptr;
        std::size_t rawLen = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = f + index + 32 * i;
            if (e + 32 > f + fff.size())
                return false;
            const std::uint32_t type = Get(e, 2, le), off = Get(e + 12, 4, le),
                                len = Get(e + 16, 4, le);
            if (std::size_t(off) + len > fff.size())
                return false;
            if (type == 1 && !rawRec) {
                rawRec = f + off;
                rawLen = len;
            } else if (type == 0x20 && !camera) {
                camera = f + off;
            }
        }
        if (!rawRec || !camera || rawLen < 32)
            return false;
        const bool rle = Get(rawRec, 2, true) == 2;
        width = int(Get(rawRec + 2, 2, rle));
        height = int(Get(rawRec + 4, 2, rle));
        const std::size_t n = std::size_t(width) * height;
        const std::uint8_t* payload = rawRec + 32;
        if (std::memcmp(payload, "\x89PNG", 4) == 0) {
            if (!Png(payload, rawLen - 32, rle))
                return false;
        } else {
            if (rawLen - 32 < 2 * n)
                return false;
            raw.resize(n);
            std::memcpy(raw.data(), payload, 2 * n);
            if (!rle)
                for (auto& v : raw)
                    v = std::uint16_t(v << 8 | v >> 8);
        }
        const bool cle = Get(camera, 2, true) == 2;
        auto c = [&](std::size_t off) { return Float(camera + off, cle); };
        const double e = c(32), d = c(36), tr = c(40) - 273.15, ta = c(44) - 273.15,
                     tw = c(48) - 273.15, wt = c(52), r1 = c(88), b = c(92), fc = c(96),
                     a1 = c(112), a2 = c(116), b1 = c(120), b2 = c(124), x = c(128),
                     o = double(std::int32_t(Get(camera + 776, 4, cle))), r2 = c(780);
        double rh = c(60);
        rh = rh > 2 ? rh / 100 : rh;
        const double h2o = rh * std::exp(1.5587 + 0.06939 * ta - 0.00027816 * ta * ta +
                                         0.00000068455 * ta * ta * ta);
        const double tau = d == 0
                               ? 1.0
                               : x * std::exp(-std::sqrt(d) * (a1 + b1 * std::sqrt(h2o))) +
                                     (1 - x) * std::exp(-std::sqrt(d) * (a2 + b2 * std::sqrt(h2o)));
        auto signal = [&](double t) { return r1 / (r2 * (std::exp(b / (t + 273.15)) - fc)) - o; };
        const double sw = signal(tw), sa = signal(ta), sr = signal(tr);
        // A plain loop, not std::minmax_element: the compiler makes it branch-free vector code.
        std::uint16_t lo = 0xffff, hi = 0;
        for (const std::uint16_t v : raw) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        table.resize(std::size_t(hi - lo) + 1);
        for (std::size_t i = 0; i < table.size(); ++i) {
            double s = double(lo + i);
            if (wt < 1)
                s = (s - (1 - wt) * sw) / wt;
            const double obj = (s - sa * (1 - tau) - sr * (1 - e) * tau) / e / tau;
            const double t = b / std::log(r1 / (r2 * (obj + o)) + fc) - 273.15;
            table[i] = std::isfinite(t) ? float(t) : -1000.0f;
        }
        temperatures.resize(n);
        const unsigned base = lo;
        std::transform(raw.begin(), raw.end(), temperatures.begin(),
                       [&](std::uint16_t v) { return table[v - base]; });
        return true;
    }

    bool withPicture = true;

    bool Decode(const char* path) {
        return ReadFile(path, file) && (!withPicture || Picture()) && Gather() && Thermal();
    }
};

void BareDecode(benchmark::State& state, const char* path, bool picture = true) {
    BareFlir bare;
    bare.withPicture = picture;
    // Both sides must reach the same temperatures.
    CxImage check;
    if (!bare.Decode(path) || !check.Load(path)) {
        state.SkipWithError("sample not decoded");
        return;
    }
    const std::size_t n = bare.temperatures.size();
    const double ours = std::accumulate(check.GetThermalData(), check.GetThermalData() + n, 0.0);
    const double theirs = std::accumulate(bare.temperatures.begin(), bare.temperatures.end(), 0.0);
    if (std::abs(ours - theirs) > 1e-3 * double(n)) {
        state.SkipWithError("the bare decode disagrees on the temperatures");
        return;
    }
    for (auto _ : state) {
        if (!bare.Decode(path)) {
            state.SkipWithError("decode");
            break;
        }
        benchmark::DoNotOptimize(bare.temperatures.data());
        benchmark::DoNotOptimize(bare.picture.data());
    }
}

void FlirJpeg_CxImageLoad(benchmark::State& state) {
    Load(state, kSample);
}
BENCHMARK(FlirJpeg_CxImageLoad)->Unit(benchmark::kMillisecond);
BENCH_GOAL_AT_MOST("FlirJpeg_CxImageLoad", "FlirJpeg_BareThermalReference", 1.3);

// Reference: the bare decode above with outside libraries only.
void FlirJpeg_BareDecodeReference(benchmark::State& state) {
    BareDecode(state, kSample);
}
BENCHMARK(FlirJpeg_BareDecodeReference)->Unit(benchmark::kMillisecond);

// The same without the picture: temperatures alone, against which Load's
// own picture (rendered from them through the palette) is the difference.
void FlirJpeg_BareThermalReference(benchmark::State& state) {
    BareDecode(state, kSample, false);
}
BENCHMARK(FlirJpeg_BareThermalReference)->Unit(benchmark::kMillisecond);

// Reading the file and FlirFile::ReadJpeg to temperatures alone: the part of
// Load that is our FLIR reader.
void FlirJpeg_ReadJpeg(benchmark::State& state) {
    FlirImage fi;
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (!ReadFile(kSample, bytes)) {
            state.SkipWithError("read");
            break;
        }
        const FlirStatus st = FlirFile::ReadJpeg(bytes, fi);
        if (!st.ok()) {
            state.SkipWithError(st.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(fi.temperatures.data());
    }
}
BENCHMARK(FlirJpeg_ReadJpeg)->Unit(benchmark::kMillisecond);

void FlirPngJpeg_CxImageLoad(benchmark::State& state) {
    Load(state, kPngSample);
}
BENCHMARK(FlirPngJpeg_CxImageLoad)->Unit(benchmark::kMicrosecond);

void FlirPngJpeg_BareDecodeReference(benchmark::State& state) {
    BareDecode(state, kPngSample);
}
BENCHMARK(FlirPngJpeg_BareDecodeReference)->Unit(benchmark::kMicrosecond);

} // namespace

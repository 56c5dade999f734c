#pragma once

// Sequence fixtures: frame headers and .svx files written byte by byte.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace seqfix {

inline void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A frame header: "ORXF", version 1, the model tag at byte 10 and the scale
// temperature = offset + gain x value (by default exact in binary).
inline std::vector<std::uint8_t> FrameHeader(double gain = 0.0625, double offset = -100.0,
                                             const char* tag = "F100") {
    std::vector<std::uint8_t> h(1024, 0);
    std::memcpy(h.data(), "ORXF", 4);
    Put(h, 4, 1, 2);
    std::memcpy(h.data() + 10, tag, 4);
    std::uint64_t bits;
    std::memcpy(&bits, &gain, 8);
    Put(h, 16, bits, 8);
    std::memcpy(&bits, &offset, 8);
    Put(h, 24, bits, 8);
    return h;
}

// Value of pixel x of frame f: the frame shows in every temperature.
inline std::uint16_t Value(int frame, int x) {
    return static_cast<std::uint16_t>(2000 + frame * 100 + x % 7);
}
// The temperature Value gives through the default header.
inline float Celsius(int frame, int x) {
    return static_cast<float>(-100.0 + 0.0625 * Value(frame, x));
}

inline std::vector<std::uint8_t> SvxHeader(int width, int height, int fps, int period, int count) {
    std::vector<std::uint8_t> h(80, 0);
    Put(h, 2, static_cast<std::uint16_t>(width), 2);
    Put(h, 4, static_cast<std::uint16_t>(height), 2);
    Put(h, 12, static_cast<std::uint16_t>(fps), 2);
    Put(h, 14, static_cast<std::uint16_t>(period), 2);
    Put(h, 16, static_cast<std::uint32_t>(count), 4);
    return h;
}

// A frame record of the given size: header, values of the frame size the
// header selects (640 x 480 unless 320 x 240), the rest zero.
inline std::vector<std::uint8_t> SvxRecord(int frame, bool small, std::size_t recordSize) {
    std::vector<std::uint8_t> r(recordSize, 0);
    const auto h = FrameHeader();
    std::memcpy(r.data(), h.data(), h.size());
    const int w = small ? 320 : 640, hgt = small ? 240 : 480;
    for (int i = 0; i < w * hgt; ++i)
        Put(r, 1024 + 2 * std::size_t(i), Value(frame, i % w), 2);
    return r;
}

// Writes a whole .svx file with count frames; cut drops bytes from its end.
inline void WriteSvx(const std::string& path, int width, int height, int fps, int period, int count,
                     std::size_t cut = 0, int frames = -1) {
    const bool small = width == 320 && height == 240;
    const std::size_t size = small ? 156192 : 616992;
    std::vector<std::uint8_t> all = SvxHeader(width, height, fps, period, count);
    for (int f = 0; f < (frames < 0 ? count : frames); ++f) {
        const auto r = SvxRecord(f, small, size);
        all.insert(all.end(), r.begin(), r.end());
    }
    all.resize(all.size() - cut);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(all.data()), std::streamsize(all.size()));
}

} // namespace seqfix

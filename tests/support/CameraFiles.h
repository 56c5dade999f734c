#pragma once

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// The camera files the tests read, and what is known of each.

inline std::filesystem::path ThermalDir() {
    return std::filesystem::path(ORX_TESTDATA_DIR) / "thermal";
}

// Empty for a missing file, so that a test reading one fails on it.
inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct CameraFile {
    const char* path; // under ThermalDir()
    std::uint32_t width, height;
    bool jpeg;            // a radiometric JPEG, else a bare FFF stream
    bool headerLe, rawLe; // byte order of the FFF header and of the raw values
    bool png;             // raw values stored as a PNG
    const char* model;
    int visualWidth, visualHeight; // the embedded photograph, 0 when none
};

inline constexpr CameraFile kCameraFiles[] = {
    {"flir/IR_2412.jpg", 640, 480, true, false, true, false, "FLIR SC660", 0, 0},
    {"flir/flir_example.jpg", 240, 320, true, false, true, true, "*", 480, 640},
    {"flir/ax8.jpg", 80, 60, true, false, true, true, "FLIR AX8", 640, 480},
    {"flir/FLIR_E40.jpg", 160, 120, true, false, true, false, "FLIR E40", 0, 0},
    {"flir/test_image.jpg", 160, 120, true, false, true, false, "FLIR E40bx", 0, 0},
    {"fff/frame_000000.fff", 640, 512, false, false, true, false, "Duo Pro R", 0, 0},
    {"fff/frame_000000_le.fff", 320, 240, false, true, true, false, "FLIR T420 (with SC", 0, 0},
};

// The maker's own export of flir/test_image.jpg: one temperature per pixel,
// rows from the top, in a UTF-8 file with a byte order mark. Empty when the
// file is missing or has no mark.
inline std::vector<double> ReadMakerCsv() {
    const auto bytes = ReadAll(ThermalDir() / "flir/test_image.csv");
    const std::string csv(bytes.begin(), bytes.end());
    std::vector<double> values;
    if (!csv.starts_with("\xEF\xBB\xBF"))
        return values;
    const char* p = csv.data() + 3;
    const char* end = csv.data() + csv.size();
    while (p < end) {
        double v;
        const auto r = std::from_chars(p, end, v);
        if (r.ec == std::errc()) {
            values.push_back(v);
            p = r.ptr;
        } else {
            ++p; // separators and line ends
        }
    }
    return values;
}

/*
 * Finds the camera test files and reads them whole, and lets a test skip itself when that folder
 * is absent.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::filesystem::path ThermalDir() {
    return std::filesystem::path(ORX_TESTDATA_DIR) / "thermal";
}

/* Reads the whole file as bytes; a file that cannot be opened gives an empty vector. */
inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/* The do/while makes the macro one statement; GTEST_SKIP returns from the test that uses it. */
#define SKIP_WITHOUT_THERMAL_DATA()                                                                \
    do {                                                                                           \
        if (!std::filesystem::is_directory(ThermalDir()))                                          \
            GTEST_SKIP() << "camera test files not found in " << ThermalDir();                     \
    } while (0)

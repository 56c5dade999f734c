/*
 * Builds a .bmt file in memory. Each picture is BMP-encoded, and the encodings are concatenated
 * first. Then come an eight-byte magic, the little-endian length of a metadata block, the block
 * itself, and a CRC-32 of that block.
 */
#pragma once

#include "app/imaging/ByteOrder.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

// Builds radiometric image files (.bmt) for tests, in the layout of
// docs/formats/bmt.md.
struct BmtContent {
    std::uint64_t serial = 12345678;
    std::uint64_t dateTime = 0;
    float ambient = 21.5f;
    float emissivity = 0.95f;
    float humidity = 45.9f;
    std::string deviceName = "testo 875-1i";
    std::string material = "Intonaco";
    cv::Mat temperatures;            // CV_32FC1
    std::vector<cv::Mat> pictures;   // written as BMP files, in order
    std::uint8_t visualIndex = 0xFF; // which picture is the visible photograph
};

inline std::vector<std::uint8_t> WriteBmt(const BmtContent& c) {
    std::vector<std::uint8_t> out;
    for (const cv::Mat& p : c.pictures) {
        std::vector<std::uint8_t> bmp;
        cv::imencode(".bmp", p, bmp);
        out.insert(out.end(), bmp.begin(), bmp.end());
    }
    std::vector<std::uint8_t> block;
    // put appends v's bytes in little-endian order, sizeof v of them, so each cast picks the
    // field's width.
    const auto put = [&block](auto v) {
        const std::size_t at = block.size();
        block.resize(at + sizeof v);
        StoreLE(block.data() + at, v);
    };
    const auto text = [&](const std::string& s) {
        // Strings are written as a 16-bit byte count followed by the raw bytes.
        put(static_cast<std::uint16_t>(s.size()));
        block.insert(block.end(), s.begin(), s.end());
    };
    put(c.serial);
    put(c.dateTime);
    put(c.ambient);
    put(c.emissivity);
    put(c.humidity);
    text(c.deviceName);
    text(c.material);
    put(c.visualIndex);
    put(static_cast<std::uint32_t>(c.temperatures.cols));
    put(static_cast<std::uint32_t>(c.temperatures.rows));
    // Temperatures go row by row as 32-bit floats, which requires a CV_32FC1 matrix.
    for (int y = 0; y < c.temperatures.rows; ++y)
        for (int x = 0; x < c.temperatures.cols; ++x)
            put(c.temperatures.at<float>(y, x));
    const char magic[] = "TSTBMT01";
    // Only the eight characters are written, not the terminating NUL.
    out.insert(out.end(), magic, magic + 8);
    std::uint8_t len[4];
    StoreLE(len, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), len, len + 4);
    out.insert(out.end(), block.begin(), block.end());
    std::uint8_t crc[4];
    // The checksum covers only the block, not the pictures, magic or length.
    StoreLE(crc,
            static_cast<std::uint32_t>(crc32(0L, block.data(), static_cast<uInt>(block.size()))));
    out.insert(out.end(), crc, crc + 4);
    return out;
}

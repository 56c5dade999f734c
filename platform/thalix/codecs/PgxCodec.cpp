/*
 * Decodes a PGX file, a single greyscale component, from memory into an 8-bit CxImage. The header
 * is read only from the first 256 bytes: the "PG " mark, the byte order, an optional sign, then
 * depth, width and height through Number, ending at a newline. Each sample of 1 or 2 bytes is
 * masked to the depth, re-centred if signed, and rescaled to 0..255. Each file row goes to the
 * image row that GetYFlip gives.
 */
#include "platform/thalix/CxImage.h"
#include "platform/thalix/codecs/Codecs.h"

#include <charconv>
#include <string>

namespace codecs {
namespace {

// Reads one header field: blanks, then digits.
bool Number(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& value) {
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    // from_chars on an unsigned type stops at the first non-digit, so a sign or a missing field
    // fails here.
    const auto [next, ec] = std::from_chars(reinterpret_cast<const char*>(p),
                                            reinterpret_cast<const char*>(end), value);
    if (ec != std::errc() || reinterpret_cast<const std::uint8_t*>(next) == p) {
        return false;
    }
    p = reinterpret_cast<const std::uint8_t*>(next);
    return true;
}

} // namespace

// Our own reader: one grey component, "PG ML|LM [+|-] depth width height",
// then the samples in 1 or 2 bytes each. Shown as 8-bit grey.
bool DecodePgx(CxImage& image, const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* p = data;
    // A header that is not finished within 256 bytes reaches this end and is refused as damaged.
    const std::uint8_t* end = data + std::min<std::size_t>(size, 256);
    if (size < 6 || p[0] != 'P' || p[1] != 'G' || p[2] != ' ') {
        return image.Fail("PGX: not a PGX file");
    }
    const bool bigEndian = p[3] == 'M' && p[4] == 'L';
    if (!bigEndian && !(p[3] == 'L' && p[4] == 'M')) {
        return image.Fail("PGX: unknown byte order");
    }
    p += 5;
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    bool isSigned = false;
    if (p < end && (*p == '+' || *p == '-')) {
        isSigned = *p == '-';
        ++p;
    }
    std::uint64_t depth = 0, width = 0, height = 0;
    if (!Number(p, end, depth) || !Number(p, end, width) || !Number(p, end, height)) {
        return image.Fail("PGX: damaged header");
    }
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) {
        ++p;
    }
    if (p >= end || *p != '\n') {
        return image.Fail("PGX: damaged header");
    }
    ++p;
    if (depth == 0 || depth > 16) {
        return image.Fail("PGX: unsupported depth " + std::to_string(depth));
    }
    if (!image.CheckSize(width, height, "PGX")) {
        return false;
    }
    const std::size_t bytes = depth > 8 ? 2 : 1;
    const std::size_t offset = static_cast<std::size_t>(p - data);
    // Dividing rather than multiplying keeps the test from overflowing: with 100 bytes left,
    // 2-byte samples and width 10, 5 rows fit, so a height of 6 fails.
    if ((size - offset) / bytes / width < height) {
        return image.Fail("PGX: pixel data truncated");
    }
    if (!image.Create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 8,
                      kFormatPgx)) {
        return false;
    }
    // Depth 12 gives max 4095; the shift stays in range because depth is at most 16 here.
    const std::uint32_t max = (1u << depth) - 1;
    for (std::uint64_t y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetBits(image.GetYFlip(static_cast<std::uint32_t>(y)));
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint8_t* s = p + (y * width + x) * bytes;
            std::uint32_t v =
                bytes == 1 ? s[0] : (bigEndian ? (s[0] << 8 | s[1]) : (s[1] << 8 | s[0]));
            // Drops any bits above the declared depth.
            v &= max;
            if (isSigned) {
                // Two's complement samples: shift so the most negative is black.
                v = (v + (1u << (depth - 1))) & max;
            }
            // Rounded scaling: with max 4095, v 4095 gives 255 and v 2048 gives (522240 + 2047) /
            // 4095 = 128.
            row[x] = static_cast<std::uint8_t>((v * 255 + max / 2) / max);
        }
    }
    return true;
}

} // namespace codecs

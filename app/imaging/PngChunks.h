#pragma once

#include "app/imaging/ByteOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

// The chunks of a PNG stream held whole in memory. libpng takes a chunk that
// declares more than its limit for a warning when reading, and then allocates
// and clears what the chunk declares before finding the file too short; a
// reader walks the chunks here first and refuses such a file at once.
namespace pngchunks {

enum class Until {
    End,       // every chunk up to IEND: the reader reads the trailing chunks too
    ImageData, // up to the last chunk of the picture's data: the reader stops there
};

// Empty when every chunk's declared length fits in the bytes that follow its
// header; otherwise what the first chunk that does not fit declares. The bytes
// start with the signature. A stream that stops between chunks is left to the
// decoder, which reports it as cut short, and so are bytes that are no PNG.
inline std::string Overrun(std::span<const std::uint8_t> png, Until until = Until::End) {
    constexpr std::size_t kSignature = 8, kHeader = 8, kCrc = 4;
    static constexpr std::uint8_t kMagic[kSignature] = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};
    if (png.size() < kSignature || std::memcmp(png.data(), kMagic, kSignature) != 0) {
        return {};
    }
    bool inData = false;
    for (std::size_t pos = kSignature; InRange(png.size(), pos, kHeader);) {
        const std::uint32_t length = LoadBE<std::uint32_t>(png.data() + pos);
        const std::string name(reinterpret_cast<const char*>(png.data() + pos + 4), 4);
        const bool data = name == "IDAT";
        if (until == Until::ImageData && inData && !data) {
            return {};
        }
        inData = data;
        const std::size_t left = png.size() - pos - kHeader;
        if (length > left || left - length < kCrc) {
            const std::size_t held = left >= kCrc ? left - kCrc : 0;
            std::string printable;
            for (const char c : name) {
                printable += c >= 0x20 && c < 0x7F ? c : '?';
            }
            return "chunk " + printable + " declares " + std::to_string(length) +
                   " bytes but the file holds " + std::to_string(held);
        }
        if (name == "IEND") {
            return {};
        }
        pos += kHeader + length + kCrc;
    }
    return {};
}

// What the picture's data chunks hold against the least they must hold for
// the header's size: its samples deflated at deflate's best, 1032 bytes for
// one (a match of 258 bytes in two bits). A reader compares them before it
// allocates the picture. Zero width when the header cannot be read.
struct ImageData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t held = 0;
    std::uint64_t least = 0;
};

inline ImageData DataFor(std::span<const std::uint8_t> png) {
    constexpr std::size_t kSignature = 8, kHeader = 8, kCrc = 4;
    ImageData d;
    if (png.size() < kSignature + kHeader + 13 ||
        std::memcmp(png.data() + kSignature + 4, "IHDR", 4) != 0) {
        return d;
    }
    const std::uint8_t* ihdr = png.data() + kSignature + kHeader;
    const std::uint64_t depth = ihdr[8];
    const std::uint8_t colour = ihdr[9];
    const std::uint64_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    d.width = LoadBE<std::uint32_t>(ihdr);
    d.height = LoadBE<std::uint32_t>(ihdr + 4);
    const std::uint64_t bits = std::uint64_t{d.width} * d.height * depth * channels;
    d.least = (bits + 7) / 8 / 1032;
    for (std::size_t pos = kSignature; InRange(png.size(), pos, kHeader);) {
        const std::uint64_t length = LoadBE<std::uint32_t>(png.data() + pos);
        const std::size_t left = png.size() - pos - kHeader;
        if (std::memcmp(png.data() + pos + 4, "IDAT", 4) == 0) {
            d.held += std::min<std::uint64_t>(length, left);
        }
        if (length + kCrc > left) {
            break;
        }
        pos += kHeader + static_cast<std::size_t>(length) + kCrc;
    }
    return d;
}

} // namespace pngchunks

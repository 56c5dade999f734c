#pragma once

#include "platform/thalix/flir/FlirImage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The record directory of an FFF stream as the header gives it: its byte
// order, where it starts and each entry's record type and place.
struct FffDirectory {
    struct Entry {
        std::uint16_t type = 0; // 0: an unused slot, its place is not checked
        std::size_t offset = 0, length = 0;
    };
    bool littleEndian = false;
    std::size_t offset = 0;
    std::vector<Entry> entries;
};

// Reader of FLIR radiometric data: the FFF stream of a .fff/.flr file, or the
// one carried by a radiometric JPEG in "FLIR" APP1 segments.
class FlirFile {
public:
    // True when the JPEG holds at least one FLIR APP1 segment (cheap: headers only).
    static bool IsFlirJpeg(std::span<const std::uint8_t> jpeg);
    // Reassembles the FFF stream from the JPEG's FLIR APP1 chunks.
    static FlirStatus ExtractFff(std::span<const std::uint8_t> jpeg,
                                 std::vector<std::uint8_t>& fff);

    // Both fill `out` in place (reusing its buffers); on failure it holds no image.
    static FlirStatus ReadJpeg(std::span<const std::uint8_t> jpeg, FlirImage& out,
                               const FlirReadOptions& options = {});
    static FlirStatus ReadFff(std::span<const std::uint8_t> fff, FlirImage& out,
                              const FlirReadOptions& options = {});

    // The header and record directory alone; every used entry lies inside
    // the stream. Both readers above go through it.
    static FlirStatus ReadDirectory(std::span<const std::uint8_t> fff, FffDirectory& dir);

    static constexpr int kMaxSide = 8192;

private:
    static void Reset(FlirImage& img);
    static FlirStatus Parse(std::span<const std::uint8_t> fff, FlirImage& img,
                            const FlirReadOptions& options);
    static FlirStatus ParseInto(std::span<const std::uint8_t> fff, FlirImage& img,
                                const FlirReadOptions& options);
};

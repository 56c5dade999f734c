#pragma once

#include "platform/thalix/flir/FlirImage.h"

#include <cstdint>
#include <span>
#include <vector>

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

    static constexpr int kMaxSide = 8192;

private:
    static void Reset(FlirImage& img);
    static FlirStatus Parse(std::span<const std::uint8_t> fff, FlirImage& img,
                            const FlirReadOptions& options);
    static FlirStatus ParseInto(std::span<const std::uint8_t> fff, FlirImage& img,
                                const FlirReadOptions& options);
};

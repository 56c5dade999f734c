#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Radiometric data carried inside a JPEG photograph, found from the marker
// segments before the image data: FLIR's FFF stream in "FLIR" APP1 segments,
// or the NEC kind in "NECIR" APP9 segments (layout in
// docs/formats/thermal-jpeg.md).
namespace irexif {

inline constexpr int kPlain = 0;
inline constexpr int kFff = 1;
inline constexpr int kNec = 2;

// True for an APP1 segment that opens with "FLIR\0": a chunk of the FFF stream.
bool IsFffSegment(std::uint8_t marker, std::span<const std::uint8_t> payload);

// 0 plain JPEG (or not a JPEG), 1 FFF kind, 2 NEC kind.
int Detect(std::span<const std::uint8_t> jpeg);

// Reassembles the NEC block from its segments by index. False with a reason
// when there is none or the segments are missing, repeated or out of range.
bool ExtractNec(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& block,
                std::string& error);

// Wraps a NEC block into APP9 segments placed right after the JPEG's SOI.
bool InsertNec(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> block,
               std::vector<std::uint8_t>& out);

} // namespace irexif

#pragma once

#include <cstdint>
#include <vector>

// Thermal sequence files (.svt): a file header, then frames of 320 x 240
// 16-bit values, each behind a 1,024-byte frame header. Layout in
// docs/formats/svt-file.md. Every call opens and closes the file; 0 means
// success, any other value is one of TsError.
enum TsError : int {
    kTsOk = 0,
    kTsCannotOpen = 1,
    kTsNotSequence = 2,
    kTsBadHeader = 3,
    kTsBadIndex = 4,
    kTsTruncated = 5,
    kTsCannotWrite = 6,
    kTsBadArgument = 7
};

inline constexpr int kTsWidth = 320;
inline constexpr int kTsHeight = 240;
inline constexpr std::size_t kTsFrameHeaderSize = 1024;
inline constexpr std::size_t kTsPixelBytes = std::size_t{kTsWidth} * kTsHeight * 2;
inline constexpr std::size_t kTsMinFileHeader = 64;
// The most a file header may hold; readers keep that much room for it.
inline constexpr std::size_t kTsMaxFileHeader = 1040;

// Period in whole seconds, frames per second and frame count of the file.
int TsGetFileInfo(const char* path, int* period, int* fps, int* count);
// Copies the file header (at most kTsMaxFileHeader bytes) to dest.
int TsReadFileHeader(const char* path, void* dest);
// Frame index's header (kTsFrameHeaderSize bytes) to header and its values,
// rows from the top, little-endian, to pixels (kTsPixelBytes bytes). On
// failure both destinations may hold part of the frame.
int TsReadFrame(const char* path, int index, void* header, void* pixels);

// One frame to write: its header (shorter ones are padded with zeros) and
// kTsWidth x kTsHeight values, rows from the top.
struct TsFrame {
    std::vector<std::uint8_t> header;
    std::vector<std::uint16_t> values;
};
// Writes a whole file through a temporary beside it, so a failure leaves any
// earlier file as it was.
int TsWriteFile(const char* path, int period, int fps, const std::vector<TsFrame>& frames);

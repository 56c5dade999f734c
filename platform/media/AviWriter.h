#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace media {

// Builds a four-character code from its text, lowest byte first.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// Whether frames can be written under this code: "DIB " in any letter case
// (raw rows), or a code an encoder here writes into AVI files.
bool CanWriteFourCC(std::uint32_t code);

// Writes one video stream into an AVI file. Raw ("DIB ") frames keep their
// rows as given (bottom-up, padded to four bytes); other codes are encoded.
// The stream header's handler is the code itself.
class AviWriter {
public:
    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates (or empties) the file; the stream starts with the first frame.
    bool Open(const std::string& path, std::uint32_t code, int fps, std::string* error);
    // A 24-bit frame, rows from the bottom, each padded to four bytes.
    bool AddFrame(const std::uint8_t* rows, int width, int height, std::size_t size,
                  std::string* error);
    // Finishes the file (an index and the counts) whatever was written and
    // puts it in place of path. False when it could not (error says why):
    // path is then as it was before Open. FrameCount keeps the frames written.
    bool Close(std::string* error = nullptr);
    bool IsOpen() const;
    int FrameCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace media

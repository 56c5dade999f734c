#pragma once

#include "platform/media/AviWriter.h"

#include <cstdint>
#include <functional>
#include <string>

// Writes an export into an AVI file, frame by frame, as packed DIBs come.
// The codec text names the compressor: "DIB" in any letter case writes the
// rows raw, a four-character code an encoder here writes (MJPG, say) is
// encoded, anything else lets the user choose at the first frame.
class CAVItool {
public:
    CAVItool() = default;
    ~CAVItool() { Close(); }
    CAVItool(const CAVItool&) = delete;
    CAVItool& operator=(const CAVItool&) = delete;

    // The compressor code of a codec text: "DIB" in any case gives its three
    // letters and a blank, four characters give themselves (lowest byte
    // first), anything else 0.
    static std::uint32_t FourCCOf(const std::string& codec);

    // Creates or empties path; false when it cannot, or when the code is
    // one no encoder here writes.
    bool Open(const std::string& path, const std::string& codec, int fps);
    // A packed DIB (header, colour table, pixels) of 24 bits; false on any
    // failure, the reason in GetLastError.
    bool AddFrame(const std::uint8_t* dib, std::size_t size);
    // Finishes the file, whatever was written, and gives the frame count;
    // -1 when it could not be finished or put in place (GetLastError says
    // why), and then none of it is on the disk.
    int Close();

    const std::string& GetCodec() const { return m_codec; }
    const std::string& GetPath() const { return m_path; }
    int GetFrameRate() const { return m_fps; }
    int GetFrameCount() const { return m_frames; }
    const std::string& GetLastError() const { return m_error; }
    bool IsOpen() const { return m_writer.IsOpen(); }

    // The compressor choice for code 0: fills the code and answers true for
    // OK; unset, the choice is cancelled.
    using CompressorDialog = std::function<bool(std::uint32_t& code)>;
    static void SetCompressorDialog(CompressorDialog dialog);
    // The options listing shown after the choice.
    static std::string DumpOptions(std::uint32_t code);

private:
    media::AviWriter m_writer;
    std::string m_path;
    std::string m_codec;
    std::uint32_t m_code = 0;
    int m_fps = 0;
    int m_frames = 0;
    std::string m_error;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CxImage;

// Reads thermal sequences (.svt through the sequence library, .svx itself)
// one frame at a time into a single buffer that lives as long as the reader,
// so stepping allocates nothing. Not for two threads at once.
class CSvtReader {
public:
    // Buffer layout: the 1,024-byte frame header, the 16-bit values, then the
    // sequence information.
    static constexpr std::size_t kBufferSize = 616474;
    static constexpr std::size_t kFrameHeaderSize = 1024;
    static constexpr std::size_t kFileHeaderOffset = 154624;
    static constexpr std::size_t kSmallFrameBytes = 155664; // 320 x 240
    static constexpr std::size_t kLargeFrameBytes = 616464; // 640 x 480
    static constexpr std::int32_t kSvxSmallRecord = 156192;
    static constexpr std::int32_t kSvxLargeRecord = 616992;
    static constexpr std::uint64_t kSvxFirstFrame = 80;

    CSvtReader();
    ~CSvtReader();
    CSvtReader(const CSvtReader&) = delete;
    CSvtReader& operator=(const CSvtReader&) = delete;

    // Opens path and decodes frame start into image; false, with the reader
    // closed and its counters 0, for a file that cannot be read, a count
    // below 1, a negative period or a start outside the frames.
    bool Open(const std::string& path, CxImage* image, int start);
    // Decodes frame (negative: the current one) into image, the current
    // frame unchanged; nonzero only when a frame was decoded.
    int GetFrameImage(CxImage* image, int frame);
    // Reads frame (negative: the current one) into the buffer; null when
    // closed, past the end, or the file did not give the whole frame.
    std::uint8_t* ReadFrame(int frame);
    // Bytes of a read frame that the decoder takes, and the third decoder
    // argument for this file.
    std::size_t GetFrameBytes() const;
    int GetDecodeFlag() const { return 0; }

    bool NextFrame();
    void StepFrame(int step);
    void LastFrame();
    void SetCurrentFrame(int index) { m_currentFrame = index; }

    int GetCurrentFrame() const { return m_currentFrame; }
    int GetFrameCount() const { return m_frameCount; }
    int GetFrameInterval() const { return m_frameInterval; }
    int GetKind() const { return m_kind; }
    bool IsOpen() const { return m_open; }
    const std::string& GetPath() const { return m_path; }
    int IsPlaying() const { return m_playState; }
    bool IsPlayState() const { return m_playState == 1; }
    void SetPlaying() { m_playState = 1; }
    void SetPaused() { m_playState = 2; }
    void SetStopped() { m_playState = 0; }

    // Milliseconds between frames from the header's period in whole seconds
    // and its frames per second.
    static int IntervalFrom(int period, int fps);

private:
    void AllocBuffer();
    void FreeBuffer();
    bool OpenSvt(const std::string& path, CxImage* image, int start, int& period, int& fps,
                 int& count);
    bool OpenSvx(const std::string& path, CxImage* image, int start, int& period, int& fps,
                 int& count);
    bool ReadSvxHeader(const std::string& path, int& period, int& fps, int& count);
    bool ReadSvxStamp(const std::string& path, int frame);
    bool ReadSvxFrame(const std::string& path, int frame);
    bool ReadInto(const std::string& path, int frame, int kind);
    bool Decode(CxImage* image, int kind);
    int Width(int kind) const { return kind == 1 ? 640 : 320; }
    int Height(int kind) const { return kind == 1 ? 480 : 240; }

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint8_t* m_frameHeader = nullptr;
    std::uint8_t* m_pixels = nullptr;
    std::uint8_t* m_fileHeader = nullptr;
    std::string m_path;
    bool m_open = false;
    std::int32_t m_playState = 0;
    std::int32_t m_kind = 0;
    std::int32_t m_frameSize = 0;
    std::int32_t m_currentFrame = 0;
    std::int32_t m_frameCount = 0;
    std::int32_t m_frameInterval = 0;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

// One decoded picture: blue-green-red bytes, rows from the top without
// padding, and its place in the stream.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
    std::int64_t index = -1; // 0 for the first frame
    double seconds = 0.0;    // presentation time from the stream's start
};

// Reads the video stream of a file frame by frame. Frames are numbered from
// 0 by presentation time at the stream's average rate. Not for two threads
// at once; each thread that needs frames opens its own reader.
class VideoReader {
public:
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // False, with the reason in error, for a file without a decodable video.
    bool Open(const std::string& path, std::string* error = nullptr);
    void Close();
    bool IsOpen() const;

    int Width() const;
    int Height() const;
    // Frames of the stream: its own count, else the duration times the rate.
    std::int64_t FrameCount() const;
    // Duration of the file in seconds.
    double Duration() const;
    // Frames per second at the stream's average rate.
    double FrameRate() const;

    // The next frame in presentation order; false at the end of the stream.
    bool Next(VideoFrame& out);
    // Exactly frame index: from the key frame before it, decoding forward;
    // false past the end.
    bool Seek(std::int64_t index, VideoFrame& out);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace media

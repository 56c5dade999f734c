#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CxImage;
class QImage;
class QPainter;
class QRect;
class QRectF;
class QSize;
class QTimer;
namespace media {
class VideoReader;
}

// What a player needs of the window it shows its video in; the image view
// and the file browser's video area implement it.
class CVideoWindow {
public:
    // Graph events reach the window's parent as this message; code 1 says
    // the stream has ended.
    static constexpr int kGraphEventMessage = 1024 + 100;
    static constexpr long kEventComplete = 1;

    virtual ~CVideoWindow() = default;
    virtual QSize VideoClientSize() const = 0;
    // The player has a new picture: paint it at the next chance.
    virtual void VideoChanged() = 0;
    // An event of the graph, for the window's parent.
    virtual void PostGraphEvent(long code, long param1, long param2) = 0;
};

// Plays one video file into a window: positions are frame numbers 0 to
// count - 1, playback follows the stream's time stamps and stays running on
// the last frame. Lives on the user-interface thread; GrabFrame and
// LoadVideoFrame use a decoder of their own and may run on any thread.
class CAviGraph {
public:
    enum State { kStopped = 0, kPaused = 1, kRunning = 2, kNoGraph = -100 };

    CAviGraph();
    ~CAviGraph();
    CAviGraph(const CAviGraph&) = delete;
    CAviGraph& operator=(const CAviGraph&) = delete;

    // 0 on success, else a nonzero code (the file holds no playable video).
    int RenderFile(const std::string& path, CVideoWindow* window);
    void Destroy();
    int SetVideoWindow(CVideoWindow* window);
    // A window that goes away is no longer told anything.
    void ForgetWindow(CVideoWindow* window) {
        if (m_window == window)
            m_window = nullptr;
    }
    // Draws the current picture letterboxed into the window's client area,
    // black around it, with the overlay.
    void Repaint(CVideoWindow* window, QPainter& painter);

    void Run();
    void Pause();
    void Stop();
    int GetState() const;
    bool IsRunning() const { return GetState() == kRunning; }
    void GetPositions(std::int64_t* current, std::int64_t* stop) const;
    long GetPosition() const;
    long GetStopPosition() const;
    void SetPosition(std::int64_t position);
    void Rewind() { SetPosition(0); }
    // Move to a frame, or by a number of frames within 0 .. stop, keeping
    // the run state.
    void Seek(std::int64_t position);
    void Step(int delta);
    // The video window's clock and hold steps take every AVI at 100 ms.
    int GetFrameInterval() const { return 100; }
    // Whole seconds; also counts the frames.
    int GetLength();
    // Native size, frame count and whole seconds; count and seconds are 0
    // unless both are at least 1.
    void GetVideoInfo(int* width, int* height, std::int64_t* frames, int* seconds);

    // A frame of the file through a decoder of its own, as a packed 24-bit
    // DIB (header, rows from the bottom padded to four bytes): the frame at
    // 1 s, or the first of a video shorter than that. 0 on success; nonzero,
    // with dib empty, when no picture came.
    int GrabFrame(const std::string& path, std::vector<std::uint8_t>& dib);
    // The picture shown now as a BMP file, written atomically; 0 on
    // success, 1 without a picture or when the file cannot be written.
    int SaveFrame(const std::string& path) const;

    // Lays bitmap's source rectangle over the bottom-left corner, 4 per cent
    // in from the edges, invisible until SetOverlayAlpha; black is clear.
    int SetOverlayBitmap(const QImage& bitmap, const QRect& source);
    int SetOverlayAlpha(int tenths);
    int HideOverlay() { return SetOverlayAlpha(0); }
    // The overlay's place, normalised to the video: left, top, right, bottom.
    QRectF OverlayDestination() const;
    float OverlayAlpha() const;

    // The picture shown now (null before the first frame).
    const QImage& CurrentPicture() const;

    // Playback follows this clock (milliseconds, never going back); a steady
    // clock unless a test sets its own and calls OnTick for the play timer.
    void SetClock(std::function<std::int64_t()> nowMs);
    // The play timer's slot: shows the frame that is due by the clock.
    void OnTick();
    // The play timer (null without a file), for tests to fire themselves.
    QTimer* PlayTimer() const;

private:
    bool ShowFrame(std::int64_t index);
    void StartClock();

    // Qt's types stay out of this header, which the document's is built on.
    struct Picture;
    std::unique_ptr<media::VideoReader> m_reader;
    std::unique_ptr<Picture> m_p;
    CVideoWindow* m_window = nullptr;
    std::string m_path;
    int m_state = kNoGraph;
    std::int64_t m_position = 0;
    std::int64_t m_frameCount = 0;
    std::int64_t m_clockStart = 0;
    std::int64_t m_clockStartMs = 0;
    std::function<std::int64_t()> m_now;
    bool m_endPosted = false;
    double m_fps = 25.0;
};

// The frame GrabFrame gives, copied into image; false when none came.
bool LoadVideoFrame(const std::string& path, CxImage* image);

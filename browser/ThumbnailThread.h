#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QImage>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// How thermal thumbnails are rendered: taken from the application on the
// user-interface thread before the worker starts, so the worker reads no
// shared settings.
struct ThumbSettings {
    long width = 100;
    long height = 75;
    int gainMode = 1;
    bool hasPalette = false;
    std::array<RGBQUAD, 256> palette{};
};

// The thumbnail of one file: the picture read and shrunk to fit, a thermal
// image rendered through the palette first. Files that cannot be read, and
// sequences and videos for now, give a blank thumbnail.
QImage MakeThumbnail(const std::string& path, const ThumbSettings& settings);

// The list is repainted for each of the first 25 thumbnails and then only
// every step-th, so a large folder is not slowed down by its own repaints.
int ThumbRedrawStep(int files);
bool ThumbRedrawOn(int index, int files);

// Makes the thumbnails of a folder's files, one after the other, on a worker
// thread. Each one is handed over as it is made; the receiver passes it to the
// user-interface thread. A stop is honoured between files and always waited
// for, even when asked right after the start.
class ThumbnailThread {
public:
    using Deliver = std::function<void(int index, const QImage& thumb)>;
    using Finished = std::function<void(bool completed)>;

    ThumbnailThread() = default;
    ThumbnailThread(const ThumbnailThread&) = delete;
    ThumbnailThread& operator=(const ThumbnailThread&) = delete;
    ~ThumbnailThread();

    // Does nothing while a run is going on; false then.
    bool Start(std::string folder, std::vector<std::string> names, ThumbSettings settings,
               Deliver deliver, Finished finished);
    // Asks the run to end and waits for it; nothing is delivered afterwards.
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    bool StopRequested() const { return m_stop.load(); }

private:
    void Run(std::string folder, std::vector<std::string> names, ThumbSettings settings,
             Deliver deliver, Finished finished);

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};

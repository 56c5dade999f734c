#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QImage>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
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

class CxImage;
class QObject;

// The gain mode and palette the program is configured with, for pictures
// shown as the thumbnails show them.
ThumbSettings ConfiguredThumbSettings();
// A thermal picture rendered with the settings' gain and palette; any other
// picture is left as it is.
void RenderThermal(CxImage& image, const ThumbSettings& settings);

// The thumbnail of one file: the picture read and shrunk to fit, a thermal
// image rendered through the palette first; a sequence shows its first
// frame, a video the frame its player grabs. Files that cannot be read give
// a blank thumbnail. Safe on any thread.
QImage MakeThumbnail(const std::string& path, const ThumbSettings& settings);
// The same, read into image, so that its escape stops the reading.
QImage MakeThumbnail(const std::string& path, const ThumbSettings& settings, CxImage& image);

// The list is repainted for each of the first 25 thumbnails and then only
// every step-th, so a large folder is not slowed down by its own repaints.
int ThumbRedrawStep(int files);
bool ThumbRedrawOn(int index, int files);

// Decoders a run uses besides its own thread: a few, as entropy decoding
// keeps one core busy per file and the rest of the machine should stay free.
int ThumbDecoderCount();

// Makes the thumbnails of a folder's files on a worker thread, with a few
// helpers decoding the next files at the same time. They are handed over one
// by one in the order of the names; the receiver passes them to the
// user-interface thread. A stop is honoured between files; every helper is
// joined before the run reports its end. A stop also ends the readings under
// way, so the dialog never waits for a large file it no longer lists; and
// where even the rest of one reading is too long to wait for, Abandon leaves
// the run to end on its own.
class ThumbnailThread {
public:
    using Deliver = std::function<void(int index, const QImage& thumb)>;
    using Finished = std::function<void(bool completed)>;

    ThumbnailThread() = default;
    ThumbnailThread(const ThumbnailThread&) = delete;
    ThumbnailThread& operator=(const ThumbnailThread&) = delete;
    ~ThumbnailThread();

    // Does nothing while a run is going on; false then. A run abandoned
    // before begins its files once every left worker has ended.
    bool Start(std::string folder, std::vector<std::string> names, ThumbSettings settings,
               Deliver deliver, Finished finished);
    // Asks the run to end and waits for it, even when asked right after the
    // start; nothing is delivered afterwards.
    void Stop();
    // Asks the run to end without waiting for the reading under way: once
    // this returns nothing more is delivered, its end included, and the
    // worker is handed to left_workers, which joins it.
    void Abandon();
    bool IsRunning() const;
    bool StopRequested() const;
    // For tests: from this index on (none when negative) each thumbnail is
    // handed over only once a stop was asked, so a stop always finds the run
    // under way however fast the machine.
    void HoldUntilStopFrom(int index) { *m_holdFrom = index; }
    // For tests: runs on the decoding thread with each picture just before
    // its file is read; taken by the next start.
    void SetReadHook(std::function<void(const CxImage& image)> hook) {
        m_readHook = std::move(hook);
    }

private:
    // One run, shared by its worker and helpers and, until it is abandoned
    // or joined, by this object.
    struct Run;
    // What the helpers and the worker share during a run; guarded by the
    // run's mutex.
    struct Batch;

    std::shared_ptr<Run> m_run;
    std::thread m_thread;
    std::shared_ptr<std::atomic<int>> m_holdFrom = std::make_shared<std::atomic<int>>(-1);
    std::function<void(const CxImage& image)> m_readHook;
};

// Starts a run whose thumbnails and end are handed to the receiver's thread
// as queued calls; false when a run is going on already.
bool StartQueued(ThumbnailThread& thread, QObject* receiver, std::string folder,
                 std::vector<std::string> names, ThumbSettings settings,
                 std::function<void(int index, const QImage& thumb)> onThumb,
                 std::function<void(bool completed)> onDone);

#pragma once

#include "browser/ThumbnailThread.h"

#include <QImage>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CxImage;

// What the file browser's preview of one file asks for. The box is the size
// the picture is read to cover (settings.width x settings.height); the
// settings render a thermal picture as the thumbnails do.
struct PreviewRequest {
    std::string path;
    int type = 0;
    bool visiblePage = false; // a thermal image shows its photograph
    ThumbSettings settings;
};

// A preview ready to draw, with what its caption tells.
struct PreviewPicture {
    QImage picture; // null when the file could not be read
    bool thermal = false;
    bool noVisible = false;              // the visible page of a shot without a photograph
    std::uint32_t width = 0, height = 0; // the picture's size in its file
    std::string date, time;
};

// Reads a file for its preview, a large picture shrunk while it is read to
// no less than the box. Safe on any thread; image is the one read into, so
// that its escape stops the reading.
PreviewPicture MakePreview(const PreviewRequest& request, CxImage& image);

// Makes the previews of the file browser on a worker of its own, so the
// dialog never waits for a file: the newest request replaces any not begun
// and stops the one being read, which is then not handed over.
class PreviewThread {
public:
    using Deliver = std::function<void(unsigned id, const PreviewPicture& preview)>;

    PreviewThread() = default;
    PreviewThread(const PreviewThread&) = delete;
    PreviewThread& operator=(const PreviewThread&) = delete;
    ~PreviewThread();

    // Returns the request's id; deliver runs on the worker.
    unsigned Request(PreviewRequest request, Deliver deliver);
    // Drops the request not begun and stops the one being read: neither is
    // handed over. The worker stays for the next request.
    void Cancel();
    // Ends the worker and waits for it; nothing is handed over afterwards.
    void Stop();
    // Ends the worker without waiting for the reading under way: once this
    // returns nothing more is handed over, and the worker is handed to
    // left_workers, which joins it. A later request starts a new worker.
    void Abandon();
    // For tests: while held, requests wait before they are read.
    void Hold(bool hold);
    // For tests: waits until no request waits or is being read or handed
    // over (not while held with one waiting).
    void WaitIdle();
    // For tests: runs on the worker with each picture just before its file
    // is read; taken by the worker the next request starts.
    void SetReadHook(std::function<void(const CxImage& image)> hook) {
        m_readHook = std::move(hook);
    }

private:
    // What the worker shares with this object; an abandoned worker keeps it.
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    unsigned m_lastId = 0; // the newest request's id, kept across workers
    bool m_hold = false;
    std::function<void(const CxImage& image)> m_readHook;
};

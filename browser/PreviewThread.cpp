/*
 * Reads file-browser previews on one worker that shares a Shared block with PreviewThread through
 * a shared_ptr. Request stores the newest request and id, sets the escape of any image being read
 * and starts the worker on first use. The worker takes the pending id, waits for left workers,
 * reads, and hands the picture over only when its id is still the newest and no stop came. Cancel,
 * Stop and Abandon raise the id or the stop flag under the same mutex, so a reading they overtake
 * is not delivered.
 */
#include "browser/PreviewThread.h"

#include "browser/LeftWorkers.h"

#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <system_error>

PreviewPicture MakePreview(const PreviewRequest& request, CxImage& image) {
    PreviewPicture preview;
    if (!image.LoadForThumb(request.path, request.type, request.settings.width,
                            request.settings.height, &preview.width, &preview.height))
        return preview;
    preview.thermal = image.IsThermalImage();
    preview.date = image.GetDateLog();
    preview.time = image.GetTimeLog();
    // The visible page of a thermal shot takes its photograph after the analysis data are loaded;
    // the photograph's size replaces the thermal one, and no thermal rendering is done.
    if (preview.thermal && request.visiblePage) {
        image.LoadZYK(request.path, false, false);
        CxImage visible;
        if (!image.GetVisible(request.path, visible)) {
            preview.noVisible = true;
            return preview;
        }
        preview.width = visible.GetWidth();
        preview.height = visible.GetHeight();
        preview.picture = ImageToQImage(visible);
        return preview;
    }
    // Every other picture goes through RenderThermal, which leaves a non-thermal image as it is.
    RenderThermal(image, request.settings);
    preview.picture = ImageToQImage(image);
    return preview;
}

struct PreviewThread::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    PreviewRequest request;
    Deliver deliver;
    unsigned last = 0;    // the newest request
    unsigned pending = 0; // the request waiting to be read, 0 when none
    // Set only while the worker reads, so that Request, Cancel and a stop can reach its escape;
    // guarded by mutex.
    CxImage* reading = nullptr;
    bool busy = false; // a request is being read or handed over
    std::atomic<bool> stop{false};
    bool hold = false;
    std::function<void(const CxImage& image)> readHook;
    left_workers::EndMark end = left_workers::NewEndMark();
    left_workers::HandOver handOver;

    void Work();
    void RequestStop();
};

PreviewThread::~PreviewThread() {
    Stop();
}

unsigned PreviewThread::Request(PreviewRequest request, Deliver deliver) {
    if (m_shared == nullptr) {
        // Made on first use and again after Stop or Abandon reset it; taking m_lastId keeps ids
        // rising across workers, e.g. after id 7 a new worker's first request gets 8.
        m_shared = std::make_shared<Shared>();
        m_shared->last = m_lastId;
        m_shared->hold = m_hold;
        m_shared->readHook = m_readHook;
    }
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    s.request = std::move(request);
    s.deliver = std::move(deliver);
    s.pending = m_lastId = ++s.last;
    // The file being read is of no more use.
    if (s.reading != nullptr)
        s.reading->SetEscape(1);
    // One worker per Shared: later requests only wake it.
    if (!m_thread.joinable()) {
        try {
            // The worker keeps what it shares alive: an abandoned one
            // outlives this.
            m_thread = std::thread([shared = m_shared] {
                shared->Work();
                left_workers::MarkEnded(shared->end);
            });
        } catch (const std::system_error&) {
            // No worker: read here rather than show nothing.
            const unsigned id = s.pending;
            s.pending = 0;
            PreviewRequest job = std::move(s.request);
            Deliver give = std::move(s.deliver);
            lock.unlock();
            CxImage image;
            const PreviewPicture preview = MakePreview(job, image);
            if (give)
                give(id, preview);
            return id;
        }
    }
    lock.unlock();
    s.wake.notify_all();
    // A worker waiting for left ones looks at its escape again.
    left_workers::Wake();
    return m_lastId;
}

void PreviewThread::Cancel() {
    if (m_shared == nullptr)
        return;
    Shared& s = *m_shared;
    {
        std::lock_guard lock(s.mutex);
        // A newer id than any request makes the one being read stale.
        m_lastId = ++s.last;
        s.pending = 0;
        s.deliver = nullptr;
        if (s.reading != nullptr)
            s.reading->SetEscape(1);
    }
    s.wake.notify_all();
    left_workers::Wake();
}

void PreviewThread::WaitIdle() {
    if (m_shared == nullptr)
        return;
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    s.wake.wait(
        lock, [&] { return s.stop.load() || !m_thread.joinable() || (s.pending == 0 && !s.busy); });
}

void PreviewThread::Shared::RequestStop() {
    {
        std::lock_guard lock(mutex);
        stop = true;
        pending = 0;
        if (reading != nullptr)
            reading->SetEscape(1);
    }
    wake.notify_all();
    left_workers::Wake();
}

void PreviewThread::Stop() {
    if (m_shared == nullptr)
        return;
    m_shared->RequestStop();
    // The join waits for the reading under way, which the escape set by RequestStop cuts short.
    if (m_thread.joinable())
        m_thread.join();
    m_shared.reset();
}

void PreviewThread::Abandon() {
    if (m_shared == nullptr)
        return;
    m_shared->RequestStop();
    // Leave closes handOver first, so nothing is delivered once this returns; the thread and its
    // end mark go to left_workers.
    left_workers::Leave(std::move(m_thread), m_shared->end, m_shared->handOver);
    // The worker's lambda still holds Shared, which lives on until the worker ends.
    m_shared.reset();
}

void PreviewThread::Hold(bool hold) {
    m_hold = hold;
    if (m_shared == nullptr)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->hold = hold;
    }
    m_shared->wake.notify_all();
}

void PreviewThread::Shared::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        // Hold keeps a pending request waiting until it is released or a stop comes.
        wake.wait(lock, [&] { return stop.load() || (pending != 0 && !hold); });
        if (stop.load())
            return;
        const unsigned id = pending;
        pending = 0;
        const PreviewRequest job = std::move(request);
        // The request is moved out, but deliver is copied: a later Request replaces it under the
        // lock.
        const Deliver give = deliver;
        CxImage image;
        // Published under the lock, so an escape set by a newer request reaches this image.
        reading = &image;
        busy = true;
        lock.unlock();
        // The readings of workers left before this one come first.
        left_workers::WaitUntilNoneGoing([&] { return stop.load() || image.GetEscape() != 0; });
        PreviewPicture preview;
        // A request overtaken during the wait for left workers has its escape set and is skipped
        // unread; the preview stays empty.
        if (image.GetEscape() == 0) {
            if (readHook)
                readHook(image);
            preview = MakePreview(job, image);
        }
        lock.lock();
        reading = nullptr;
        // A newer request or a stop came meanwhile: this one is stale.
        if (stop.load()) {
            busy = false;
            return;
        }
        // Only the newest id is handed over: if request 5 is read while 6 arrives, last is 6, so 5
        // is dropped and 6 waits as pending for the next loop.
        if (id == last && give) {
            // Released during the hand-over, so Request, Cancel and WaitIdle on other threads are
            // not kept waiting on the mutex while the callback runs.
            lock.unlock();
            handOver.Make([&] { give(id, preview); });
            lock.lock();
        }
        busy = false;
        // Wakes WaitIdle now that busy is clear.
        wake.notify_all();
    }
}

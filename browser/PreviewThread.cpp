#include "browser/PreviewThread.h"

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
    RenderThermal(image, request.settings);
    preview.picture = ImageToQImage(image);
    return preview;
}

PreviewThread::~PreviewThread() {
    Stop();
}

unsigned PreviewThread::Request(PreviewRequest request, Deliver deliver) {
    std::unique_lock lock(m_mutex);
    m_request = std::move(request);
    m_deliver = std::move(deliver);
    m_pending = ++m_last;
    // The file being read is of no more use.
    if (m_reading != nullptr)
        m_reading->SetEscape(1);
    if (!m_thread.joinable()) {
        m_stop = false;
        try {
            m_thread = std::thread(&PreviewThread::Run, this);
        } catch (const std::system_error&) {
            // No worker: read here rather than show nothing.
            const unsigned id = m_pending;
            m_pending = 0;
            PreviewRequest job = std::move(m_request);
            Deliver give = std::move(m_deliver);
            lock.unlock();
            CxImage image;
            const PreviewPicture preview = MakePreview(job, image);
            if (give)
                give(id, preview);
            return id;
        }
    }
    m_wake.notify_all();
    return m_last;
}

void PreviewThread::Cancel() {
    std::lock_guard lock(m_mutex);
    // A newer id than any request makes the one being read stale.
    ++m_last;
    m_pending = 0;
    m_deliver = nullptr;
    if (m_reading != nullptr)
        m_reading->SetEscape(1);
    m_wake.notify_all();
}

void PreviewThread::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock,
                [&] { return m_stop || !m_thread.joinable() || (m_pending == 0 && !m_busy); });
}

void PreviewThread::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_pending = 0;
        if (m_reading != nullptr)
            m_reading->SetEscape(1);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PreviewThread::Hold(bool hold) {
    {
        std::lock_guard lock(m_mutex);
        m_hold = hold;
    }
    m_wake.notify_all();
}

void PreviewThread::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_pending != 0 && !m_hold); });
        if (m_stop)
            return;
        const unsigned id = m_pending;
        m_pending = 0;
        const PreviewRequest job = std::move(m_request);
        const Deliver deliver = m_deliver;
        CxImage image;
        m_reading = &image;
        m_busy = true;
        lock.unlock();
        const PreviewPicture preview = MakePreview(job, image);
        lock.lock();
        m_reading = nullptr;
        // A newer request or a stop came meanwhile: this one is stale.
        if (m_stop) {
            m_busy = false;
            return;
        }
        if (id == m_last && deliver) {
            lock.unlock();
            deliver(id, preview);
            lock.lock();
        }
        m_busy = false;
        m_wake.notify_all();
    }
}

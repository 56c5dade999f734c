#include "browser/ThumbnailThread.h"

#include "app/core/BaseApp.h"
#include "app/imaging/CxFileName.h"
#include "document/CAviGraph.h"
#include "document/CSvtReader.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <system_error>

ThumbSettings ConfiguredThumbSettings() {
    ThumbSettings s;
    s.gainMode = theApp.m_AutoGainDef == 2 ? 2 : 1;
    if (theApp.m_palNumColors == 256) {
        s.hasPalette = true;
        s.palette = theApp.m_palColors;
    }
    return s;
}

void RenderThermal(CxImage& image, const ThumbSettings& settings) {
    if (!image.IsThermalImage())
        return;
    image.MakeThermalGain(settings.gainMode == 2 ? 2 : 1, false);
    if (settings.hasPalette)
        image.SetPalette(settings.palette.data(), 256);
}

QImage MakeThumbnail(const std::string& path, const ThumbSettings& settings) {
    CxImage image;
    return MakeThumbnail(path, settings, image);
}

QImage MakeThumbnail(const std::string& path, const ThumbSettings& settings, CxImage& image) {
    const int type = CxFileName(path).GetTypeFromExt();
    bool loaded = false;
    if (type == kFormatSvt) {
        // A reader of its own: this may run on any thread.
        CSvtReader reader;
        loaded = reader.Open(path, &image, 0);
    } else if (type == kFormatAvi) {
        loaded = LoadVideoFrame(path, &image);
    } else if (type != 0) {
        loaded = image.LoadForThumb(path, type, settings.width, settings.height);
    }
    if (loaded)
        RenderThermal(image, settings);
    image.ThumbSmart(settings.width, settings.height, 1);
    return ImageToQImage(image);
}

int ThumbRedrawStep(int files) {
    if (files > 100)
        return 50;
    if (files > 50)
        return 25;
    if (files > 25)
        return 15;
    return 1;
}

bool ThumbRedrawOn(int index, int files) {
    return index < 25 || index >= files || index % ThumbRedrawStep(files) == 0;
}

int ThumbDecoderCount() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

struct ThumbnailThread::Batch {
    Batch(const std::string& folder_, const std::vector<std::string>& names_,
          const ThumbSettings& settings_)
        : folder(folder_), names(names_), settings(settings_), thumbs(names_.size()),
          ready(names_.size(), 0) {}

    const std::string& folder;
    const std::vector<std::string>& names;
    const ThumbSettings& settings;
    std::vector<QImage> thumbs;
    std::vector<char> ready;
    std::size_t next = 0;      // the first file nobody has taken yet
    std::size_t delivered = 0; // files handed over so far
    std::size_t window = 1;    // how far decoding may run ahead of the hand-over
    bool over = false;         // the worker is done: helpers leave
};

ThumbnailThread::~ThumbnailThread() {
    Stop();
}

bool ThumbnailThread::Start(std::string folder, std::vector<std::string> names,
                            ThumbSettings settings, Deliver deliver, Finished finished) {
    if (m_running.load())
        return false;
    // A run that ended by itself is still to be joined.
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
    // Running from here, not from the worker's first step: a stop asked
    // before the worker gets going still waits for it.
    m_running = true;
    try {
        m_thread = std::thread(&ThumbnailThread::Run, this, std::move(folder), std::move(names),
                               std::move(settings), std::move(deliver), std::move(finished));
    } catch (const std::system_error&) {
        m_running = false;
        return false;
    }
    return true;
}

void ThumbnailThread::Stop() {
    {
        // Under the lock, so a worker or helper about to wait sees it.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        for (CxImage* image : m_reading)
            image->SetEscape(1);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
}

void ThumbnailThread::Decode(Batch& batch) {
    const std::size_t count = batch.names.size();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] {
            return batch.over || m_stop.load() || batch.next >= count ||
                   batch.next < batch.delivered + batch.window;
        });
        if (batch.over || m_stop.load() || batch.next >= count)
            return;
        const std::size_t j = batch.next++;
        lock.unlock();
        // Every file gets its own readers; helpers share only the batch.
        QImage thumb = Read(batch.folder + batch.names[j], batch.settings);
        lock.lock();
        batch.thumbs[j] = std::move(thumb);
        batch.ready[j] = 1;
        m_wake.notify_all();
    }
}

void ThumbnailThread::Run(std::string folder, std::vector<std::string> names,
                          ThumbSettings settings, Deliver deliver, Finished finished) {
    const std::size_t count = names.size();
    Batch batch(folder, names, settings);
    const std::size_t wanted = std::min(static_cast<std::size_t>(ThumbDecoderCount()), count);
    batch.window = 4 * std::max<std::size_t>(wanted, 1);
    std::vector<std::thread> helpers;
    helpers.reserve(wanted);
    try {
        while (helpers.size() < wanted)
            helpers.emplace_back(&ThumbnailThread::Decode, this, std::ref(batch));
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the worker then decodes on its own below.
    }

    bool completed = true;
    for (std::size_t j = 0; j < count; ++j) {
        QImage thumb;
        std::unique_lock taking(m_mutex);
        for (;;) {
            // While the file the list waits for is on a helper, the worker
            // decodes the next one itself rather than sit idle.
            m_wake.wait(taking, [&] {
                return m_stop.load() || batch.ready[j] ||
                       (batch.next < count && batch.next < batch.delivered + batch.window);
            });
            if (m_stop.load()) {
                completed = false;
                break;
            }
            if (batch.ready[j]) {
                thumb = std::move(batch.thumbs[j]);
                break;
            }
            const std::size_t k = batch.next++;
            taking.unlock();
            QImage made = Read(folder + names[k], settings);
            taking.lock();
            if (k == j) {
                thumb = std::move(made);
                completed = !m_stop.load();
                break;
            }
            batch.thumbs[k] = std::move(made);
            batch.ready[k] = 1;
        }
        taking.unlock();
        if (!completed)
            break;
        if (const int hold = m_holdFrom.load(); hold >= 0 && j >= static_cast<std::size_t>(hold)) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop.load(); });
        }
        if (deliver)
            deliver(static_cast<int>(j), thumb);
        {
            std::lock_guard lock(m_mutex);
            batch.delivered = j + 1;
        }
        m_wake.notify_all();
    }

    {
        std::lock_guard lock(m_mutex);
        batch.over = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
    if (finished)
        finished(completed);
    m_running = false;
}

QImage ThumbnailThread::Read(const std::string& path, const ThumbSettings& settings) {
    CxImage image;
    {
        std::lock_guard lock(m_mutex);
        // A stop already asked ends this reading at once.
        if (m_stop.load())
            image.SetEscape(1);
        m_reading.push_back(&image);
    }
    if (m_readHook)
        m_readHook(image);
    QImage thumb = MakeThumbnail(path, settings, image);
    std::lock_guard lock(m_mutex);
    m_reading.erase(std::find(m_reading.begin(), m_reading.end(), &image));
    return thumb;
}

bool StartQueued(ThumbnailThread& thread, QObject* receiver, std::string folder,
                 std::vector<std::string> names, ThumbSettings settings,
                 std::function<void(int index, const QImage& thumb)> onThumb,
                 std::function<void(bool completed)> onDone) {
    return thread.Start(
        std::move(folder), std::move(names), std::move(settings),
        [receiver, onThumb](int index, const QImage& thumb) {
            QMetaObject::invokeMethod(
                receiver, [onThumb, index, thumb] { onThumb(index, thumb); }, Qt::QueuedConnection);
        },
        [receiver, onDone](bool completed) {
            QMetaObject::invokeMethod(
                receiver, [onDone, completed] { onDone(completed); }, Qt::QueuedConnection);
        });
}

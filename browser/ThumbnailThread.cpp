#include "browser/ThumbnailThread.h"

#include "browser/LeftWorkers.h"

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

struct ThumbnailThread::Run {
    std::string folder;
    std::vector<std::string> names;
    ThumbSettings settings;
    Deliver deliver;
    Finished finished;
    std::shared_ptr<std::atomic<int>> holdFrom;
    std::function<void(const CxImage& image)> readHook;
    left_workers::EndMark end = left_workers::NewEndMark();

    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::vector<CxImage*> reading; // pictures being read; guarded by mutex
    left_workers::HandOver handOver;

    void Work();
    void Decode(Batch& batch);
    // Makes one thumbnail, its picture escapable by a stop meanwhile.
    QImage Read(const std::string& path);
    void RequestStop();
};

ThumbnailThread::~ThumbnailThread() {
    Stop();
}

bool ThumbnailThread::Start(std::string folder, std::vector<std::string> names,
                            ThumbSettings settings, Deliver deliver, Finished finished) {
    if (IsRunning())
        return false;
    // A run that ended by itself is still to be joined.
    if (m_thread.joinable())
        m_thread.join();
    auto run = std::make_shared<Run>();
    run->folder = std::move(folder);
    run->names = std::move(names);
    run->settings = std::move(settings);
    run->deliver = std::move(deliver);
    run->finished = std::move(finished);
    run->holdFrom = m_holdFrom;
    run->readHook = m_readHook;
    // Running from here, not from the worker's first step: a stop asked
    // before the worker gets going still waits for it.
    run->running = true;
    try {
        // The worker keeps the run alive: an abandoned one outlives this.
        m_thread = std::thread([run] {
            run->Work();
            left_workers::MarkEnded(run->end);
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_run = std::move(run);
    return true;
}

bool ThumbnailThread::IsRunning() const {
    return m_run != nullptr && m_run->running.load();
}

bool ThumbnailThread::StopRequested() const {
    return m_run != nullptr && m_run->stop.load();
}

void ThumbnailThread::Run::RequestStop() {
    {
        // Under the lock, so a worker or helper about to wait sees it.
        std::lock_guard lock(mutex);
        stop = true;
        for (CxImage* image : reading)
            image->SetEscape(1);
    }
    wake.notify_all();
    // The worker may be waiting for the runs left before it.
    left_workers::Wake();
}

void ThumbnailThread::Stop() {
    if (m_run != nullptr)
        m_run->RequestStop();
    if (m_thread.joinable())
        m_thread.join();
    m_run.reset();
}

void ThumbnailThread::Abandon() {
    if (m_run == nullptr)
        return;
    m_run->RequestStop();
    left_workers::Leave(std::move(m_thread), m_run->end, m_run->handOver);
    m_run.reset();
}

void ThumbnailThread::Run::Decode(Batch& batch) {
    const std::size_t count = batch.names.size();
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] {
            return batch.over || stop.load() || batch.next >= count ||
                   batch.next < batch.delivered + batch.window;
        });
        if (batch.over || stop.load() || batch.next >= count)
            return;
        const std::size_t j = batch.next++;
        lock.unlock();
        // Every file gets its own readers; helpers share only the batch.
        QImage thumb = Read(batch.folder + batch.names[j]);
        lock.lock();
        batch.thumbs[j] = std::move(thumb);
        batch.ready[j] = 1;
        wake.notify_all();
    }
}

void ThumbnailThread::Run::Work() {
    // The readings of a run left before this one come first: stopping again
    // and again never piles up large reads.
    if (!left_workers::WaitUntilNoneGoing([this] { return stop.load(); })) {
        handOver.Make([&] {
            if (finished)
                finished(false);
        });
        running = false;
        return;
    }
    const std::size_t count = names.size();
    Batch batch(folder, names, settings);
    const std::size_t wanted = std::min(static_cast<std::size_t>(ThumbDecoderCount()), count);
    batch.window = 4 * std::max<std::size_t>(wanted, 1);
    std::vector<std::thread> helpers;
    helpers.reserve(wanted);
    try {
        while (helpers.size() < wanted)
            helpers.emplace_back(&Run::Decode, this, std::ref(batch));
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the worker then decodes on its own below.
    }

    bool completed = true;
    for (std::size_t j = 0; j < count; ++j) {
        QImage thumb;
        std::unique_lock taking(mutex);
        for (;;) {
            // While the file the list waits for is on a helper, the worker
            // decodes the next one itself rather than sit idle.
            wake.wait(taking, [&] {
                return stop.load() || batch.ready[j] ||
                       (batch.next < count && batch.next < batch.delivered + batch.window);
            });
            if (stop.load()) {
                completed = false;
                break;
            }
            if (batch.ready[j]) {
                thumb = std::move(batch.thumbs[j]);
                break;
            }
            const std::size_t k = batch.next++;
            taking.unlock();
            QImage made = Read(folder + names[k]);
            taking.lock();
            if (k == j) {
                thumb = std::move(made);
                completed = !stop.load();
                break;
            }
            batch.thumbs[k] = std::move(made);
            batch.ready[k] = 1;
        }
        taking.unlock();
        if (!completed)
            break;
        if (const int hold = holdFrom->load(); hold >= 0 && j >= static_cast<std::size_t>(hold)) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stop.load(); });
        }
        handOver.Make([&] {
            if (deliver)
                deliver(static_cast<int>(j), thumb);
        });
        {
            std::lock_guard lock(mutex);
            batch.delivered = j + 1;
        }
        wake.notify_all();
    }

    {
        std::lock_guard lock(mutex);
        batch.over = true;
    }
    wake.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
    handOver.Make([&] {
        if (finished)
            finished(completed);
    });
    running = false;
}

QImage ThumbnailThread::Run::Read(const std::string& path) {
    CxImage image;
    {
        std::lock_guard lock(mutex);
        // A stop already asked ends this reading at once.
        if (stop.load())
            image.SetEscape(1);
        reading.push_back(&image);
    }
    if (readHook)
        readHook(image);
    QImage thumb = MakeThumbnail(path, settings, image);
    std::lock_guard lock(mutex);
    reading.erase(std::find(reading.begin(), reading.end(), &image));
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

/*
 * Renders 80 x 60 pane thumbnails and caches them on the interface thread, keyed by path, the
 * modification times of the file and its .zyk analysis data, and a hash of the render settings.
 * Request answers cache hits at once, replaces the worker's job queue with the misses and drops
 * cache entries not asked for. The single worker takes jobs, renders without holding the lock and
 * queues Deliver back to this object. Deliver caches each result but emits it only when its
 * request is still the newest.
 */
#include "browser/PaneThumbnails.h"

#include "app/imaging/CxFileName.h"
#include "document/CAviGraph.h"
#include "document/CSvtReader.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

QImage MakePaneThumbnail(const std::string& path, const PaneThumbSettings& settings, bool& error) {
    error = false;
    const int type = CxFileName(path).GetTypeFromExt();
    // Type 0 is an extension with no known type: a null image, with error left false.
    if (type == 0)
        return {};
    CxImage image;
    if (type == kFormatSvt) {
        CSvtReader reader; // a reader per call: this runs on the worker
        reader.Open(path, &image, 0);
    } else if (type == kFormatAvi) {
        LoadVideoFrame(path, &image);
    } else {
        image.Load(path, type);
    }
    // A known type whose read leaves the image invalid counts as an error.
    if (!image.IsValid()) {
        error = true;
        return {};
    }
    if (image.IsThermalImage()) {
        // Read as the image's window reads it: a file made for another
        // picture lends the thumbnail nothing.
        image.LoadZYK(path, false, false);
        // The palette its analysis data carry (reversed, with isotherms, as
        // its window shows it), else the project's, else the configured one.
        if (!image.TakeOwnPalette() && (settings.hasProjectPalette || settings.hasConfigPalette)) {
            const auto& colours =
                settings.hasProjectPalette ? settings.projectPalette : settings.configPalette;
            image.SetPalette(colours.data(), 256);
            image.ThermPal_Recovery();
        }
        // Gain mode is 2 only when autoGainDef is 2; any other value gives 1.
        image.MakeThermalGain(settings.autoGainDef == 2 ? 2 : 1, false);
    }
    image.ThumbSmart(80, 60, 1);
    return ImageToQImage(image);
}

namespace {
// A file that cannot be read for its time, such as an absent .zyk, gives 0, so creating it later
// changes the key and forces a new thumbnail.
std::int64_t ModTime(const std::string& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(t.time_since_epoch().count());
}

// Folds the settings into 64 bits by xor-ing in each byte, then multiplying. A palette is folded
// in only when its flag is set, so the contents of an unused palette never change the hash.
std::uint64_t HashSettings(const PaneThumbSettings& s) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(&s.autoGainDef, sizeof s.autoGainDef);
    const std::uint8_t flags =
        std::uint8_t((s.hasProjectPalette ? 1 : 0) | (s.hasConfigPalette ? 2 : 0));
    mix(&flags, 1);
    if (s.hasProjectPalette)
        mix(s.projectPalette.data(), sizeof s.projectPalette);
    if (s.hasConfigPalette)
        mix(s.configPalette.data(), sizeof s.configPalette);
    return h;
}
} // namespace

// Field-by-field order lets std::map and std::set hold keys; two keys match only when path, both
// times and settings hash all agree.
bool PaneThumbnails::Key::operator<(const Key& o) const {
    return std::tie(path, imageTime, zykTime, settings) <
           std::tie(o.path, o.imageTime, o.zykTime, o.settings);
}

PaneThumbnails::PaneThumbnails(QObject* parent) : QObject(parent) {
    // The worker starts here and runs until the destructor stops it.
    m_thread = std::thread(&PaneThumbnails::Work, this);
}

PaneThumbnails::~PaneThumbnails() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // Queued jobs are dropped so the worker exits without rendering them; the join still waits
        // for a render already under way.
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

PaneThumbnails::Key PaneThumbnails::MakeKey(const std::string& path, std::uint64_t settingsHash) {
    Key key;
    key.path = path;
    key.imageTime = ModTime(path);
    key.zykTime = ModTime(CxFileName(path).GetPathName_WOExt() + ".zyk");
    key.settings = settingsHash;
    return key;
}

int PaneThumbnails::Request(const std::vector<std::string>& paths,
                            const PaneThumbSettings& settings) {
    // Request numbers only grow; Deliver compares against this to drop results of older requests.
    const int request = ++m_request;
    const std::uint64_t hash = HashSettings(settings);
    std::vector<Job> misses;
    std::set<Key> wanted;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        Key key = MakeKey(paths[static_cast<std::size_t>(i)], hash);
        wanted.insert(key);
        if (const auto it = m_cache.find(key); it != m_cache.end())
            emit thumbReady(request, i, it->second.thumb, it->second.error);
        else
            misses.push_back({request, i, std::move(key)});
    }
    // Thumbnails of files no longer shown, or shown otherwise, go.
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = wanted.count(it->first) ? std::next(it) : m_cache.erase(it);
    {
        std::lock_guard lock(m_mutex);
        // assign replaces the queue, so jobs of the previous request that are not yet taken are
        // dropped; m_pending counts only this request's misses.
        m_jobs.assign(misses.begin(), misses.end());
        m_settings = settings;
        m_pending = static_cast<int>(misses.size());
    }
    m_wake.notify_all();
    return request;
}

bool PaneThumbnails::Idle() const {
    std::lock_guard lock(m_mutex);
    // All three are needed: a taken job is off the queue but busy, and a rendered one counts as
    // pending until Deliver runs on the interface thread.
    return m_jobs.empty() && !m_busy && m_pending == 0;
}

void PaneThumbnails::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        const Job job = m_jobs.front();
        m_jobs.pop_front();
        // Copied under the lock, since the next Request may overwrite m_settings while this job
        // renders.
        const PaneThumbSettings settings = m_settings;
        m_busy = true;
        lock.unlock();
        bool error = false;
        QImage thumb = MakePaneThumbnail(job.key.path, settings, error);
        // Queued to this object: dropped with it when the pane goes first.
        QMetaObject::invokeMethod(
            this,
            [this, job, thumb, error] { Deliver(job.request, job.index, job.key, thumb, error); },
            Qt::QueuedConnection);
        lock.lock();
        m_busy = false;
    }
}

void PaneThumbnails::Deliver(int request, int index, const Key& key, QImage thumb, bool error) {
    ++m_made;
    // Even a stale result is cached, so a later request for the same key finds it.
    m_cache[key] = Entry{thumb, error};
    // A stale result neither lowers the pending count nor reaches the pane.
    if (request != m_request)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending > 0)
            --m_pending;
    }
    emit thumbReady(request, index, thumb, error);
}

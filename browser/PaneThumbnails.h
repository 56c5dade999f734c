#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QImage>
#include <QObject>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How the project pane renders thermal thumbnails, taken on the interface
// thread so the worker reads no shared settings.
struct PaneThumbSettings {
    int autoGainDef = 0;
    bool hasProjectPalette = false;
    std::array<RGBQUAD, 256> projectPalette{};
    bool hasConfigPalette = false;
    std::array<RGBQUAD, 256> configPalette{};
};

// The 80 x 60 thumbnail of a project file: a thermal image rendered in the
// automatic range (or the one the configuration names) with its analysis
// data and the palette they carry, else the project's or the configured one.
// A sequence shows its first frame. error is set when a file of a known type
// cannot be read; an unknown type gives a null image without error.
QImage MakePaneThumbnail(const std::string& path, const PaneThumbSettings& settings, bool& error);

// Makes the pane's thumbnails on a worker thread and keeps them by what they
// show: the file and its analysis data as last modified, and the settings.
// A request that finds a thumbnail in the cache gets it at once; the others
// arrive one by one through thumbReady, on the interface thread. A new
// request drops what the previous one still had to make.
class PaneThumbnails : public QObject {
    Q_OBJECT
public:
    explicit PaneThumbnails(QObject* parent = nullptr);
    ~PaneThumbnails() override;

    // Returns the request's number; cached thumbnails are delivered before it returns.
    int Request(const std::vector<std::string>& paths, const PaneThumbSettings& settings);
    bool Idle() const;
    int CurrentRequest() const { return m_request; }
    // Files read from disk so far (cache misses).
    int Made() const { return m_made; }

signals:
    void thumbReady(int request, int index, const QImage& thumb, bool error);

private:
    struct Key {
        std::string path;
        std::int64_t imageTime = 0, zykTime = 0;
        std::uint64_t settings = 0;
        bool operator<(const Key& o) const;
    };
    struct Entry {
        QImage thumb;
        bool error = false;
    };
    struct Job {
        int request;
        int index;
        Key key;
    };
    static Key MakeKey(const std::string& path, std::uint64_t settingsHash);
    void Work();
    void Deliver(int request, int index, const Key& key, QImage thumb, bool error);

    std::map<Key, Entry> m_cache;
    int m_request = 0;
    int m_made = 0;
    int m_pending = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    PaneThumbSettings m_settings;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

#pragma once

#include "view/WaveBlocks.h"

#include <QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QSoundEffect;
class QThread;
class WavePlaybackWorker;

// Where a channel's bytes go: the audio output, or a fake in tests. Made,
// fed and destroyed on the playback thread only.
class WaveSink {
public:
    virtual ~WaveSink() = default;
    // Bytes accepted, at most size.
    virtual std::int64_t Write(const std::uint8_t* data, std::int64_t size) = 0;
    // Written but not played yet.
    virtual std::int64_t BytesQueued() const = 0;
    // Everything was written: play what is held even if it is little.
    virtual void Drain() {}
};

// A sink on the default audio output, as channels open without a factory;
// null when there is no output or it refuses 8 kHz 16-bit mono.
std::unique_ptr<WaveSink> OpenAudioOutput();

// Plays voice notes: raw 8 kHz 16-bit mono samples streamed on a thread of
// its own to up to 10 output channels, and ".wav" files through Qt's sound
// effect. Load, Play, PlayWaveFile and the destructor belong to the thread
// that made the box.
class CWaveBox : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 10;
    static constexpr int kChannels = 10;
    static constexpr int kSampleRate = 8000;
    // A request no channel takes in this time is dropped and reported.
    static constexpr std::chrono::milliseconds kPendingLimit{5000};
    using SinkFactory = std::function<std::unique_ptr<WaveSink>()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Without a factory, channels open the default audio output.
    explicit CWaveBox(SinkFactory factory = {});
    ~CWaveBox() override;
    // The clock that times out requests: the steady clock unless a test
    // sets its own, before the first Play; the playback thread reads it.
    void SetClock(Clock now) { m_now = std::move(now); }

    // The samples become slot 0; a channel still playing the previous sound
    // keeps its own reference to it. Returns 1.
    int Load(int sampleCount, const void* samples);
    // -1 when the slot holds no sound; otherwise asks for it to be played.
    int Play(unsigned slot);
    // Plays the file asynchronously; returns 1.
    int PlayWaveFile(const char* path);

    // Channels sending or waiting for their blocks to be played.
    int BusyChannels() const;
    // Told (on this object's thread) when a request was dropped for lack of
    // an output; unset, the program's log and message box hear of it.
    std::function<void()> onNoOutput;

    // The program's one player, made on first use and destroyed while the Qt
    // application object still exists.
    static CWaveBox& Instance();

private:
    friend class WavePlaybackWorker;
    struct Slot {
        WaveBlockSplitter::Sound data;
        bool requested = false;
        std::chrono::steady_clock::time_point since;
    };

    void ReportNoOutput();

    mutable std::mutex m_lock; // guards every member below shared with the thread
    std::array<Slot, kSlots> m_slots;
    int m_loaded = 0;
    bool m_run = false;
    int m_busy = 0;

    bool m_started = false;
    SinkFactory m_factory;
    Clock m_now = [] { return std::chrono::steady_clock::now(); };
    QThread* m_thread = nullptr;
    WavePlaybackWorker* m_worker = nullptr;
    QSoundEffect* m_effect = nullptr;
};

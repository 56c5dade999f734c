/*
 * Plays voice notes and wave files. Load puts raw 16-bit mono samples in slot 0; Play marks a slot
 * as requested with its time and, on the first call, starts a thread running WavePlaybackWorker.
 * Every 10 ms the worker hands the first requested slot to a free channel, opening a sink for it,
 * and writes at most one block per busy channel, then drains and frees channels whose sound has
 * played. Slots, the run flag and the busy count are shared under m_lock. A request no channel
 * takes within kPendingLimit is dropped and reported on the box's thread.
 */
#include "view/CWaveBox.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace {
// Resource string id passed to LoadResString when a voice note is dropped.
constexpr unsigned kNoAudioOutput = 63013;

// A push-mode sink on the default output; its buffer holds the 20 blocks.
class AudioSinkChannel : public WaveSink {
public:
    // Returns null when there is no default device, the device refuses the format, or the sink
    // fails to start or reports an error; Take treats null as no output.
    static std::unique_ptr<WaveSink> Open() {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return nullptr;
        QAudioFormat format;
        format.setSampleRate(CWaveBox::kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return nullptr;
        // The constructor is private, so make_unique cannot reach it.
        auto channel = std::unique_ptr<AudioSinkChannel>(new AudioSinkChannel(device, format));
        if (!channel->m_io || channel->m_sink.error() != QAudio::NoError)
            return nullptr;
        return channel;
    }
    // The sink is stopped before the other members are destroyed.
    ~AudioSinkChannel() override { m_sink.reset(); }

    std::int64_t Write(const std::uint8_t* data, std::int64_t size) override {
        // The write is capped at what the sink buffer has free. A full buffer returns 0, and the
        // splitter resends the rest on a later pass.
        const std::int64_t room = std::min<std::int64_t>(size, m_sink.bytesFree());
        if (room <= 0)
            return 0;
        const std::int64_t n =
            std::max<std::int64_t>(0, m_io->write(reinterpret_cast<const char*>(data), room));
        m_written += n;
        return n;
    }
    // Played is what the sink reports, but never more than the time since
    // the start could have played: a sink that takes data into a server's
    // buffer reports it before anything sounded.
    std::int64_t BytesQueued() const override {
        // At 8000 samples of 2 bytes, a second is 16000 bytes. With 16000 written, a sink
        // reporting 1 s and a clock at 0.5 s, the smaller 8000 counts as played and 8000 stay
        // queued.
        const std::int64_t reported = m_sink.format().bytesForDuration(m_sink.processedUSecs());
        const std::int64_t clock = m_sink.format().bytesForDuration(m_clock.nsecsElapsed() / 1000);
        return std::max<std::int64_t>(0, m_written - std::min(reported, clock));
    }
    // A sound shorter than the server's start threshold waits for more data:
    // once everything is written, playback is started as it is.
    void Drain() override {
        m_sink.suspend();
        m_sink.resume();
    }

private:
    AudioSinkChannel(const QAudioDevice& device, const QAudioFormat& format)
        : m_sink(device, format) {
        // The buffer holds exactly the splitter's kBlocks blocks. The clock starts with the sink
        // so that the time cap in BytesQueued runs from playback start.
        m_sink.setBufferSize(WaveBlockSplitter::kBlocks * qsizetype(WaveBlockSplitter::kBlockSize));
        m_io = m_sink.start();
        m_clock.start();
    }
    QAudioSink m_sink;
    QIODevice* m_io = nullptr;
    std::int64_t m_written = 0;
    QElapsedTimer m_clock;
};

} // namespace

std::unique_ptr<WaveSink> OpenAudioOutput() {
    return AudioSinkChannel::Open();
}

namespace {
std::unique_ptr<CWaveBox>& TheBox() {
    // Function-local static: Instance fills it, and the post routine resets it.
    static std::unique_ptr<CWaveBox> box;
    return box;
}
} // namespace

// Lives on the playback thread: every 10 ms it hands requests to free
// channels and sends each busy channel at most one block.
class WavePlaybackWorker : public QObject {
public:
    explicit WavePlaybackWorker(CWaveBox& box) : m_box(box) {}

    // Called from the thread's started signal, so the timer is created on the playback thread and
    // fires there. The first pass runs at once instead of after 10 ms.
    void Start() {
        m_timer = new QTimer(this);
        m_timer->setInterval(10);
        connect(m_timer, &QTimer::timeout, this, [this] { Pass(); });
        m_timer->start();
        Pass();
    }

    // Drops every channel without waiting for its sound to end.
    void Stop() {
        if (m_timer)
            m_timer->stop();
        // Sinks are destroyed here on the playback thread, as WaveSink requires.
        for (Channel& c : m_channels)
            c = Channel{};
        {
            std::lock_guard lock(m_box.m_lock);
            m_box.m_busy = 0;
        }
        // Ends the thread's event loop, which lets the destructor's wait return.
        QThread::currentThread()->quit();
    }

private:
    struct Channel {
        std::unique_ptr<WaveSink> sink;
        WaveBlockSplitter blocks;
        bool drained = false;
    };

    std::unique_ptr<WaveSink> OpenSink() {
        // A factory set at construction, used in tests, replaces the default output.
        return m_box.m_factory ? m_box.m_factory() : OpenAudioOutput();
    }

    // One pass takes at most one new request; a further request waits for the next 10 ms pass.
    void Pass() {
        bool dropped = false;
        {
            std::unique_lock lock(m_box.m_lock);
            // The destructor clears m_run; the pass that sees it stops the worker instead of
            // playing.
            if (!m_box.m_run) {
                lock.unlock();
                Stop();
                return;
            }
            int wanted = -1;
            // The lowest-numbered requested slot among the loaded ones wins.
            for (int i = 0; i < m_box.m_loaded && wanted < 0; ++i)
                if (m_box.m_slots[std::size_t(i)].requested)
                    wanted = i;
            if (wanted >= 0) {
                CWaveBox::Slot& slot = m_box.m_slots[std::size_t(wanted)];
                // The sound and its time are copied so that the lock can be released while Take
                // opens a device, which may be slow.
                WaveBlockSplitter::Sound sound = slot.data;
                const auto since = slot.since;
                lock.unlock();
                const bool taken = Take(sound);
                lock.lock();
                if (taken) {
                    slot.requested = false;
                } else if (m_box.m_now() - since >= CWaveBox::kPendingLimit) {
                    // Sounding seconds later, out of the blue, helps nobody.
                    slot.requested = false;
                    dropped = true;
                }
            }
        }
        if (dropped)
            QMetaObject::invokeMethod(
                &m_box, [box = &m_box] { box->ReportNoOutput(); }, Qt::QueuedConnection);
        int busy = 0;
        for (Channel& c : m_channels) {
            if (!c.sink)
                continue;
            // The splitter learns what has played from the sink's queued count before choosing the
            // next block.
            c.blocks.Consumed(c.sink->BytesQueued());
            const auto block = c.blocks.NextBlock();
            if (!block.empty()) {
                // The sink may accept less than the block; Sent records only what was taken.
                c.blocks.Sent(std::size_t(c.sink->Write(block.data(), std::int64_t(block.size()))));
            } else if (c.blocks.Remaining() == 0 && !c.drained) {
                c.sink->Drain();
                c.drained = true;
            } else if (c.blocks.Finished()) {
                // A finished channel loses its sink and is not counted as busy.
                c = Channel{};
                continue;
            }
            ++busy;
        }
        // The published count replaces the previous one; BusyChannels reads it under the same
        // lock.
        std::lock_guard lock(m_box.m_lock);
        m_box.m_busy = busy;
    }

    // Returns false when all kChannels channels are busy or when opening the sink fails; in either
    // case the request stays pending.
    bool Take(const WaveBlockSplitter::Sound& sound) {
        for (Channel& c : m_channels) {
            if (c.sink)
                continue;
            std::unique_ptr<WaveSink> sink = OpenSink();
            if (!sink)
                return false;
            c.sink = std::move(sink);
            c.blocks = WaveBlockSplitter(sound);
            return true;
        }
        return false;
    }

    CWaveBox& m_box;
    QTimer* m_timer = nullptr;
    std::array<Channel, CWaveBox::kChannels> m_channels;
};

CWaveBox::CWaveBox(SinkFactory factory) : m_factory(std::move(factory)) {}

CWaveBox::~CWaveBox() {
    // Only a box whose thread was started has a thread and a worker to stop.
    if (m_started) {
        {
            std::lock_guard lock(m_lock);
            // m_run is cleared so the next timer pass stops too, while Stop is also queued
            // directly.
            m_run = false;
        }
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker] { w->Stop(); }, Qt::QueuedConnection);
        // Never hang the program's exit on an audio server that stopped answering.
        if (!m_thread->wait(QDeadlineTimer(3000))) {
            // Logging needs the application object, which may already be gone at exit.
            if (QCoreApplication::instance())
                theApp.WriteLog("CWaveBox: the playback thread did not stop; terminated");
            m_thread->terminate();
            m_thread->wait(QDeadlineTimer(1000));
        }
        // Worker and thread are deleted only once the thread is no longer running its loop.
        delete m_worker;
        delete m_thread;
    }
    delete m_effect;
}

int CWaveBox::Load(int sampleCount, const void* samples) {
    auto data = std::make_shared<std::vector<std::uint8_t>>();
    // Two bytes per sample: 8000 samples give 16000 bytes, one second. A zero count or null
    // samples still load an empty sound.
    if (sampleCount > 0 && samples) {
        const auto* bytes = static_cast<const std::uint8_t*>(samples);
        data->assign(bytes, bytes + std::size_t(sampleCount) * 2);
    }
    std::lock_guard lock(m_lock);
    // A fresh shared buffer each time, so a channel still playing the old sound keeps it alive.
    m_slots[0].data = std::move(data);
    // A pending request for the previous sound is cancelled with it.
    m_slots[0].requested = false;
    m_loaded = 1;
    return 1;
}

int CWaveBox::Play(unsigned slot) {
    {
        std::lock_guard lock(m_lock);
        // Before any Load m_loaded is 0, so every slot returns -1; afterwards only slot 0 plays.
        if (slot >= unsigned(m_loaded))
            return -1;
        m_slots[slot].requested = true;
        // Playing a slot again before a channel takes it restarts its wait.
        m_slots[slot].since = m_now();
        if (m_started)
            return 1;
        // m_started is set under the lock, so a second Play returns before creating another
        // thread.
        m_started = true;
        m_run = true;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("CWaveBox"));
    m_worker = new WavePlaybackWorker(*this);
    // The worker must live on the new thread for its timer and Stop to run there.
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::started, m_worker, [w = m_worker] { w->Start(); });
    m_thread->start();
    return 1;
}

int CWaveBox::PlayWaveFile(const char* path) {
    if (!m_effect)
        m_effect = new QSoundEffect(this);
    // Any file still playing stops first; the new source replaces it.
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(path)));
    m_effect->play();
    return 1;
}

int CWaveBox::BusyChannels() const {
    std::lock_guard lock(m_lock);
    return m_busy;
}

void CWaveBox::ReportNoOutput() {
    // A handler set on the box replaces the default log entry and message box.
    if (onNoOutput) {
        onNoOutput();
        return;
    }
    theApp.WriteLog("CWaveBox: no audio output took the voice note in 5 s; dropped");
    ShowMessageBox(theApp.LoadResString(kNoAudioOutput), MB_OK | MB_ICONWARNING);
}

CWaveBox& CWaveBox::Instance() {
    std::unique_ptr<CWaveBox>& box = TheBox();
    if (!box) {
        box = std::make_unique<CWaveBox>();
        // The post routine destroys the box while the Qt application object still exists.
        qAddPostRoutine([] { TheBox().reset(); });
    }
    return *box;
}

// Playback through the sound server: test.sh runs these against a private
// PulseAudio with a null sink.
#include "ViewTestApp.h"
#include "support/WaitFor.h"
#include "view/CWaveBox.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Passes everything to the real output and keeps what the box did with it.
struct Played {
    std::int64_t written = 0;
    bool drained = false;
    std::int64_t queuedWhenFreed = -1;
    std::atomic<bool> freed{false}; // set last, on the playback thread
};

class SpySink : public WaveSink {
public:
    SpySink(std::unique_ptr<WaveSink> real, Played& played)
        : m_real(std::move(real)), m_played(played) {}
    ~SpySink() override {
        m_played.queuedWhenFreed = m_real->BytesQueued();
        m_played.freed = true;
    }
    std::int64_t Write(const std::uint8_t* data, std::int64_t size) override {
        const std::int64_t n = m_real->Write(data, size);
        m_played.written += n;
        return n;
    }
    std::int64_t BytesQueued() const override { return m_real->BytesQueued(); }
    void Drain() override {
        m_played.drained = true;
        m_real->Drain();
    }

private:
    std::unique_ptr<WaveSink> m_real;
    Played& m_played;
};

TEST(AudioOutput, AHalfSecondTrackPlaysOutAndFreesItsChannel) {
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no private sound server (test.sh starts one)";
    App();
    ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull()) << "the sound server has no sink";
    Played played;
    std::atomic<int> opened{0};
    CWaveBox box([&]() -> std::unique_ptr<WaveSink> {
        auto real = OpenAudioOutput();
        if (!real)
            return nullptr;
        ++opened;
        return std::make_unique<SpySink>(std::move(real), played);
    });
    int reported = 0;
    box.onNoOutput = [&] { ++reported; };
    std::vector<std::int16_t> tone(4000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(8000 * std::sin(double(i) * 0.3));
    box.Load(int(tone.size()), tone.data());
    ASSERT_EQ(box.Play(0), 1);
    ASSERT_TRUE(WaitFor([&] { return played.freed.load(); }));
    ASSERT_TRUE(WaitFor([&] { return box.BusyChannels() == 0; }));
    // The channel went only once the output had played every byte.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(played.written, 8000);
    EXPECT_TRUE(played.drained);
    EXPECT_EQ(played.queuedWhenFreed, 0);
    EXPECT_EQ(reported, 0);
}

} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORX_AUDIO_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORX_AUDIO_TEST_ASAN 1
#endif
#ifdef ORX_AUDIO_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

// The sound server's client library can abort while Qt's sound backend is torn
// down at exit, after every test has given its result: the result is returned
// before that teardown, with leaks still checked.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
#ifdef ORX_AUDIO_TEST_ASAN
    __lsan_do_leak_check();
#endif
    std::_Exit(result);
}

// Playback through the sound server: test.sh runs these against a private
// PulseAudio with a null sink.
#include "ViewTestApp.h"
#include "support/WaitFor.h"
#include "view/CWaveBox.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

TEST(AudioOutput, AHalfSecondTrackPlaysOutAndFreesItsChannel) {
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no private sound server (test.sh starts one)";
    App();
    ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull()) << "the sound server has no sink";
    CWaveBox box;
    int reported = 0;
    box.onNoOutput = [&] { ++reported; };
    std::vector<std::int16_t> tone(4000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(8000 * std::sin(double(i) * 0.3));
    box.Load(int(tone.size()), tone.data());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(box.Play(0), 1);
    ASSERT_TRUE(WaitFor([&] { return box.BusyChannels() == 1; }, 3000));
    ASSERT_TRUE(WaitFor([&] { return box.BusyChannels() == 0; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_EQ(reported, 0);
}

} // namespace

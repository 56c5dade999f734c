#include "ViewTestApp.h"
#include "support/WaitFor.h"
#include "view/CWaveBox.h"
#include "view/WaveBlocks.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

WaveBlockSplitter::Sound Sound(std::size_t bytes, std::uint8_t first = 0) {
    auto v = std::make_shared<std::vector<std::uint8_t>>(bytes);
    std::iota(v->begin(), v->end(), first);
    return v;
}

TEST(WaveBlocks, AFiveSecondNoteGoesOutAsNineFullBlocksAndTheRest) {
    WaveBlockSplitter s(Sound(80000));
    std::vector<std::size_t> sizes;
    for (;;) {
        s.Consumed(0); // a sink that plays at once
        if (s.Finished())
            break;
        const auto block = s.NextBlock();
        ASSERT_FALSE(block.empty());
        sizes.push_back(block.size());
        s.Sent(block.size());
    }
    std::vector<std::size_t> want(9, 8192);
    want.push_back(6272);
    EXPECT_EQ(sizes, want);
    EXPECT_EQ(s.BytesSent(), 80000u);
    EXPECT_EQ(s.CurrentBlock(), 10);
}

TEST(WaveBlocks, FreeBlocksFollowWhatTheSinkPlayed) {
    WaveBlockSplitter s(Sound(40 * 8192));
    for (int i = 0; i < 20; ++i)
        s.Sent(s.NextBlock().size());
    EXPECT_EQ(s.FreeBlocks(), 0);
    EXPECT_TRUE(s.NextBlock().empty());
    EXPECT_EQ(s.CurrentBlock(), 0);
    // Part of a block played frees nothing; all of it frees one.
    s.Consumed(20 * 8192 - 100);
    EXPECT_EQ(s.FreeBlocks(), 0);
    s.Consumed(19 * 8192);
    EXPECT_EQ(s.FreeBlocks(), 1);
    s.Consumed(0);
    EXPECT_EQ(s.FreeBlocks(), 20);
    EXPECT_FALSE(s.Finished());
}

// Takes what it is given as fast as allowed, keeping a copy.
struct FakeSink : WaveSink {
    struct Shared {
        std::mutex lock;
        std::vector<std::uint8_t> got;
        std::vector<std::size_t> writes;
        std::atomic<int> opened{0};
        std::atomic<bool> slow{false}; // plays nothing while set
    };
    explicit FakeSink(Shared& s) : shared(s) { ++shared.opened; }
    std::int64_t Write(const std::uint8_t* data, std::int64_t size) override {
        std::lock_guard lock(shared.lock);
        shared.got.insert(shared.got.end(), data, data + size);
        shared.writes.push_back(std::size_t(size));
        queued += size;
        return size;
    }
    std::int64_t BytesQueued() const override {
        if (!shared.slow)
            queued = 0;
        return queued;
    }
    Shared& shared;
    mutable std::int64_t queued = 0;
};

TEST(WaveBox, StreamsTheLoadedSoundAndKeepsItWhileAnotherIsLoaded) {
    App();
    FakeSink::Shared shared;
    CWaveBox box([&shared] { return std::make_unique<FakeSink>(shared); });
    EXPECT_EQ(box.Play(0), -1); // nothing loaded
    std::vector<std::int16_t> first(40000);
    std::iota(first.begin(), first.end(), std::int16_t(1));
    shared.slow = true;
    ASSERT_EQ(box.Load(int(first.size()), first.data()), 1);
    ASSERT_EQ(box.Play(0), 1);
    EXPECT_EQ(box.Play(1), -1);
    ASSERT_TRUE(WaitFor([&] { return box.BusyChannels() == 1; }));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(shared.lock);
        return shared.writes.size() >= 3;
    }));
    // A new sound while the first still plays: the channel keeps its bytes.
    std::vector<std::int16_t> second(4000, 7);
    box.Load(int(second.size()), second.data());
    shared.slow = false;
    ASSERT_TRUE(WaitFor([&] { return box.BusyChannels() == 0; }));
    {
        std::lock_guard lock(shared.lock);
        ASSERT_EQ(shared.got.size(), 80000u);
        EXPECT_EQ(0, std::memcmp(shared.got.data(), first.data(), 80000));
        EXPECT_EQ(shared.writes.back(), 6272u);
    }
    EXPECT_EQ(shared.opened, 1);
}

TEST(WaveBox, WithoutASoundServerThePlayRequestTimesOutAndIsReported) {
    // Set before the first use of the audio layer in this process: nothing
    // else in these tests opens an output.
    setenv("PULSE_SERVER", "unix:/nonexistent/orx-no-server", 1);
    App();
    std::atomic<int> tries{0};
    CWaveBox box([&tries] {
        ++tries;
        return OpenAudioOutput();
    });
    // The request's age is the test's to tell: no waiting out the limit.
    std::atomic<std::int64_t> nowMs{0};
    box.SetClock([&nowMs] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load()));
    });
    int reported = 0;
    box.onNoOutput = [&] { ++reported; };
    std::vector<std::int16_t> samples(4000, 100);
    box.Load(int(samples.size()), samples.data());
    box.Play(0);
    // Tried again and again within the limit, and kept.
    ASSERT_TRUE(WaitFor([&] { return tries >= 3; }));
    nowMs = CWaveBox::kPendingLimit.count() - 1;
    const int before = tries;
    ASSERT_TRUE(WaitFor([&] { return tries >= before + 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, 0);
    nowMs = CWaveBox::kPendingLimit.count();
    ASSERT_TRUE(WaitFor([&] { return reported == 1; }));
    // The dropped request is gone: nothing is left to report again.
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(box.BusyChannels(), 0);
}

} // namespace

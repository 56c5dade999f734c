#include "platform/thalix/ParallelRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// Runs one job over rows and tells whether every row ran exactly once.
bool EachRowOnce(std::uint32_t rows, std::uint64_t work) {
    std::vector<std::atomic<int>> runs(rows);
    ParallelRows(rows, work, [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t y = first; y < last; ++y)
            runs[y].fetch_add(1, std::memory_order_relaxed);
    });
    for (const auto& r : runs)
        if (r.load() != 1)
            return false;
    return true;
}

TEST(ParallelRows, JobsBackToBackAndFromTwoCallersRunEachRowOnce) {
    // Sizes below and above the threshold for sharing, band counts that do
    // not divide the rows; jobs follow each other while the workers still
    // look for the last one.
    const std::uint64_t big = 1u << 22;
    for (int round = 0; round < 300; ++round)
        for (const std::uint32_t rows : {1u, 7u, 8u, 9u, 33u, 480u, 1024u})
            ASSERT_TRUE(EachRowOnce(rows, rows < 100 ? 10 : big)) << rows << " rows";
    // A worker may sleep between jobs: a job that must wake them still completes.
    WaitUntilParallelRowsAsleep();
    EXPECT_TRUE(EachRowOnce(1024, big));

    std::atomic<bool> ok{true};
    auto caller = [&] {
        for (int i = 0; i < 200; ++i)
            if (!EachRowOnce(512 + static_cast<std::uint32_t>(i % 7), big))
                ok = false;
    };
    std::thread a(caller), b(caller);
    a.join();
    b.join();
    EXPECT_TRUE(ok);

    // On a thread that owns a whole job, every band runs on that thread.
    ParallelRowsOnCaller own;
    const auto self = std::this_thread::get_id();
    std::atomic<bool> elsewhere{false};
    ParallelRows(1024, big, [&](std::uint32_t, std::uint32_t) {
        if (std::this_thread::get_id() != self)
            elsewhere = true;
    });
    EXPECT_FALSE(elsewhere);
}

TEST(ParallelRows, ProcessorsCountTheAffinityMaskNotTheMachine) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&saved)));
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableProcessors(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

} // namespace

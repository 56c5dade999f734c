// Choosing between two ways of doing the same work on this processor.
// A feature flag says that a path can run, not that it wins: a gather or a
// 512-bit loop is faster on one processor and slower on the next. Where two
// paths give the same results, they are timed once on a small input and the
// faster is kept for the life of the process.
#pragma once

#include <algorithm>
#include <chrono>

// True when first() takes no longer than second(). Each runs once untimed
// (caches, the vector unit's start-up), then both in turn, seven times, and
// the shortest of each counts, so that a busy moment of the machine hits one
// round of both rather than one path alone.
template <class First, class Second> bool FirstIsFaster(First&& first, Second&& second) {
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto& run) {
        const auto start = Clock::now();
        run();
        return Clock::now() - start;
    };
    first();
    second();
    auto a = Clock::duration::max(), b = Clock::duration::max();
    for (int round = 0; round < 7; ++round) {
        a = std::min(a, timed(first));
        b = std::min(b, timed(second));
    }
    return a <= b;
}

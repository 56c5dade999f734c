#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

// Serves events until done() holds; whether it held. The limit only keeps a
// broken test from hanging: it is far above what the slowest machine needs.
// Between looks the thread naps briefly, so waiting takes no processor away
// from the threads being waited for.
template <class Pred> bool WaitFor(Pred done, int limitMs = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

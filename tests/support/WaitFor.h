#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

// Runs the event loop until done() holds or ms milliseconds have passed;
// whether it held.
template <class Pred> bool WaitFor(Pred done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

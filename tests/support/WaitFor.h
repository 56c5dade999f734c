#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Serves events until done() holds; whether it held. The loop sleeps until
// the next event: the code's own (a queued signal, a timer) or a tick of 1 ms
// that looks again for what other threads set without an event. The limit
// counts ticks, so a busy machine only stretches it; it keeps a broken test
// from hanging and is far above what any working test needs.
template <class Pred> bool WaitFor(Pred done, int limitTicks = 60000) {
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(1);
    while (!done()) {
        if (ticks >= limitTicks)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

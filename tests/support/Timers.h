#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

// Fires an active timer now, as its interval running out would: a
// single-shot one stops, then its timeout is emitted. False when it was not
// running.
inline bool FireTimer(QTimer& timer) {
    if (!timer.isActive())
        return false;
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
    return true;
}

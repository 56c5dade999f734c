/*
 * Waits on the interface thread by running a nested QEventLoop that a timer polls, while an
 * application-wide event filter drops user input. LocalChildWait installs RunLocalWait as the
 * child wait hook and removes it when the guard is destroyed.
 */
#include "app/frame/LocalWait.h"

#include "app/core/Utilities.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Only these event types are dropped. Paint, timer, resize and the other event types keep flowing
// during the wait.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Drops input while installed, but not input for a modal box that came up
// after the wait began.
class InputBlocker : public QObject {
public:
    // The modal widget active at the start is recorded, so only a modal box opened later receives
    // input.
    InputBlocker() : m_modalAtStart(QApplication::activeModalWidget()) {
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type()))
            return false;
        QWidget* modal = QApplication::activeModalWidget();
        // The application filter sees events for both widgets and their QWindow, so both kinds of
        // target are let through for the new modal box.
        if (modal && modal != m_modalAtStart) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == modal)
                return false;
            if (auto* win = qobject_cast<QWindow*>(watched); win && win == modal->windowHandle())
                return false;
        }
        // Returning true consumes the event, so it is lost rather than queued.
        return true;
    }

private:
    QWidget* m_modalAtStart;
};

} // namespace

void RunLocalWait(const std::function<bool()>& ended, int pollMs) {
    // When the condition already holds, no filter is installed and no loop runs.
    if (ended())
        return;
    // The blocker is made before the loop and destroyed after it, so input stays blocked until
    // exec has returned.
    InputBlocker blocker;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ended()) {
            poll.stop();
            loop.quit();
        }
    });
    poll.start();
    // The first check after the initial one happens one interval later. The loop returns only when
    // ended() gives true.
    loop.exec();
}

LocalChildWait::LocalChildWait() {
    SetChildWaitHook([](const std::function<bool()>& ended) { RunLocalWait(ended); });
}

LocalChildWait::~LocalChildWait() {
    // An empty function removes the hook.
    SetChildWaitHook({});
}

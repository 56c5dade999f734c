#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Workers whose reading nobody waits for any more. A dialog that stops or
// closes while a large file is being read hands its worker over here instead
// of waiting for the read to end; the worker finishes on its own and hands
// nothing over. New readings begin only once every left worker has ended, so
// repeated stops never pile up large reads; the program joins what is left
// before it exits.
namespace left_workers {

// A worker's end, marked by the worker itself as its last step.
using EndMark = std::shared_ptr<std::atomic<bool>>;
EndMark NewEndMark();
void MarkEnded(const EndMark& end);

// What a worker that may be left hands over: each hand-over is made under a
// lock, and none once the worker is left.
class HandOver {
public:
    template <class Call> void Make(Call call) {
        std::lock_guard lock(m_mutex);
        if (!m_closed)
            call();
    }
    // Waits only for a hand-over being made, which is short.
    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }

private:
    std::mutex m_mutex;
    bool m_closed = false;
};

// Takes over a worker that was told to stop; once this returns it hands
// nothing over.
void Leave(std::thread worker, EndMark end, HandOver& handOver);
// On a worker, before it reads: waits until no left worker is still going,
// or until stopped() holds (looked at whenever Leave or Wake is called).
// Whether the wait ended because none is left.
bool WaitUntilNoneGoing(const std::function<bool()>& stopped);
// Wakes the waits, so that they look at their stop again.
void Wake();
// Joins every left worker: at the program's end, and in tests.
void JoinAll();

} // namespace left_workers

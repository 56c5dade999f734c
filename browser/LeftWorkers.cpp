#include "browser/LeftWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace left_workers {

namespace {

struct Left {
    std::thread worker;
    EndMark end;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Left> left;

    // Takes the workers out under the lock and joins them outside it, as
    // their last step locks it too.
    std::vector<Left> TakeEnded(bool all) {
        std::lock_guard lock(mutex);
        const auto going = std::stable_partition(
            left.begin(), left.end(), [&](const Left& l) { return !all && !l.end->load(); });
        std::vector<Left> taken(std::make_move_iterator(going),
                                std::make_move_iterator(left.end()));
        left.erase(going, left.end());
        return taken;
    }

    ~Registry() {
        // A backstop for an exit that did not join them.
        for (Left& l : TakeEnded(true))
            l.worker.join();
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

EndMark NewEndMark() {
    // Made on the user-interface thread before any worker can end, so the
    // registry outlives every worker's last step.
    TheRegistry();
    return std::make_shared<std::atomic<bool>>(false);
}

void MarkEnded(const EndMark& end) {
    Registry& r = TheRegistry();
    {
        std::lock_guard lock(r.mutex);
        end->store(true);
    }
    r.changed.notify_all();
}

void Leave(std::thread worker, EndMark end, HandOver& handOver) {
    handOver.Close();
    Registry& r = TheRegistry();
    // Workers that ended meanwhile are joined now: their join is immediate.
    for (Left& l : r.TakeEnded(false))
        l.worker.join();
    if (worker.joinable()) {
        std::lock_guard lock(r.mutex);
        r.left.push_back({std::move(worker), std::move(end)});
    }
    r.changed.notify_all();
}

bool WaitUntilNoneGoing(const std::function<bool()>& stopped) {
    Registry& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    const auto noneGoing = [&] {
        return std::all_of(r.left.begin(), r.left.end(),
                           [](const Left& l) { return l.end->load(); });
    };
    r.changed.wait(lock, [&] { return noneGoing() || stopped(); });
    return noneGoing();
}

void Wake() {
    Registry& r = TheRegistry();
    {
        // Under the lock, so that a wait about to sleep sees the change.
        std::lock_guard lock(r.mutex);
    }
    r.changed.notify_all();
}

void JoinAll() {
    for (Left& l : TheRegistry().TakeEnded(true))
        l.worker.join();
}

} // namespace left_workers

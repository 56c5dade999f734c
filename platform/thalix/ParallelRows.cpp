#include "platform/thalix/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// Below this many pixels one thread is as fast as several.
constexpr std::uint64_t kMinParallelWork = 1u << 18;

using RowFn = std::function<void(std::uint32_t, std::uint32_t)>;

// How long a worker keeps looking for the next job before it sleeps: row
// loops come in runs (a render and the picture made from it, the frames of a
// sequence, a range slider's steps), and waking a sleeping thread costs as
// much as a camera-sized loop.
constexpr auto kSpin = std::chrono::microseconds(100);

void Pause() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

class Pool {
public:
    Pool() {
        const unsigned n = std::clamp(UsableProcessors(), 1u, 8u) - 1;
        for (unsigned i = 0; i < n; ++i) {
            m_threads.emplace_back([this] { Work(); });
        }
    }
    ~Pool() {
        {
            std::lock_guard lock(m_sleepMutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) {
            t.join();
        }
    }
    std::size_t Workers() const { return m_threads.size(); }
    void WaitAsleep() {
        std::unique_lock lock(m_sleepMutex);
        m_asleep.wait(lock, [&] { return m_sleepers == static_cast<int>(m_threads.size()); });
    }

    // The rows are cut into more bands than threads; the caller and the
    // workers take bands until none is left, so a worker that wakes late
    // only means the others do more.
    void Run(std::uint32_t rows, const RowFn& fn) {
        std::lock_guard oneJob(m_jobMutex);
        const std::uint32_t bands =
            std::min<std::uint32_t>(rows, 4 * static_cast<std::uint32_t>(m_threads.size() + 1));
        m_fn.store(&fn, std::memory_order_relaxed);
        m_rows.store(rows, std::memory_order_relaxed);
        m_bands.store(bands, std::memory_order_relaxed);
        m_finished.store(0, std::memory_order_relaxed);
        // Job number in the high half, next band in the low half: a worker
        // claims a band only of the job it looked at.
        const std::uint64_t job = (m_state.load(std::memory_order_relaxed) >> 32) + 1;
        m_state.store(job << 32, std::memory_order_release);
        {
            std::lock_guard lock(m_sleepMutex);
            if (m_sleepers > 0) {
                m_wake.notify_all();
            }
        }
        TakeBands(job);
        // The bands still running are short: look for their end before sleeping.
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (std::uint32_t done; (done = m_finished.load(std::memory_order_acquire)) != bands;) {
            if (std::chrono::steady_clock::now() < until) {
                Pause();
            } else {
                m_finished.wait(done, std::memory_order_acquire);
            }
        }
    }

private:
    static void RunBand(const RowFn& fn, std::uint32_t band, std::uint32_t rows,
                        std::uint32_t bands) {
        const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t{rows} * band / bands);
        const std::uint32_t last =
            static_cast<std::uint32_t>(std::uint64_t{rows} * (band + 1) / bands);
        if (first < last) {
            fn(first, last);
        }
    }

    // Runs bands of the given job until none is left.
    void TakeBands(std::uint64_t job) {
        std::uint64_t s = m_state.load(std::memory_order_acquire);
        for (;;) {
            if ((s >> 32) != job) {
                return;
            }
            // The job's values are read before the claim: a claim that
            // succeeds proves they are the job's own, and the caller keeps
            // them until every claimed band is done.
            const RowFn* fn = m_fn.load(std::memory_order_relaxed);
            const std::uint32_t rows = m_rows.load(std::memory_order_relaxed);
            const std::uint32_t bands = m_bands.load(std::memory_order_relaxed);
            const auto band = static_cast<std::uint32_t>(s & 0xFFFFFFFFu);
            if (band >= bands) {
                return;
            }
            if (!m_state.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel,
                                               std::memory_order_acquire)) {
                continue;
            }
            RunBand(*fn, band, rows, bands);
            if (m_finished.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
                m_finished.notify_all();
            }
            s = m_state.load(std::memory_order_acquire);
        }
    }

    void Work() {
        std::uint64_t seen = 0;
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kSpin;
            std::uint64_t job = m_state.load(std::memory_order_acquire) >> 32;
            while (job == seen && std::chrono::steady_clock::now() < until) {
                Pause();
                job = m_state.load(std::memory_order_acquire) >> 32;
            }
            if (job == seen) {
                std::unique_lock lock(m_sleepMutex);
                ++m_sleepers;
                m_asleep.notify_all();
                m_wake.wait(lock, [&] {
                    return m_stop || (m_state.load(std::memory_order_acquire) >> 32) != seen;
                });
                --m_sleepers;
                if (m_stop) {
                    return;
                }
                job = m_state.load(std::memory_order_acquire) >> 32;
            }
            seen = job;
            TakeBands(job);
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_jobMutex;
    std::atomic<std::uint64_t> m_state{0};
    std::atomic<const RowFn*> m_fn{nullptr};
    std::atomic<std::uint32_t> m_rows{0};
    std::atomic<std::uint32_t> m_bands{0};
    std::atomic<std::uint32_t> m_finished{0};
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
    std::condition_variable m_asleep;
    int m_sleepers = 0;
    bool m_stop = false;
};

thread_local int t_onCaller = 0;

} // namespace

unsigned UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

ParallelRowsOnCaller::ParallelRowsOnCaller() {
    ++t_onCaller;
}

ParallelRowsOnCaller::~ParallelRowsOnCaller() {
    --t_onCaller;
}

static Pool& ThePool() {
    static Pool pool;
    return pool;
}

void ParallelRows(std::uint32_t rows, std::uint64_t work,
                  const std::function<void(std::uint32_t, std::uint32_t)>& fn) {
    if (work < kMinParallelWork || rows < 8 || t_onCaller > 0) {
        fn(0, rows);
        return;
    }
    Pool& pool = ThePool();
    if (pool.Workers() == 0) {
        fn(0, rows);
        return;
    }
    pool.Run(rows, fn);
}

void WaitUntilParallelRowsAsleep() {
    ThePool().WaitAsleep();
}

#include "platform/thalix/ParallelRows.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Below this many pixels one thread is as fast as several.
constexpr std::uint64_t kMinParallelWork = 1u << 18;

class Pool {
public:
    Pool() {
        const unsigned hw = std::thread::hardware_concurrency();
        const unsigned n = std::clamp(hw, 1u, 8u) - 1;
        for (unsigned i = 0; i < n; ++i) {
            m_threads.emplace_back([this] { Work(); });
        }
    }
    ~Pool() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) {
            t.join();
        }
    }
    std::size_t Workers() const { return m_threads.size(); }

    // The rows are cut into more bands than threads; the caller and the
    // workers take bands until none is left, so a worker that wakes late
    // only means the others do more.
    void Run(std::uint32_t rows, const std::function<void(std::uint32_t, std::uint32_t)>& fn) {
        std::lock_guard job(m_jobMutex);
        std::unique_lock lock(m_mutex);
        m_fn = &fn;
        m_rows = rows;
        m_bands =
            std::min<std::uint32_t>(rows, 4 * static_cast<std::uint32_t>(m_threads.size() + 1));
        m_next = 0;
        m_finished = 0;
        lock.unlock();
        m_wake.notify_all();
        lock.lock();
        while (m_next < m_bands) {
            const std::uint32_t band = m_next++;
            lock.unlock();
            RunBand(fn, band, rows, m_bands);
            lock.lock();
            ++m_finished;
        }
        m_done.wait(lock, [this] { return m_finished == m_bands; });
        m_fn = nullptr;
    }

private:
    static void RunBand(const std::function<void(std::uint32_t, std::uint32_t)>& fn,
                        std::uint32_t band, std::uint32_t rows, std::uint32_t bands) {
        const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t{rows} * band / bands);
        const std::uint32_t last =
            static_cast<std::uint32_t>(std::uint64_t{rows} * (band + 1) / bands);
        if (first < last) {
            fn(first, last);
        }
    }

    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || (m_fn != nullptr && m_next < m_bands); });
            if (m_stop) {
                return;
            }
            const std::uint32_t band = m_next++;
            const auto* fn = m_fn;
            const std::uint32_t rows = m_rows, bands = m_bands;
            lock.unlock();
            RunBand(*fn, band, rows, bands);
            lock.lock();
            if (++m_finished == m_bands) {
                m_done.notify_all();
            }
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_jobMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(std::uint32_t, std::uint32_t)>* m_fn = nullptr;
    std::uint32_t m_rows = 0;
    std::uint32_t m_bands = 0;
    std::uint32_t m_next = 0;
    std::uint32_t m_finished = 0;
    bool m_stop = false;
};

thread_local int t_onCaller = 0;

} // namespace

ParallelRowsOnCaller::ParallelRowsOnCaller() {
    ++t_onCaller;
}

ParallelRowsOnCaller::~ParallelRowsOnCaller() {
    --t_onCaller;
}

void ParallelRows(std::uint32_t rows, std::uint64_t work,
                  const std::function<void(std::uint32_t, std::uint32_t)>& fn) {
    if (work < kMinParallelWork || rows < 8 || t_onCaller > 0) {
        fn(0, rows);
        return;
    }
    static Pool pool;
    if (pool.Workers() == 0) {
        fn(0, rows);
        return;
    }
    pool.Run(rows, fn);
}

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
        const unsigned n = std::clamp(hw, 1u, 4u) - 1;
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

    void Run(std::uint32_t rows, const std::function<void(std::uint32_t, std::uint32_t)>& fn) {
        // One job at a time; a second caller waits for the pool.
        std::lock_guard job(m_jobMutex);
        const std::uint32_t bands = static_cast<std::uint32_t>(m_threads.size() + 1);
        {
            std::lock_guard lock(m_mutex);
            m_fn = &fn;
            m_rows = rows;
            m_bands = bands;
            m_next = 1; // band 0 is the caller's
            m_pending = bands - 1;
            ++m_generation;
        }
        m_wake.notify_all();
        RunBand(fn, 0, rows, bands);
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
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
        std::uint64_t seen = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || (m_generation != seen && m_next < m_bands); });
            if (m_stop) {
                return;
            }
            const std::uint32_t band = m_next++;
            if (m_next >= m_bands) {
                seen = m_generation;
            }
            const auto* fn = m_fn;
            const std::uint32_t rows = m_rows, bands = m_bands;
            lock.unlock();
            RunBand(*fn, band, rows, bands);
            lock.lock();
            if (--m_pending == 0) {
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
    std::uint32_t m_pending = 0;
    std::uint64_t m_generation = 0;
    bool m_stop = false;
};

} // namespace

void ParallelRows(std::uint32_t rows, std::uint64_t work,
                  const std::function<void(std::uint32_t, std::uint32_t)>& fn) {
    if (work < kMinParallelWork || rows < 8) {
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

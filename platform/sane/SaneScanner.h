#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One scanned page, 8 bits per sample, rows top to bottom: one sample per
// pixel for grey, three (red, green, blue) for colour.
struct ScannedImage {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::uint8_t> pixels;
};

// The program's one way to scanners. Calls never overlap: each takes the
// session's lock, except Cancel, which may come from any thread.
class SaneScanner {
public:
    // Pages fed from a document feeder in one batch at most.
    static constexpr int kMaxPages = 100;
    // Bytes of one page at most; a device reporting more, or sending more for
    // a page of unknown height, ends the batch.
    static constexpr std::size_t kMaxPageBytes = std::size_t(512) << 20;

    using Options = std::vector<std::pair<std::string, std::string>>;

    SaneScanner() = default;
    ~SaneScanner();
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    // False when SANE could not start: scanning stays off.
    bool Init();
    // Stops a listing or scan in progress, then lets SANE go.
    void Exit();
    bool IsOn() const { return m_on; }

    // Names of the devices found; error receives SANE's message on failure.
    std::vector<std::string> ListDevices(std::string* error = nullptr);

    struct Result {
        int pages = 0;
        bool cancelled = false;
        std::string error; // SANE's message when a device error ended the batch
    };
    // Scans from device (the first one found when empty), options set by name
    // (unknown names skipped). One page, or, when the device's "source" names
    // a document feeder, pages until the feeder is empty. Each page goes to
    // onPage as it is complete.
    Result Scan(const std::string& device, const Options& options,
                const std::function<void(ScannedImage&&)>& onPage);
    // Asks a running scan to stop; safe from any thread.
    void Cancel();

private:
    std::mutex m_lock;
    bool m_on = false;
    std::atomic<void*> m_handle{nullptr};
    std::atomic<bool> m_cancel{false};
};

// One sample of a frame at the given depth as 8 bits: 1 bit is black when
// set, 16 bits keep the high byte of the native-order value.
std::uint8_t SaneSampleTo8(const std::uint8_t* line, int index, int depth);

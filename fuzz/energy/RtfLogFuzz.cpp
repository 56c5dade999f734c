#include "energy/RtfReader.h"

#include <cstdint>
#include <string_view>

// A log file read back may come from anywhere: the text made stays within
// its bound and is never empty runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    const RtfLimits limits{64, 1 << 16};
    std::size_t total = 0;
    for (const AuditLog::Run& r : ReadRtfRuns(rtf, limits)) {
        if (r.text.empty())
            __builtin_trap();
        total += r.text.size();
    }
    if (total > limits.maxOutput)
        __builtin_trap();
    return 0;
}

/*
 * Parses arbitrary bytes as a real-time list and traps when a kept name is empty, longer than
 * kRealTimeNameMax, holds a newline or ends in blank space.
 */
#include "app/core/RealTimeList.h"

#include <cstdint>
#include <string_view>

// The list is written by another program and read back as it stands.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RealTimeList list = ParseRealTimeList(text);
    for (const RealTimeRecord& r : list.records) {
        if (r.name.empty() || r.name.size() > kRealTimeNameMax ||
            r.name.find('\n') != std::string::npos || r.name.back() == ' ' ||
            r.name.back() == '\t' || r.name.back() == '\r')
            __builtin_trap();
    }
    // Each entry, kept or skipped, must account for at least one input byte.
    if (list.records.size() + list.skipped.size() > size)
        __builtin_trap();
    return 0;
}

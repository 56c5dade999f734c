#pragma once

#include "energy/AuditLog.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Reads the text of a rich-text file into log runs: bold and colour are
// kept, every other format is dropped. Tables, pictures, objects and other
// destinations are skipped. Made for files from outside: nesting and the
// text made are bounded, and broken input ends the text where it breaks.
struct RtfLimits {
    std::size_t maxDepth = 200;
    std::size_t maxOutput = 64u << 20; // bytes of UTF-8 text
};
std::vector<AuditLog::Run> ReadRtfRuns(std::string_view rtf, const RtfLimits& limits = {});

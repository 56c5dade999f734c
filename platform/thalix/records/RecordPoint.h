#pragma once

#include <cstdint>

// A point of two 32-bit integers as the records store it.
struct RecordPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const RecordPoint&) const = default;
};

/*
 * Reads little-endian 16- and 32-bit values from byte pointers and appends them to byte vectors,
 * with a bounds test for offset and count.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Little-endian fields read at their offsets with bounds checks, and written
// field by field.
namespace codecs {

inline bool InRange(std::size_t size, std::size_t offset, std::size_t count) {
    // Written as count <= size - offset, so offset + count cannot overflow. Offset 10 in a size of
    // 8 fails on the first test.
    return offset <= size && count <= size - offset;
}
inline std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, making the four bytes little-endian.
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace codecs

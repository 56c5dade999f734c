#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Loads and stores of numbers in a file's byte order: little-endian for our
// records, big-endian for camera blocks that are written that way. Integers
// are assembled byte by byte, so the host's own order never reaches a file.
template <class T> T LoadLE(const std::uint8_t* p) {
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_floating_point_v<T>) {
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        static_assert(sizeof(U) == sizeof(T));
        const U bits = LoadLE<U>(p);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else {
        using U = std::make_unsigned_t<T>;
        U bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bits = static_cast<U>(bits | static_cast<U>(static_cast<U>(p[i]) << (8 * i)));
        }
        return static_cast<T>(bits);
    }
}

template <class T> void StoreLE(std::uint8_t* p, T value) {
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_floating_point_v<T>) {
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        U bits;
        std::memcpy(&bits, &value, sizeof bits);
        StoreLE<U>(p, bits);
    } else {
        using U = std::make_unsigned_t<T>;
        const U bits = static_cast<U>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
    }
}

template <class T> T LoadBE(const std::uint8_t* p) {
    std::uint8_t reversed[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        reversed[i] = p[sizeof(T) - 1 - i];
    return LoadLE<T>(reversed);
}

template <class T> void StoreBE(std::uint8_t* p, T value) {
    std::uint8_t reversed[sizeof(T)];
    StoreLE<T>(reversed, value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = reversed[sizeof(T) - 1 - i];
}

// For blocks whose order is known only when they are read.
template <class T> T LoadOrdered(const std::uint8_t* p, bool littleEndian) {
    return littleEndian ? LoadLE<T>(p) : LoadBE<T>(p);
}

// True when `count` bytes from `offset` lie inside a block of `size` bytes.
inline bool InRange(std::size_t size, std::size_t offset, std::size_t count) {
    return offset <= size && count <= size - offset;
}

// Appends a number little-endian to a block being written.
template <class T> void AppendLE(std::vector<std::uint8_t>& out, T value) {
    std::uint8_t bytes[sizeof(T)];
    StoreLE<T>(bytes, value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

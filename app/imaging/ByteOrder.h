#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// Little-endian loads and stores for the records' byte blocks. Integers are
// assembled byte by byte, so the host's own order never reaches a file.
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

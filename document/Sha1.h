#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 (FIPS 180) for the project id.
struct SHA1_CTX {
    std::uint32_t state[5];
    std::uint64_t count; // bits hashed so far
    std::uint8_t buffer[64];
};

void SHA1Init(SHA1_CTX* context);
void SHA1Update(SHA1_CTX* context, const std::uint8_t* data, std::size_t len);
void SHA1Transform(std::uint32_t state[5], const std::uint8_t block[64]);
void SHA1Final(std::uint8_t digest[20], SHA1_CTX* context);

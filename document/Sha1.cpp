/*
 * Computes SHA-1 digests through an init, update and final sequence on a SHA1_CTX. SHA1Update
 * gathers bytes in the 64-byte buffer, runs SHA1Transform on each full block and counts the total
 * in bits. SHA1Final appends the padding and length through SHA1Update, writes the 20-byte digest
 * and wipes the context, so SHA1Init must run again before the context is reused.
 */
#include "document/Sha1.h"

#include <algorithm>
#include <cstring>

namespace {
// n must be 1 to 31; the callers use only 1, 5 and 30.
constexpr std::uint32_t Rol(std::uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}
} // namespace

void SHA1Init(SHA1_CTX* c) {
    c->state[0] = 0x67452301u;
    c->state[1] = 0xEFCDAB89u;
    c->state[2] = 0x98BADCFEu;
    c->state[3] = 0x10325476u;
    c->state[4] = 0xC3D2E1F0u;
    c->count = 0;
    std::memset(c->buffer, 0, sizeof c->buffer);
}

void SHA1Transform(std::uint32_t state[5], const std::uint8_t block[64]) {
    std::uint32_t w[80];
    // The block is read as sixteen big-endian words.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 80; ++i)
        w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void SHA1Update(SHA1_CTX* c, const std::uint8_t* data, std::size_t len) {
    // The bytes already waiting in the buffer follow from the bit count; for example, after 70
    // bytes the count is 560 bits and used is 70 % 64 = 6.
    std::size_t used = static_cast<std::size_t>((c->count / 8) % 64);
    c->count += static_cast<std::uint64_t>(len) * 8;
    while (len > 0) {
        const std::size_t take = std::min(len, 64 - used);
        std::memcpy(c->buffer + used, data, take);
        used += take;
        data += take;
        len -= take;
        if (used == 64) {
            SHA1Transform(c->state, c->buffer);
            used = 0;
        }
    }
}

void SHA1Final(std::uint8_t digest[20], SHA1_CTX* c) {
    // The length is captured first because the padding bytes added below also raise count.
    const std::uint64_t bits = c->count;
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    const std::uint8_t one = 0x80, zero = 0;
    SHA1Update(c, &one, 1);
    // For example, a 3-byte message has 4 bytes after the 0x80, takes 52 zeros to reach 56, and
    // the 8 length bytes complete one block. A 60-byte message pads into a second block.
    while ((c->count / 8) % 64 != 56)
        SHA1Update(c, &zero, 1);
    SHA1Update(c, length, 8);
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<std::uint8_t>(c->state[i / 4] >> (24 - 8 * (i % 4)));
    std::memset(c, 0, sizeof *c);
}

#include "document/FffIndex.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An FFF block: a header in the given order with `count` index entries, of
// which those listed in `typeOne` have type 1 (the others type 2).
Bytes MakeFff(std::uint32_t count, std::size_t entriesPresent, const std::vector<int>& typeOne,
              bool bigEndian = true) {
    Bytes b(64 + 32 * entriesPresent, 0);
    std::copy_n("FFF", 3, b.begin());
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + (bigEndian ? 3 - i : i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        b[at + (bigEndian ? 1 : 0)] = static_cast<std::uint8_t>(v);
        b[at + (bigEndian ? 0 : 1)] = static_cast<std::uint8_t>(v >> 8);
    };
    put32(20, 100);
    put32(24, 64);
    put32(28, count);
    for (std::size_t i = 0; i < entriesPresent; ++i) {
        const bool one =
            std::find(typeOne.begin(), typeOne.end(), static_cast<int>(i)) != typeOne.end();
        put16(64 + 32 * i, one ? 1 : 2);
        put32(64 + 32 * i + 12, 1000 + static_cast<std::uint32_t>(i));
    }
    return b;
}

} // namespace

TEST(FffIndex, FindsTheRawDataEntryWithinTheFirst32) {
    struct Case {
        const char* name;
        Bytes block;
        bool expected;
    };
    const Case cases[] = {
        {"type 1 second", MakeFff(3, 3, {1}), true},
        {"no type 1", MakeFff(3, 3, {}), false},
        {"count 0", MakeFff(0, 3, {0}), false},
        {"count 40, type 1 at 33rd", MakeFff(40, 40, {32}), false},
        {"count 40, type 1 at 32nd", MakeFff(40, 40, {31}), true},
        // The numbers are big-endian: a header written the other way counts
        // 2 << 24 entries and its type 1 reads as 256.
        {"little-endian header", MakeFff(2, 2, {1}, false), false},
        {"count past the block's end", MakeFff(5, 1, {0}), true},
        {"count past the end, type 1 missing", MakeFff(5000, 1, {}), false},
        {"header only", Bytes(64, 0), false},
        {"short header", Bytes(63, 0), false},
        {"empty", Bytes{}, false},
    };
    for (const auto& c : cases) {
        FFFfile fff{c.block, 0};
        EXPECT_EQ(CheckFFFIndex(&fff), c.expected) << c.name;
        EXPECT_LE(fff.pos, fff.bytes.size() < 64 ? 0 : fff.bytes.size()) << c.name;
        EXPECT_EQ(fff.bytes, c.block) << c.name << ": the block itself is not changed";
    }
    EXPECT_FALSE(CheckFFFIndex(nullptr));
}

TEST(FffIndex, SwapBytesReversesInPlace) {
    std::array<std::uint8_t, 5> odd{1, 2, 3, 4, 5};
    SwapBytes(odd.data(), 5);
    EXPECT_EQ(odd, (std::array<std::uint8_t, 5>{5, 4, 3, 2, 1}));
    std::array<std::uint8_t, 2> two{1, 2};
    SwapBytes(two.data(), 2);
    EXPECT_EQ(two, (std::array<std::uint8_t, 2>{2, 1}));
    SwapBytes(two.data(), 1);
    SwapBytes(nullptr, 4);
    EXPECT_EQ(two, (std::array<std::uint8_t, 2>{2, 1}));
}

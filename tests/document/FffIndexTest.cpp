/*
 * Tests CheckFFFIndex on FFF blocks built in memory by MakeFff, which writes a header holding
 * version, directory offset and entry count, then 32-byte directory entries whose leading 16-bit
 * type and offsets +12 and +16 give a record's start and length. Each case checks the returned
 * flag, where the read position is left, and that the block's bytes are untouched.
 */
#include "document/FffIndex.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// count is what the header claims and entriesPresent is how many entries are really written, so a
// count above entriesPresent describes a directory running past the block's end.
struct Layout {
    std::uint32_t count;
    std::size_t entriesPresent;
    std::vector<int> typeOne; // entries of type 1; the others have type 2
    bool bigEndian = true;
    std::uint32_t directoryAt = 64;
    std::uint32_t recordLength = 16; // every record starts at 0
    std::uint32_t version = 100;
};

// An FFF block: header, a directory where the header says, records inside
// the block unless told otherwise.
Bytes MakeFff(const Layout& l) {
    // The block ends right after the last written entry, so each record (start 0, default length
    // 16) lies inside the header bytes; a length of 1000 in a 96-byte block runs past the end.
    Bytes b(l.directoryAt + 32 * l.entriesPresent, 0);
    // Copies four chars including the terminating NUL, so the magic occupies offsets 0 to 3.
    std::copy_n("FFF", 4, b.begin());
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        // Byte i of v goes to at+3-i when big-endian, so 0x01020304 is stored as 01 02 03 04, and
        // reversed otherwise.
        for (int i = 0; i < 4; ++i)
            b[at + (l.bigEndian ? 3 - i : i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        b[at + (l.bigEndian ? 1 : 0)] = static_cast<std::uint8_t>(v);
        b[at + (l.bigEndian ? 0 : 1)] = static_cast<std::uint8_t>(v >> 8);
    };
    // Version, directory offset and entry count sit at offsets 20, 24 and 28 of the header.
    put32(20, l.version);
    put32(24, l.directoryAt);
    put32(28, l.count);
    for (std::size_t i = 0; i < l.entriesPresent; ++i) {
        const std::size_t e = l.directoryAt + 32 * i;
        const bool one =
            std::find(l.typeOne.begin(), l.typeOne.end(), static_cast<int>(i)) != l.typeOne.end();
        put16(e, one ? 1 : 2);
        put32(e + 12, 0);
        put32(e + 16, l.recordLength);
    }
    return b;
}

} // namespace

TEST(FffIndex, FindsTheRawDataEntryWithinTheFirst32InEitherByteOrder) {
    struct Case {
        const char* name;
        Bytes block;
        bool expected;
        std::size_t pos; // the read position afterwards; 0 = left as it was
    };
    // Accepted and plain-rejected cases leave pos just past the entries scanned; with count 40
    // only the first 32 are scanned (pos 64 + 32 * 32), so a type 1 in the 33rd is missed. Refused
    // blocks leave pos at 0.
    const Case cases[] = {
        {"type 1 second", MakeFff({3, 3, {1}}), true, 64 + 3 * 32},
        {"no type 1", MakeFff({3, 3, {}}), false, 64 + 3 * 32},
        {"count 0", MakeFff({0, 3, {0}}), false, 64},
        {"count 40, type 1 at 33rd", MakeFff({40, 40, {32}}), false, 64 + 32 * 32},
        {"count 40, type 1 at 32nd", MakeFff({40, 40, {31}}), true, 64 + 32 * 32},
        // The FLIR reader opens little-endian blocks: so does the check.
        {"little-endian header", MakeFff({2, 2, {1}, false}), true, 64 + 2 * 32},
        {"directory further on", MakeFff({2, 2, {0}, true, 200}), true, 200 + 2 * 32},
        {"little-endian, further on", MakeFff({1, 1, {0}, false, 96}), true, 96 + 32},
        // What the FLIR reader refuses is refused here too.
        {"count past the block's end", MakeFff({5, 1, {0}}), false, 0},
        {"record past the block's end", MakeFff({1, 1, {0}, true, 64, 1000}), false, 0},
        {"unknown version", MakeFff({1, 1, {0}, true, 64, 16, 7}), false, 0},
        {"header only", Bytes(64, 0), false, 0},
        {"short header", Bytes(63, 0), false, 0},
        {"empty", Bytes{}, false, 0},
    };
    for (const auto& c : cases) {
        // The check starts at read position 0 over a copy of the case's bytes.
        FFFfile fff{c.block, 0};
        EXPECT_EQ(CheckFFFIndex(&fff), c.expected) << c.name;
        EXPECT_EQ(fff.pos, c.pos) << c.name;
        EXPECT_EQ(fff.bytes, c.block) << c.name << ": the block itself is not changed";
    }
    // A null file pointer yields false rather than a crash.
    EXPECT_FALSE(CheckFFFIndex(nullptr));
}

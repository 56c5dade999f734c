/*
 * Drives jpeg::Walk over hand-built byte strings and checks which segments it hands to the visitor
 * and the Segment it ends with. It ends with End where the scan or the image begins or the bytes
 * stop being markers, Short when more bytes are needed, and Payload when the visitor stops. Broken
 * input ends with Truncated, BadLength or NotJpeg. IsFrameMarker is checked against markers inside
 * and outside the frame range.
 */
#include "app/imaging/JpegSegments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Kind = jpeg::Segment::Kind;
using Bytes = std::vector<std::uint8_t>;

// "E1:4142" for a visited APP1 segment holding 'A' 'B'.
std::string Visited(std::uint8_t marker, std::span<const std::uint8_t> payload) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string s{hex[marker >> 4], hex[marker & 15], ':'};
    // An empty payload leaves just the marker and colon, which is how a length of 2 shows in the
    // cases.
    for (std::uint8_t b : payload) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

} // namespace

TEST(JpegSegments, WalksToTheImageDataOrSaysWhereItBroke) {
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<std::string> visited;
        Kind end;
        std::size_t next; // for Short and Truncated: the bytes needed
    } cases[] = {
        {"up to the scan",
         {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x41, 0x42, 0xFF, 0xDA, 0x00, 0x02},
         {"E0:4142"},
         Kind::End,
         0},
        {"fill bytes and markers without a length",
         {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xD9, 0, 0},
         {"E1:"},
         Kind::End,
         0},
        {"bytes that are no marker",
         {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x08, 0x12, 0x34, 0x56, 0x78},
         {"C0:08"},
         Kind::End,
         0},
        {"the bytes end before a marker's length",
         {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xE2, 0x00},
         {"E1:"},
         Kind::Short,
         10},
        {"a payload past the end",
         {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 0x41, 0x42},
         {},
         Kind::Truncated,
         20},
        {"a length under 2",
         {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0x41, 0x42},
         {},
         Kind::BadLength,
         0},
        {"no SOI", {0xFF, 0xD9, 0xFF, 0xE1, 0x00, 0x02}, {}, Kind::NotJpeg, 0},
        {"shorter than a marker after SOI", {0xFF, 0xD8, 0xFF}, {}, Kind::NotJpeg, 0},
    };
    // Each case walks its bytes with a visitor that records every segment and always asks to go
    // on.
    for (const auto& c : cases) {
        std::vector<std::string> visited;
        const jpeg::Segment end =
            jpeg::Walk(c.bytes, [&](std::uint8_t marker, std::span<const std::uint8_t> payload) {
                visited.push_back(Visited(marker, payload));
                return true;
            });
        EXPECT_EQ(visited, c.visited) << c.what;
        EXPECT_EQ(end.kind, c.end) << c.what;
        // Short and End are not broken: Short only asks for more bytes, unlike Truncated,
        // BadLength and NotJpeg.
        EXPECT_EQ(end.Broken(),
                  c.end == Kind::Truncated || c.end == Kind::BadLength || c.end == Kind::NotJpeg)
            << c.what;
        // next counts the bytes needed to go on: in the Short case the length of E2 would sit at
        // offsets 8 and 9 of a 9-byte input, so 10; in the Truncated case the length 0x10 counted
        // from offset 4 ends at 20.
        if (c.end == Kind::Short || c.end == Kind::Truncated) {
            EXPECT_EQ(end.next, c.next) << c.what;
        }
        // A Truncated or BadLength segment still reports its marker and the bytes present after
        // its length, 'A' and 'B', so a caller can see what was there.
        if (c.end == Kind::Truncated || c.end == Kind::BadLength) {
            EXPECT_EQ(Visited(end.marker, end.payload), "E1:4142") << c.what << ": what is there";
        }
    }
}

TEST(JpegSegments, StopsWhereTheVisitSaysAndKnowsTheFrameMarkers) {
    // The APP1 length 3 covers the two length bytes and one payload byte 0x41, so the segment ends
    // at offset 4 + 3 = 7, the next reported when the visitor stops.
    const Bytes bytes = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x03, 0x41, 0xFF, 0xC2, 0x00, 0x02};
    int visits = 0;
    const jpeg::Segment end = jpeg::Walk(bytes, [&](std::uint8_t, std::span<const std::uint8_t>) {
        ++visits;
        return false;
    });
    // Returning false stops after the first segment; the SOF2 after it is never visited.
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(end.kind, Kind::Payload);
    EXPECT_EQ(Visited(end.marker, end.payload), "E1:41");
    EXPECT_EQ(end.next, 7u);
    EXPECT_FALSE(end.Broken());

    // C0 to C3, C5 and CF count as frame markers; C4, C8 and CC, inside the same range, do not,
    // nor do markers outside it.
    for (std::uint8_t m : {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xCF})
        EXPECT_TRUE(jpeg::IsFrameMarker(m)) << int(m);
    for (std::uint8_t m : {0xBF, 0xC4, 0xC8, 0xCC, 0xD0, 0xDA, 0xE1})
        EXPECT_FALSE(jpeg::IsFrameMarker(m)) << int(m);
}

/*
 * Tests ThermPal's 3072-byte block: the inline flag accessors, its table of up to 30 twenty-byte
 * zones and the dew zone added by AddRugiada. A round trip must keep every byte, and bad sizes or
 * counts must be refused with the palette left as it was. Block builds a zeroed block with only
 * the zone and colour counts set, little-endian.
 */
#include "app/imaging/ThermPal.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> Block(std::int32_t numSeg, std::int32_t numCol) {
    std::vector<std::uint8_t> b(ThermPal::kSize, 0);
    for (int i = 0; i < 4; ++i) {
        b[ThermPalLayout::NumSeg.offset + i] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(numSeg) >> (8 * i));
        b[ThermPalLayout::NumCol.offset + i] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(numCol) >> (8 * i));
    }
    return b;
}

} // namespace

TEST(ThermPal, InlineAccessorsReadTheirBytes) {
    ThermPal p;
    EXPECT_FALSE(p.IsIsoOn());
    EXPECT_FALSE(p.IsValid()); // no colours yet
    p.SetIsoOn(true);
    p.SetReverseOn(true);
    p.SetMode(ThermPal::kModeCustom);
    p.SetPalette(std::vector<RGBQUAD>(256, RGBQUAD{1, 2, 3, 0}));
    const auto& b = p.ToBytes();
    // Byte 0 is the iso flag, byte 1 the reverse flag, and byte 4 the mode, where kModeCustom is
    // stored as 16.
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[4], 16);
    EXPECT_EQ(b[636], 0x00);
    // 256 is 0x0100, so its low byte 0 comes first.
    EXPECT_EQ(b[637], 0x01); // 256 colours
    EXPECT_EQ(p.GetNumcol(), 256);
    EXPECT_TRUE(p.IsValid());
    p.SetMode(-1);
    // A negative mode makes the palette invalid even with colours set.
    EXPECT_FALSE(p.IsValid());

    // Copies are whole copies.
    ThermPal copy = p;
    EXPECT_EQ(copy, p);
    copy.SetReverseOn(false);
    EXPECT_TRUE(p.IsReverseOn());
}

TEST(ThermPal, ZonesAreTwentyByteRecordsAndStopAtThirty) {
    ThermPal p;
    const ThermZone z{true, 0, -5.5f, 12.25f, RGBQUAD{10, 20, 30, 0}};
    ASSERT_TRUE(p.SetZone(1, z));
    EXPECT_EQ(p.GetZone(1), z);
    const auto& b = p.ToBytes();
    // Zones start at byte 12 and each takes 20 bytes, so zone 1 starts at 32. In each zone the
    // flag is at +0, the lower limit at +8 as a little-endian float and the colour at +16.
    const std::size_t base = 12 + 20; // zone 1
    EXPECT_EQ(b[base], 1);
    EXPECT_EQ(b[base + 8], 0x00); // -5.5f = 0xC0B00000
    EXPECT_EQ(b[base + 10], 0xB0);
    EXPECT_EQ(b[base + 11], 0xC0);
    EXPECT_EQ(b[base + 16], 10);
    EXPECT_EQ(b[base + 18], 30);
    // Valid zone indexes run from 0 to 29.
    EXPECT_FALSE(p.SetZone(30, z));
    EXPECT_FALSE(p.SetZone(-1, z));
    EXPECT_EQ(p.GetZone(30), ThermZone{});

    ThermPal q;
    for (int i = 0; i < ThermPal::kMaxZones; ++i) {
        ASSERT_TRUE(q.NewSeg()) << i;
    }
    EXPECT_EQ(q.GetNumSeg(), 30);
    EXPECT_FALSE(q.NewSeg());
    // With all 30 zones used and none of them a dew zone, there is no room to add one.
    EXPECT_FALSE(q.AddRugiada({255, 0, 0, 0}, 1.0f, 2.0f)); // full, no dew zone to replace
    // Thirty zones end at byte 612, just before the dew air temperature.
    EXPECT_EQ(q.GetDewAirTemp(), 0.0); // the last zone did not spill into the next field
    EXPECT_FALSE(q.SetNumSeg(31));
}

TEST(ThermPal, DewZoneIsReplacedNotDuplicated) {
    ThermPal p;
    ASSERT_TRUE(p.NewSeg());
    // The second call updates the existing dew zone, so the count stays at the one plain zone plus
    // one dew zone.
    ASSERT_TRUE(p.AddRugiada({255, 0, 0, 0}, 8.0f, 10.0f));
    ASSERT_TRUE(p.AddRugiada({255, 0, 0, 0}, 9.0f, 11.0f));
    EXPECT_EQ(p.GetNumSeg(), 2);
    EXPECT_EQ(p.GetZone(1), (ThermZone{true, 1, 9.0f, 11.0f, RGBQUAD{255, 0, 0, 0}}));
    EXPECT_EQ(p.GetZone(0).dew, 0);
}

TEST(ThermPal, BlockRoundTripsAndBadCountsAreRefused) {
    std::mt19937 rng(7);
    auto bytes = Block(0, 0);
    for (auto& x : bytes) {
        x = static_cast<std::uint8_t>(rng());
    }
    // The random block gets the largest accepted counts, 30 zones and 256 colours, so FromBytes
    // accepts it.
    const auto valid = Block(30, 256);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[ThermPalLayout::NumSeg.offset + i] = valid[ThermPalLayout::NumSeg.offset + i];
        bytes[ThermPalLayout::NumCol.offset + i] = valid[ThermPalLayout::NumCol.offset + i];
    }
    ThermPal p;
    ASSERT_TRUE(p.FromBytes(bytes).ok());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), p.ToBytes().begin()));

    const ThermPal before = p;
    struct Case {
        std::vector<std::uint8_t> bytes;
        RecordStatus status;
    };
    // The block must be exactly 3072 bytes. The zone count must lie from 0 to 30 and the colour
    // count from 0 to 256.
    const Case cases[] = {
        {std::vector<std::uint8_t>(3071), RecordStatus::ShortBlock},
        {std::vector<std::uint8_t>(3073), RecordStatus::LongBlock},
        {Block(31, 1), RecordStatus::BadValue},
        {Block(-1, 1), RecordStatus::BadValue},
        {Block(0, 257), RecordStatus::BadValue},
        {Block(0, -1), RecordStatus::BadValue},
    };
    for (const auto& c : cases) {
        const auto e = p.FromBytes(c.bytes);
        EXPECT_EQ(e.code, c.status);
        EXPECT_FALSE(e.message.empty());
    }
    // None of the refused blocks changed the palette.
    EXPECT_EQ(p, before);
}

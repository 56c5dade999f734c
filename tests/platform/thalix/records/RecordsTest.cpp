/*
 * Tests the fixed-size binary records QUVA_DATA, TSETUP_DATA, tag_ExifInfo and TVOICE_DATA and
 * their layout tables. The helpers build inputs: seeded random bytes, little-endian integer stores
 * and hex decoding. LayoutProblem checks a field table at run time. The tests check field bounds,
 * fixed sizes and byte-exact round trips. They also check that wrong sizes or out-of-range counts
 * are refused with the record left as it was, and that text fields are bounded and converted.
 * Golden tests pin the offset and byte order of each field that is set.
 */
#include "app/imaging/RecordLayout.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/records/TSETUP_DATA.h"
#include "platform/thalix/records/TVOICE_DATA.h"
#include "platform/thalix/records/tag_ExifInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The same seed always gives the same bytes, so a failing case can be repeated.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) {
        b = static_cast<std::uint8_t>(rng());
    }
    return v;
}

// Stores x as four little-endian bytes at off; the caller must have room for them.
void PutI32(std::vector<std::uint8_t>& v, std::size_t off, std::int32_t x) {
    for (int i = 0; i < 4; ++i) {
        v[off + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i));
    }
}

void PutI16(std::vector<std::uint8_t>& v, std::size_t off, std::int16_t x) {
    v[off] = static_cast<std::uint8_t>(x);
    v[off + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(x) >> 8);
}

// Reads two hex digits at a time; a trailing odd digit is dropped.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Runs over a table at run time, independently of the compile-time check.
template <std::size_t N>
std::string LayoutProblem(std::array<RecordField, N> fields, std::size_t size) {
    // The table arrives by value, so sorting the copy leaves the caller's table alone. After
    // sorting, comparing each field with its neighbour finds any overlap, because an earlier field
    // that overruns a later one also overruns the field between them.
    std::sort(fields.begin(), fields.end(),
              [](const RecordField& a, const RecordField& b) { return a.offset < b.offset; });
    for (std::size_t i = 0; i < N; ++i) {
        // Returns on the first problem found; an empty text means the table fits.
        if (fields[i].end() > size) {
            return std::string(fields[i].name) + " ends past the block";
        }
        if (i > 0 && fields[i - 1].end() > fields[i].offset) {
            return std::string(fields[i - 1].name) + " overlaps " + std::string(fields[i].name);
        }
    }
    return {};
}

} // namespace

TEST(RecordLayout, NoFieldOverlapsAnotherOrLeavesItsBlock) {
    EXPECT_EQ(LayoutProblem(QuvaLayout::kFields, QuvaLayout::kSize), "");
    EXPECT_EQ(LayoutProblem(TSetupLayout::kFields, TSetupLayout::kSize), "");
    EXPECT_EQ(LayoutProblem(ThermPalLayout::kFields, ThermPalLayout::kSize), "");
    EXPECT_EQ(LayoutProblem(ThermPalLayout::kZoneFields, ThermPalLayout::kZoneSize), "");
    EXPECT_EQ(LayoutProblem(ExifLayout::kFields, ExifLayout::kSize), "");

    // The checker itself must see an overlap and an overrun.
    constexpr std::array<RecordField, 2> overlap{RecordField{0, 8, "a"}, RecordField{4, 4, "b"}};
    // The first field covers bytes 0 to 7 and the second starts at 4. The run-time and
    // compile-time checks must both catch it.
    EXPECT_NE(LayoutProblem(overlap, 16), "");
    static_assert(!FieldsFitApart(overlap, 16));
    constexpr std::array<RecordField, 1> overrun{RecordField{12, 8, "a"}};
    // Starting at 12 with length 8 reaches 20, past the 16-byte block.
    EXPECT_NE(LayoutProblem(overrun, 16), "");
    static_assert(!FieldsFitApart(overrun, 16));
}

TEST(RecordLayout, BlocksHaveTheirFixedSizes) {
    EXPECT_EQ(QUVA_DATA().ToBytes().size(), 1680u);
    EXPECT_EQ(TSETUP_DATA().ToBytes().size(), 1024u);
    EXPECT_EQ(tag_ExifInfo().ToBytes().size(), ExifLayout::kSize);
    // An empty voice record is only its 4-byte sample count.
    EXPECT_EQ(TVOICE_DATA().ToBytes().size(), 4u);
}

TEST(Records, ArbitraryBlocksRoundTripByteForByte) {
    // Random contents everywhere except the count fields, which are forced into their accepted
    // ranges. seed * 12 reaches at most 240 colours (limit 256), seed % 11 gives 0 to 10 block
    // points, and seed % 6 gives 0 to 5 boxes.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        auto q = RandomBytes(QUVA_DATA::kSize, seed);
        PutI32(q, QuvaLayout::NumColours.offset, static_cast<std::int32_t>(seed * 12));
        QUVA_DATA quva;
        ASSERT_TRUE(quva.FromBytes(q).ok());
        EXPECT_TRUE(std::equal(q.begin(), q.end(), quva.ToBytes().begin()));

        auto t = RandomBytes(TSETUP_DATA::kSize, seed + 100);
        PutI16(t, TSetupLayout::NumBlockPoints.offset, static_cast<std::int16_t>(seed % 11));
        PutI16(t, TSetupLayout::NumBoxes.offset, static_cast<std::int16_t>(seed % 6));
        TSETUP_DATA setup;
        ASSERT_TRUE(setup.FromBytes(t).ok());
        EXPECT_TRUE(std::equal(t.begin(), t.end(), setup.ToBytes().begin()));

        const auto e = RandomBytes(tag_ExifInfo::kSize, seed + 200);
        tag_ExifInfo exif;
        ASSERT_TRUE(exif.FromBytes(e).ok());
        EXPECT_TRUE(std::equal(e.begin(), e.end(), exif.ToBytes().begin()));

        // The voice block is a 4-byte count followed by that many 16-bit samples, so count seed
        // needs 2 * seed bytes after it.
        auto v = RandomBytes(4 + 2 * seed, seed + 300);
        PutI32(v, 0, static_cast<std::int32_t>(seed));
        TVOICE_DATA voice;
        ASSERT_TRUE(voice.FromBytes(v).ok());
        EXPECT_EQ(voice.ToBytes(), v);
    }
}

TEST(Records, WrongSizesAndImpossibleCountsAreRefusedAndLeaveTheRecord) {
    QUVA_DATA quva;
    quva.SetEmissivity(0.9);
    const QUVA_DATA before = quva;
    const std::vector<std::uint8_t> shortBlock(QUVA_DATA::kSize - 1, 0xAA);
    EXPECT_EQ(quva.FromBytes(shortBlock).code, RecordStatus::ShortBlock);
    // The message names the length it received, one short of the block size.
    EXPECT_NE(quva.FromBytes(shortBlock).message.find("1679"), std::string::npos);
    EXPECT_EQ(quva.FromBytes({}).code, RecordStatus::ShortBlock);
    const std::vector<std::uint8_t> longBlock(QUVA_DATA::kSize + 1, 0);
    EXPECT_EQ(quva.FromBytes(longBlock).code, RecordStatus::LongBlock);
    // The colour count must lie from 0 to 256; -1, 257 and the most negative value are each
    // refused.
    for (const std::int32_t n : {-1, 257, INT32_MIN}) {
        std::vector<std::uint8_t> bad(QUVA_DATA::kSize, 0);
        PutI32(bad, QuvaLayout::NumColours.offset, n);
        EXPECT_EQ(quva.FromBytes(bad).code, RecordStatus::BadValue) << n;
    }
    // None of the refused inputs changed the record.
    EXPECT_EQ(quva, before);

    TSETUP_DATA setup;
    EXPECT_EQ(setup.FromBytes(std::vector<std::uint8_t>(1000)).code, RecordStatus::ShortBlock);
    struct Case {
        std::size_t offset;
        std::int16_t value;
    };
    // The accepted ranges are 0 to 10 block points and 0 to 5 boxes; one past each end is refused.
    for (const Case c :
         {Case{TSetupLayout::NumBlockPoints.offset, 11},
          Case{TSetupLayout::NumBlockPoints.offset, -1}, Case{TSetupLayout::NumBoxes.offset, 6},
          Case{TSetupLayout::NumBoxes.offset, -3}}) {
        std::vector<std::uint8_t> bad(TSETUP_DATA::kSize, 0);
        PutI16(bad, c.offset, c.value);
        EXPECT_EQ(setup.FromBytes(bad).code, RecordStatus::BadValue) << c.offset << " " << c.value;
    }
    EXPECT_EQ(setup, TSETUP_DATA());

    tag_ExifInfo exif;
    EXPECT_EQ(exif.FromBytes(std::vector<std::uint8_t>(100)).code, RecordStatus::ShortBlock);

    TVOICE_DATA voice;
    const std::int16_t samples[] = {1, -2, 3};
    voice.SetSamples(samples);
    const TVOICE_DATA keep = voice;
    struct VoiceCase {
        std::vector<std::uint8_t> bytes;
        RecordStatus status;
    };
    // The count is a little-endian int32 and the block must hold exactly 4 + 2 * count bytes.
    // 0xFFFFFFFF reads as -1 and is refused as a value. 0x7FFFFFFF is refused as ShortBlock by
    // comparing sizes, before any samples are read.
    const VoiceCase cases[] = {
        {{1, 0, 0}, RecordStatus::ShortBlock},                      // header cut
        {{2, 0, 0, 0, 1, 0}, RecordStatus::ShortBlock},             // one sample missing
        {{1, 0, 0, 0, 1, 0, 9}, RecordStatus::LongBlock},           // a stray byte
        {{0xFF, 0xFF, 0xFF, 0xFF}, RecordStatus::BadValue},         // negative count
        {{0xFF, 0xFF, 0xFF, 0x7F, 0, 0}, RecordStatus::ShortBlock}, // huge count, tiny block
    };
    for (const auto& c : cases) {
        EXPECT_EQ(voice.FromBytes(c.bytes).code, c.status);
    }
    EXPECT_EQ(voice, keep);
}

// The unit field holds 5 Latin-1 bytes, and the accessors take and give UTF-8. The degree sign is
// the single byte 0xB0 in the block and two bytes in UTF-8.
TEST(QuvaData, UnitTextIsUtf8HereAndLatin1InTheBlock) {
    QUVA_DATA q;
    ASSERT_TRUE(q.SetUnitText("°C"));
    EXPECT_EQ(q.ToBytes()[0], 0xB0);
    EXPECT_EQ(q.ToBytes()[1], 'C');
    EXPECT_EQ(q.ToBytes()[2], 0);
    EXPECT_EQ(q.GetUnitText(), "°C");

    std::vector<std::uint8_t> bytes(QUVA_DATA::kSize, 0);
    bytes[0] = 0xB0;
    bytes[1] = 'F';
    ASSERT_TRUE(q.FromBytes(bytes).ok());
    // The Latin-1 byte 0xB0 read from the block comes back as its UTF-8 pair.
    EXPECT_EQ(q.GetUnitText(), "\xC2\xB0"
                               "F");

    // Five bytes with no terminator: read as five characters, never past the field.
    bytes[2] = 'x';
    bytes[3] = 'y';
    bytes[4] = 'z';
    // Byte 5 lies past the field, so W must not appear in the text.
    bytes[5] = 'W';
    ASSERT_TRUE(q.FromBytes(bytes).ok());
    EXPECT_EQ(q.GetUnitText(), "°Fxyz");

    // The rejected texts are a character outside Latin-1, five characters (which leave no room for
    // a terminator), a cut-off UTF-8 sequence and a byte that is never valid UTF-8. Each failed
    // set keeps the earlier text.
    for (const char* bad : {"€C", "°CCCC", "\xC3", "\xFF"}) {
        QUVA_DATA r;
        ASSERT_TRUE(r.SetUnitText("K"));
        EXPECT_FALSE(r.SetUnitText(bad)) << bad;
        EXPECT_EQ(r.GetUnitText(), "K");
    }
}

TEST(QuvaData, PaletteAndTextsKeepTheirFieldBounds) {
    QUVA_DATA q;
    std::vector<RGBQUAD> colours(256);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {static_cast<std::uint8_t>(i), 1, 2, 3};
    }
    ASSERT_TRUE(q.SetPalette(colours));
    EXPECT_EQ(q.GetNumColours(), 256);
    EXPECT_EQ(q.GetPalette()[255], (RGBQUAD{255, 1, 2, 3}));
    EXPECT_EQ(q.GetRoiFlag(), 0); // the field after the colours is untouched
    // More than 256 colours is refused.
    EXPECT_FALSE(q.SetPalette(std::vector<RGBQUAD>(257)));
    ASSERT_TRUE(q.SetPalette(std::vector<RGBQUAD>(2, RGBQUAD{9, 9, 9, 0})));
    EXPECT_EQ(q.GetPalette()[2], RGBQUAD{}); // shorter tables clear the rest

    const std::string longName(300, 'p');
    // A name longer than the 260-byte field returns false but keeps the first 259 characters plus
    // a terminator. The colour count stored after the field is not overwritten.
    EXPECT_FALSE(q.SetPaletteName(longName));
    EXPECT_EQ(q.GetPaletteName(), std::string(259, 'p'));
    EXPECT_EQ(q.GetNumColours(), 2);
    EXPECT_TRUE(q.SetPaletteName("iron"));
    EXPECT_EQ(q.GetPaletteName(), "iron");
}

// Built field by field; the expected bytes are written out by hand so that a
// moved offset or a wrong byte order shows here.
TEST(QuvaData, GoldenBlock) {
    QUVA_DATA q;
    q.SetUnitText("°C");
    q.SetEmissivity(0.95);
    q.SetAmbientTemp(20.5);
    q.SetHumidity(45);
    q.SetDistance(10);
    q.SetTempMax(-1.0);
    q.SetGainMode(3);
    q.SetRangeMax(100.0);
    q.SetRangeMin(-20.0);
    q.SetAxisOrigin({1, -1});
    q.SetWallSide(2);
    q.SetPixelsPerMetre(0.5);
    q.SetAirTemp(18.0);
    q.SetPaletteName("iron");
    q.SetPalette(std::vector<RGBQUAD>{{1, 2, 3, 4}});
    q.SetRoiFlag(0x01020304);

    std::vector<std::uint8_t> expected(QUVA_DATA::kSize, 0);
    // Offsets of the fields set above, as the expected bytes show. At 0 is the unit text. At 32 is
    // 0.95 and at 48 is 20.5, as little-endian doubles. At 56, humidity 45 and distance 10 are two
    // 16-bit values. The range maximum comes before the minimum at 120. At 644 the colour count 1
    // is followed by the colour bytes in member order. The ROI flag fills the last 4 bytes.
    const std::pair<std::size_t, const char*> golden[] = {
        {0, "b043"},
        {32, "666666666666ee3f"},
        {48, "0000000000803440"},
        {56, "2d000a00"},
        {64, "000000000000f0bf"},
        {96, "03000000"},
        {120, "000000000000594000000000000034c0"},
        {148, "01000000ffffffff"},
        {172, "02000000"},
        {232, "000000000000e03f"},
        {256, "0000000000003240"},
        {384, "69726f6e"},
        {644, "0100000001020304"},
        {1676, "04030201"},
    };
    for (const auto& [offset, hex] : golden) {
        const auto bytes = FromHex(hex);
        std::copy(bytes.begin(), bytes.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    const auto& got = q.ToBytes();
    // Comparing every byte names the first offset that differs.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << "byte " << i;
    }
}

// The fields a converter fills, at the places its readers expect them.
TEST(TSetupData, GoldenConverterFields) {
    TSETUP_DATA t;
    EXPECT_FALSE(t.SetControllerName(std::string(45, 'M'))); // cut to fit
    t.SetSensorName("Testo");
    t.SetEmissivity(0.95);
    t.SetShotDate("190315");
    t.SetShotTime("090507");
    t.SetAmbientTemp(0);
    t.SetHumidity(45);
    t.SetDistance(10);
    t.SetFreeText(" [EIR] - Size(160x120) -> (320x240) ");
    t.SetRangeMin(-20.0);
    t.SetRangeMax(120.0);
    t.SetDisplayMin(10.0);
    t.SetDisplayMax(40.0);
    t.SetRebuildFlag(1);

    const auto& b = t.ToBytes();
    auto at = [&](std::size_t off, std::size_t n) {
        std::string s;
        char buf[3];
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%02x", b[off + i]);
            s += buf;
        }
        return s;
    };
    // The 40-byte controller name keeps 39 of the 45 characters plus a terminator.
    EXPECT_EQ(at(0, 40), [] {
        std::string s;
        for (int i = 0; i < 39; ++i) {
            s += "4d";
        }
        return s + "00";
    }());
    EXPECT_EQ(at(40, 6), "546573746f00");
    // At 64 the range minimum (-20.0) comes before the maximum (120.0), the reverse of QUVA_DATA.
    EXPECT_EQ(at(64, 16), "00000000000034c00000000000005e40");
    EXPECT_EQ(at(144, 8), "666666666666ee3f");
    // Date and time each sit in an 8-byte text field, zero-padded.
    EXPECT_EQ(at(154, 16), "3139303331350000"
                           "3039303530370000");
    // Ambient temperature, humidity and distance are three 16-bit values from 252.
    EXPECT_EQ(at(252, 6), "00002d000a00");
    EXPECT_EQ(at(272, 8), "205b4549525d202d");
    // The display minimum and maximum are doubles at 1000 and 1008, followed by the 32-bit rebuild
    // flag at 1016.
    EXPECT_EQ(at(1000, 20), "00000000000024400000000000004440"
                            "01000000");
    EXPECT_EQ(t.GetFreeText(), " [EIR] - Size(160x120) -> (320x240) ");
}

TEST(TSetupData, IndexedFieldsStayInsideTheirTables) {
    TSETUP_DATA t;
    for (int i = 0; i < TSETUP_DATA::kBoxes; ++i) {
        t.SetBox(i, {i, i + 10, i + 20, i + 30});
    }
    // Index 5 is one past the last box and -1 is before the first; both writes are ignored, and
    // reading index 5 gives an empty box.
    t.SetBox(5, {99, 99, 99, 99});
    t.SetBox(-1, {99, 99, 99, 99});
    EXPECT_EQ(t.GetBox(4), (SensorRect{4, 14, 24, 34}));
    EXPECT_EQ(t.GetBox(5), SensorRect{});
    for (int i = 0; i < TSETUP_DATA::kBlockPoints; ++i) {
        t.SetBlockPoint(i, i, -i);
        t.SetBlockEmissivity(i, 90 + i);
    }
    // Index 10 is past the last block point, so the write is ignored and reads give 0.
    t.SetBlockEmissivity(10, 77);
    EXPECT_EQ(t.GetBlockPoint(9), (RecordPoint{9, -9}));
    EXPECT_EQ(t.GetBlockEmissivity(9), 99);
    EXPECT_EQ(t.GetBlockEmissivity(10), 0);
    EXPECT_EQ(t.GetEnvCorrection(), 0); // the field after the table is untouched
    // The same count limits as FromBytes hold for the setters: at most 5 boxes and 0 to 10 block
    // points.
    EXPECT_FALSE(t.SetNumBoxes(6));
    EXPECT_FALSE(t.SetNumBlockPoints(-1));
    EXPECT_TRUE(t.SetNumBlockPoints(10));
    EXPECT_EQ(t.GetNumBlockPoints(), 10);

    // Everything written must come back through the block.
    TSETUP_DATA copy;
    ASSERT_TRUE(copy.FromBytes(t.ToBytes()).ok());
    EXPECT_EQ(copy, t);
}

TEST(ExifInfo, FieldsRoundTripThroughTheBlock) {
    tag_ExifInfo e;
    e.SetCameraMake("NEC");
    e.SetWidth(320);
    e.SetHeight(240);
    e.SetXResolution(72.0f);
    e.SetGpsVersion({2, 2, 0, 0});
    e.SetLatitude({45.0f, 30.0f, 12.5f});
    e.SetExifPresent(true);
    tag_ExifInfo copy;
    ASSERT_TRUE(copy.FromBytes(e.ToBytes()).ok());
    EXPECT_EQ(copy.GetCameraMake(), "NEC");
    EXPECT_EQ(copy.GetHeight(), 240);
    EXPECT_EQ(copy.GetWidth(), 320);
    EXPECT_FLOAT_EQ(copy.GetXResolution(), 72.0f);
    EXPECT_EQ(copy.GetGpsVersion(), (std::array<std::uint8_t, 4>{2, 2, 0, 0}));
    EXPECT_EQ(copy.GetLatitude(), (tag_ExifInfo::Triple{45.0f, 30.0f, 12.5f}));
    EXPECT_TRUE(copy.GetExifPresent());
    // 320 is 0x0140, stored low byte first.
    EXPECT_EQ(copy.ToBytes()[ExifLayout::Width.offset], 0x40); // 320 little-endian
    EXPECT_EQ(copy.ToBytes()[ExifLayout::Width.offset + 1], 0x01);
}

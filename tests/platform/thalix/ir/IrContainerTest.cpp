/*
 * Tests writing and reading IrContainer files. Sample fills every part of a 5 x 3 paletted thermal
 * image, and Bytes writes a container and returns the result. The tests then read files back,
 * refuse inconsistent containers, and reject damaged or oversized input. The damage cases work on
 * the block framing: a 12-byte file header, then blocks of a 4-byte tag, a 4-byte little-endian
 * length, the payload and a CRC-32, closed by a 12-byte end block. Each failure must give its own
 * status and a message and leave the target untouched.
 */
#include "platform/thalix/ir/IrContainer.h"

#include "app/imaging/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace {
// Every optional record is set so that a round trip exercises every part the writer knows.
IrContainer Sample() {
    IrContainer c;
    c.width = 5;
    c.height = 3;
    c.fileKind = 3;
    c.bpp = 8;
    // 256 entries, as many as 8 bits per pixel can index; the refusal test shows an empty palette
    // is rejected at this depth.
    for (int i = 0; i < 256; ++i)
        c.palette.push_back(RGBQUAD{std::uint8_t(i), 0, std::uint8_t(255 - i), 0});
    // Exactly width * height = 15 pixels and 15 temperatures; one fewer of either makes
    // WriteIrContainer return BadValue.
    for (int i = 0; i < 15; ++i) {
        c.pixels.push_back(std::uint8_t(i * 17));
        c.temperatures.push_back(20.5f + i * 0.25f);
    }
    // A value far outside the others, which must still come back unchanged.
    c.temperatures[4] = -1000.0f;
    QUVA_DATA q;
    q.SetEmissivity(0.95);
    q.SetUnitText("°C");
    q.SetPaletteName("iron");
    c.quva = q;
    TSETUP_DATA s;
    std::array<std::uint8_t, TSETUP_DATA::kSize> sb{};
    // The remaining bytes stay zero, so both table counts in the block are 0 and FromBytes accepts
    // it.
    for (std::size_t i = 0; i < 40; ++i) // the text fields at the front
        sb[i] = std::uint8_t('A' + i % 26);
    EXPECT_TRUE(s.FromBytes(sb).ok());
    c.setup = s;
    ThermPal p;
    p.SetIsoOn(true);
    c.thermPal = p;
    c.exif = tag_ExifInfo{};
    TVOICE_DATA v;
    const std::int16_t samples[] = {1, -2, 3};
    v.SetSamples(samples);
    c.voice = v;
    c.visibleJpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    c.mosaic = {1, 2, 3};
    c.fusion = {4};
    return c;
}

// A failed write is only an EXPECT, so callers still get the (possibly partial) output and the
// test goes on.
std::vector<std::uint8_t> Bytes(const IrContainer& c) {
    std::vector<std::uint8_t> out;
    const IrResult r = WriteIrContainer(c, out);
    EXPECT_TRUE(r.ok()) << r.message;
    return out;
}

TEST(IrContainer, RoundTripsEveryPartByteForByte) {
    const IrContainer in = Sample();
    const auto bytes = Bytes(in);
    ASSERT_TRUE(IsIrContainer(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "ORXIR");
    IrContainer out;
    const IrResult r = ReadIrContainer(bytes, out);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(out.width, 5u);
    EXPECT_EQ(out.height, 3u);
    EXPECT_EQ(out.fileKind, 3);
    EXPECT_EQ(out.palette, in.palette);
    EXPECT_EQ(out.pixels, in.pixels);
    EXPECT_EQ(out.temperatures, in.temperatures);
    // The records are optionals; dereferencing assumes the reader filled each one, and comparing
    // their raw bytes checks every field at once.
    EXPECT_EQ(out.quva->ToBytes(), in.quva->ToBytes());
    EXPECT_EQ(out.quva->GetUnitText(), "°C");
    EXPECT_EQ(out.setup->ToBytes(), in.setup->ToBytes());
    EXPECT_EQ(out.thermPal->ToBytes(), in.thermPal->ToBytes());
    EXPECT_EQ(out.voice->ToBytes(), in.voice->ToBytes());
    EXPECT_EQ(out.visibleJpeg, in.visibleJpeg);
    EXPECT_EQ(out.mosaic, in.mosaic);
    EXPECT_EQ(out.fusion, in.fusion);
    // Writing what was read must give the identical bytes, so the writer is deterministic and the
    // reader loses nothing.
    EXPECT_EQ(Bytes(out), bytes) << "read and written again, the file is the same";
}

TEST(IrContainer, PlainPictureWithoutThermalLayer) {
    IrContainer c;
    c.width = 2;
    c.height = 2;
    c.bpp = 24;
    // 2 x 2 pixels at 24 bits is 3 bytes each, 12 in all; no palette, temperatures or records are
    // given.
    c.pixels.assign(12, 9);
    IrContainer out;
    ASSERT_TRUE(ReadIrContainer(Bytes(c), out).ok());
    EXPECT_TRUE(out.temperatures.empty());
    EXPECT_FALSE(out.quva.has_value());
    EXPECT_EQ(out.pixels, c.pixels);
}

// Each case starts again from a fresh Sample so that only one part disagrees at a time.
TEST(IrContainer, RefusesImagesWhosePartsDisagree) {
    IrContainer c = Sample();
    std::vector<std::uint8_t> out;
    c.temperatures.pop_back();
    EXPECT_EQ(WriteIrContainer(c, out).code, IrStatus::BadValue);
    c = Sample();
    c.pixels.pop_back();
    EXPECT_EQ(WriteIrContainer(c, out).code, IrStatus::BadValue);
    c = Sample();
    c.palette.clear();
    EXPECT_EQ(WriteIrContainer(c, out).code, IrStatus::BadValue);
    c = Sample();
    c.width = 0;
    EXPECT_EQ(WriteIrContainer(c, out).code, IrStatus::BadValue);
}

// Rewrites the check of the block at `at` so that only an edited value is wrong.
void FixCheck(std::vector<std::uint8_t>& b, std::size_t at) {
    // The block's payload length sits 4 bytes after its tag; the CRC covers the tag and the
    // payload but not the length, and is stored right after the payload. For the header block, a
    // length of 20 puts the CRC at at + 28.
    const std::uint32_t len = LoadLE<std::uint32_t>(&b[at + 4]);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, &b[at], 4);
    crc = crc32(crc, &b[at + 8], len);
    StoreLE<std::uint32_t>(&b[at + 8 + len], static_cast<std::uint32_t>(crc));
}

// Damaged files fail with their own reason and leave the target as it was.
TEST(IrContainer, DamagedFilesFailCleanly) {
    const auto good = Bytes(Sample());
    // The header block comes straight after the 12-byte file header.
    const auto headAt = std::size_t{12};
    // Each damaged file is a copy of the good one with one edit applied.
    const auto with = [&](auto edit) {
        auto b = good;
        edit(b);
        return b;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        IrStatus status;
    } cases[] = {
        {"empty", {}, IrStatus::NotIrFile},
        {"other file", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, IrStatus::NotIrFile},
        {"magic only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8),
         IrStatus::Truncated},
        {"later version", with([](auto& b) { b[8] = 2; }), IrStatus::UnsupportedVersion},
        {"cut in a block", std::vector<std::uint8_t>(good.begin(), good.begin() + 200),
         IrStatus::Truncated},
        {"cut before the end block", std::vector<std::uint8_t>(good.begin(), good.end() - 12),
         IrStatus::Truncated},
        {"flipped byte", with([](auto& b) { b[300] ^= 1; }), IrStatus::Corrupt},
        {"huge block length",
         with([&](auto& b) { StoreLE<std::uint32_t>(&b[headAt + 4], 0xFFFFFFF0u); }),
         IrStatus::Truncated},
        // A second header, sound in itself, giving another size after the
        // picture and temperatures were read for the first.
        {"second header", with([&](auto& b) {
             // 12 bytes of tag, length and CRC around a 20-byte payload.
             const std::size_t headBlock = 12 + 20;
             std::vector<std::uint8_t> again(b.begin() + headAt, b.begin() + headAt + headBlock);
             // Offset 8 of the block is the first payload field (the width, as the allocation test
             // edits it), so this header claims width 2 instead of 5.
             StoreLE<std::uint32_t>(&again[8], 2);
             // The copied block gets a matching CRC, so only the clash with the first header can
             // reject it.
             FixCheck(again, 0);
             // Inserted before the 12-byte end block, after the picture and temperatures of the
             // first header.
             b.insert(b.end() - 12, again.begin(), again.end());
         }),
         IrStatus::Corrupt},
    };
    for (const auto& c : cases) {
        // The target starts as a full Sample with width 5, so an unchanged width after a failure
        // shows the reader did not write into it.
        IrContainer out = Sample();
        const IrResult r = ReadIrContainer(c.bytes, out);
        EXPECT_EQ(r.code, c.status) << c.what << ": " << r.message;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_EQ(out.width, 5u) << c.what;
    }
}

// The good file is a 1 x 1, 24-bit picture with 3 pixel bytes. Each case edits the header and
// recomputes its CRC, so the value checks, not the checksum, must reject it.
TEST(IrContainer, HeaderValuesAreCheckedBeforeAnythingIsAllocated) {
    IrContainer c;
    c.width = 1;
    c.height = 1;
    c.bpp = 24;
    c.pixels.assign(3, 0);
    const auto good = Bytes(c);
    constexpr std::size_t head = 12; // the header block follows the file header
    const struct {
        std::uint32_t width, height;
        std::uint16_t bpp;
        IrStatus status;
    } cases[] = {
        {40000, 1, 24, IrStatus::TooLarge}, {20000, 20000, 24, IrStatus::TooLarge},
        {0, 5, 24, IrStatus::TooLarge},     {1, 1, 16, IrStatus::BadValue},
        {4, 4, 24, IrStatus::Corrupt}, // the picture that follows is 1 x 1
    };
    for (const auto& k : cases) {
        auto b = good;
        // Width, height and bpp are payload fields at offsets 8, 12 and 16 of the header block.
        StoreLE<std::uint32_t>(&b[head + 8], k.width);
        StoreLE<std::uint32_t>(&b[head + 12], k.height);
        StoreLE<std::uint16_t>(&b[head + 16], k.bpp);
        FixCheck(b, head);
        IrContainer out;
        const IrResult r = ReadIrContainer(b, out);
        EXPECT_EQ(r.code, k.status) << k.width << "x" << k.height << ": " << r.message;
    }
}
} // namespace

namespace {
// The seed files are written by an independent writer that follows the
// format's documentation; they must read as written.
TEST(IrContainer, ReadsFilesOfTheIndependentWriter) {
    // ORX_SOURCE_DIR must be defined by the build and point at the source tree that holds the seed
    // files.
    const std::string dir = std::string(ORX_SOURCE_DIR) + "/fuzz/corpus/ir_container/";
    const auto read = [&](const std::string& name) {
        std::ifstream in(dir + name, std::ios::binary);
        // A file that cannot be opened gives an empty vector, which fails the read with NotIrFile
        // and shows as a failed expectation for that name.
        std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
        IrContainer c;
        const IrResult r = ReadIrContainer(b, c);
        EXPECT_TRUE(r.ok()) << name << ": " << r.message;
        return c;
    };
    const IrContainer thermal = read("thermal_4x3.eir");
    EXPECT_EQ(thermal.fileKind, 2);
    // A 4 x 3 thermal image carries one temperature per pixel, 12 in all.
    ASSERT_EQ(thermal.temperatures.size(), 12u);
    EXPECT_EQ(thermal.temperatures[11], 22.75f);
    EXPECT_EQ(read("rgb_2x2.sit").bpp, 24);
    const IrContainer records = read("records.six");
    EXPECT_TRUE(records.quva && records.setup && records.thermPal && records.voice);
    EXPECT_EQ(records.voice->GetCount(), 2);
    EXPECT_EQ(records.visibleJpeg.size(), 4u);
}
} // namespace

/*
 * Checks FlirFile's readers against recorded camera files and against streams built with
 * FffBuilder. The real-file tests compare size, byte order, constants and temperatures with the
 * kCameraFiles table and with the maker's own export. The segment tests split a built stream into
 * APP1 payloads and break the set one way at a time, and the stream tests change one FffLayout
 * field per case, each expecting its own FlirError. Every read fills a FlirImage, and a reused
 * image must end up as a fresh one would, including after a failed read.
 */
#include "platform/thalix/flir/FlirFile.h"
#include "platform/thalix/flir/FlirRadiometry.h"

#include "platform/thalix/FffBuilder.h"
#include "support/CameraFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Mean step between horizontal neighbours: small for a real scene read with
// the right byte order and row stride, large when either is wrong.
double MeanStep(const FlirImage& img) {
    // Sums |raw[x] - raw[x-1]| over each row, width - 1 pairs per row, and divides by the number
    // of pairs.
    double sum = 0;
    std::size_t n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 1; x < img.width; ++x, ++n)
            sum += std::abs(int(img.raw[y * img.width + x]) - int(img.raw[y * img.width + x - 1]));
    return sum / n;
}

// Every listed file must open with the reader its jpeg flag selects and match the table's size,
// byte orders, raw source, model and visual size. Its median temperature must also lie between -10
// and 60 C.
TEST(FlirFileReal, OpensEveryCameraFileWithSizeOrderAndPlausibleTemperatures) {
    for (const CameraFile& f : kCameraFiles) {
        SCOPED_TRACE(f.path);
        const auto bytes = ReadAll(ThermalDir() / f.path);
        ASSERT_FALSE(bytes.empty());
        FlirImage img;
        const bool jpeg = f.jpeg;
        // JPEG files go through ReadJpeg, which first gathers the embedded stream; anything else
        // is read as a bare stream by ReadFff.
        const FlirStatus st = jpeg ? FlirFile::ReadJpeg(bytes, img) : FlirFile::ReadFff(bytes, img);
        ASSERT_TRUE(st.ok()) << st.message;
        EXPECT_EQ(jpeg, FlirFile::IsFlirJpeg(bytes));
        EXPECT_EQ(img.width, int(f.width));
        EXPECT_EQ(img.height, int(f.height));
        EXPECT_EQ(img.raw.size(), std::size_t(f.width) * f.height);
        EXPECT_EQ(img.headerLittleEndian, f.headerLe);
        EXPECT_EQ(img.rawLittleEndian, f.rawLe);
        EXPECT_EQ(img.rawFromPng, f.png);
        EXPECT_EQ(img.camera.cameraModel, f.model);
        EXPECT_EQ(img.visualWidth, f.visualWidth);
        EXPECT_EQ(img.visualHeight, f.visualHeight);
        // Where the table gives a visual size, the visual bytes must begin with a JPEG
        // start-of-image marker.
        if (f.visualWidth) {
            ASSERT_GE(img.visual.size(), 2u);
            EXPECT_EQ(img.visual[0], 0xff);
            EXPECT_EQ(img.visual[1], 0xd8);
        }
        // Swapping the byte order turns neighbours such as 18090 and 18074 into 43590 and 39494,
        // about 4100 apart, so a wrong order lands far above 150.
        EXPECT_LT(MeanStep(img), 150.0);
        ASSERT_EQ(img.temperatures.size(), img.raw.size());
        std::vector<float> t = img.temperatures;
        // nth_element places the median at the middle index without a full sort; it works on a
        // copy so img.temperatures keeps pixel order.
        std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
        EXPECT_GT(t[t.size() / 2], -10.0f);
        EXPECT_LT(t[t.size() / 2], 60.0f);
    }
}

TEST(FlirFileReal, Sc660RawValuesAndPlanckConstantsMatchPublishedOnes) {
    FlirImage img;
    ASSERT_TRUE(FlirFile::ReadJpeg(ReadAll(ThermalDir() / "flir/IR_2412.jpg"), img).ok());
    const std::uint16_t column0[] = {18090, 18074, 18064, 18061, 18081,
                                     18057, 18092, 18079, 18071, 18071};
    // The first ten values of column 0, found at y * width.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(img.raw[y * img.width], column0[y]) << "row " << y;
    // The cast compares at float precision against the float literals.
    EXPECT_EQ(float(img.camera.planckR1), 21106.77f);
    EXPECT_EQ(img.camera.planckB, 1501);
    EXPECT_EQ(img.camera.planckF, 1);
    EXPECT_EQ(img.camera.planckO, -7340);
    EXPECT_EQ(float(img.camera.planckR2), 0.012545258f);
}

// One bare stream per byte order: the big-endian one must carry its stored conditions, and the
// little-endian one a distance of 0.
TEST(FlirFileReal, FffFilesCarryTheirRecordedConditions) {
    FlirImage be, le;
    ASSERT_TRUE(FlirFile::ReadFff(ReadAll(ThermalDir() / "fff/frame_000000.fff"), be).ok());
    EXPECT_EQ(be.camera.planckR1, 364058);
    EXPECT_EQ(be.camera.planckR2, 1);
    EXPECT_EQ(be.camera.planckB, 1428);
    EXPECT_EQ(be.camera.planckO, -228);
    EXPECT_NEAR(be.camera.emissivity, 0.94, 1e-3);
    EXPECT_EQ(be.camera.objectDistance, 50);
    EXPECT_NEAR(be.camera.relativeHumidity, 0.3, 1e-6);

    ASSERT_TRUE(FlirFile::ReadFff(ReadAll(ThermalDir() / "fff/frame_000000_le.fff"), le).ok());
    // A distance of 0 leaves no air path, so Init must succeed and Transmission must be exactly
    // 1.0.
    EXPECT_EQ(le.camera.objectDistance, 0);
    FlirRadiometry model;
    ASSERT_TRUE(model.Init(le.camera).ok());
    EXPECT_EQ(model.Transmission(), 1.0);
    // Temperatures are read in Celsius, so the stored reflected temperature comes back as 22.
    EXPECT_NEAR(le.camera.reflectedTemp, 22.0, 1e-4);
    EXPECT_NEAR(le.camera.atmosphericTemp, 19.0, 1e-4);
}

// Compares every pixel with the maker's CSV of 160 x 120 values; the two spot checks confirm the
// CSV was read correctly before the loop relies on it.
TEST(FlirFileReal, MatchesTheMakersExportOnEveryPixel) {
    FlirImage img;
    ASSERT_TRUE(FlirFile::ReadJpeg(ReadAll(ThermalDir() / "flir/test_image.jpg"), img).ok());
    const std::vector<double> ref = ReadMakerCsv();
    ASSERT_EQ(ref.size(), 160u * 120u);
    EXPECT_NEAR(ref[0], 5.598, 1e-9);
    EXPECT_NEAR(ref[60 * 160 + 80], 32.488, 1e-9);
    // The maker writes -40.01 for pixels under the camera's clip limit.
    const double limit = img.camera.clipMin.value_or(-40.0);
    double worst = 0;
    int compared = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        // Pixels at or below the limit hold the maker's placeholder and are left out of both the
        // comparison and the count.
        if (ref[i] <= limit)
            continue;
        worst = std::max(worst, std::abs(double(img.temperatures[i]) - ref[i]));
        ++compared;
    }
    // At least 19000 of the 19200 pixels must be compared, so the clip rule cannot hide most of
    // the picture.
    EXPECT_GT(compared, 19000);
    EXPECT_LT(worst, 0.01);
    // Reported in millikelvin, so a worst difference of 0.004 is recorded as 4.000000.
    RecordProperty("worst_difference_mK", std::to_string(worst * 1000));
}

// Each file must fail with its own error code and a message, and leave the image without raw
// values and with width 0.
TEST(FlirFileReal, BrokenAndForeignFilesFailCleanly) {
    const struct {
        const char* path;
        FlirError error;
    } cases[] = {
        {"broken/FLIR_contradictory_payload.jpg", FlirError::BadRawData},
        {"broken/InfiRay_truncated_blocks.jpg", FlirError::NotFlir},
        {"dji/DJI_0001_R.JPG", FlirError::NotFlir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto bytes = ReadAll(ThermalDir() / c.path);
        ASSERT_FALSE(bytes.empty());
        FlirImage img;
        const FlirStatus st = FlirFile::ReadJpeg(bytes, img);
        EXPECT_EQ(st.code, c.error) << st.message;
        EXPECT_FALSE(st.message.empty());
        EXPECT_TRUE(img.raw.empty());
        EXPECT_EQ(img.width, 0);
    }
    // IsFlirJpeg must also say no for a JPEG that carries no embedded stream.
    EXPECT_FALSE(FlirFile::IsFlirJpeg(ReadAll(ThermalDir() / "dji/DJI_0001_R.JPG")));
}

// Five payloads of one built stream must reassemble in any order, as must a single part. Every
// broken set must fail as BadSegments and leave out empty.
TEST(FlirFileSegments, ReassemblesChunksByIndexAndRejectsBrokenSets) {
    const auto fff = BuildFff({});
    auto parts = SplitFlir(fff, 5);
    std::vector<std::uint8_t> out;

    ASSERT_TRUE(FlirFile::ExtractFff(WrapJpeg(parts), out).ok());
    EXPECT_EQ(out, fff);
    // After the swaps the parts are stored in the order 3, 4, 2, 0, 1, so the reader must order
    // them by their index byte, not by position.
    auto shuffled = parts;
    std::swap(shuffled[0], shuffled[3]);
    std::swap(shuffled[1], shuffled[4]);
    ASSERT_TRUE(FlirFile::ExtractFff(WrapJpeg(shuffled), out).ok());
    EXPECT_EQ(out, fff);
    ASSERT_TRUE(FlirFile::ExtractFff(WrapJpeg(SplitFlir(fff, 1)), out).ok());
    EXPECT_EQ(out, fff);

    // Each set breaks one rule: a part missing, an index given twice, index 7 beyond the last
    // index 4, a part whose last index says 9, a mark 2 instead of 1, a payload cut to six bytes
    // before its index bytes, or an empty stream.
    auto missing = parts;
    missing.erase(missing.begin() + 2);
    auto repeated = parts;
    repeated[3] = repeated[2];
    auto beyond = parts;
    beyond[4][6] = 7;
    auto disagree = parts;
    disagree[1][7] = 9;
    auto badMark = parts;
    badMark[0][5] = 2;
    auto tiny = parts;
    tiny[0].resize(6);
    const auto empty = SplitFlir({}, 1);
    for (const auto& set : {missing, repeated, beyond, disagree, badMark, tiny, empty}) {
        const FlirStatus st = FlirFile::ExtractFff(WrapJpeg(set), out);
        EXPECT_EQ(st.code, FlirError::BadSegments) << st.message;
        // out must be cleared on failure, not left holding the previous good stream.
        EXPECT_TRUE(out.empty());
    }

    // A segment whose length runs past the end of the file.
    auto cut = WrapJpeg(parts);
    // Removes half of the last payload plus the eight bytes of SOS and EOI, so the last APP1's
    // declared length points past the end of the file.
    cut.resize(cut.size() - parts[4].size() / 2 - 8);
    EXPECT_EQ(FlirFile::ExtractFff(cut, out).code, FlirError::BadSegments);

    // No APP1 at all, or no JPEG signature, is NotFlir rather than BadSegments.
    EXPECT_EQ(FlirFile::ExtractFff(WrapJpeg({}), out).code, FlirError::NotFlir);
    const std::vector<std::uint8_t> notJpeg = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_EQ(FlirFile::ExtractFff(notJpeg, out).code, FlirError::NotFlir);
}

// A FlirImage read twice must hold only the second read. Raw values, temperatures, byte order, the
// stream copy and the visual bytes are all replaced or emptied.
TEST(FlirFileSegments, ReusedImageKeepsNothingFromTheReadBefore) {
    FffLayout big, small;
    big.width = 9;
    big.height = 7;
    // Only the big stream has a visual record, so reused.visual must be empty after the small
    // read.
    big.visual = {0xff, 0xd8, 0xff, 0xd9};
    small.width = 2;
    small.height = 2;
    // Big-endian records, so rawLittleEndian must change back from the big stream's true.
    small.recordLe = false;
    const auto bigJpeg = WrapJpeg(SplitFlir(BuildFff(big), 3));
    const auto smallFff = BuildFff(small);

    FlirImage reused, fresh;
    ASSERT_TRUE(FlirFile::ReadJpeg(bigJpeg, reused).ok());
    EXPECT_EQ(reused.fff, BuildFff(big)); // the stream as found, for writing out unchanged
    ASSERT_TRUE(FlirFile::ReadJpeg(WrapJpeg(SplitFlir(smallFff, 2)), reused).ok());
    ASSERT_TRUE(FlirFile::ReadJpeg(WrapJpeg(SplitFlir(smallFff, 2)), fresh).ok());
    EXPECT_EQ(reused.raw, fresh.raw);
    EXPECT_EQ(reused.temperatures, fresh.temperatures);
    EXPECT_EQ(reused.fff, smallFff);
    EXPECT_TRUE(reused.visual.empty());
    EXPECT_FALSE(reused.rawLittleEndian);

    // A bare stream read keeps no copy of the stream; only ReadJpeg fills fff, and ReadFff must
    // empty it.
    ASSERT_TRUE(FlirFile::ReadFff(smallFff, reused).ok());
    EXPECT_TRUE(reused.fff.empty());
    ASSERT_TRUE(FlirFile::ReadJpeg(bigJpeg, reused).ok());
    // Dropping the last of three payloads makes the read fail, and the failed read must still
    // empty every field the earlier good read filled.
    auto broken = SplitFlir(BuildFff(big), 3);
    broken.pop_back();
    EXPECT_FALSE(FlirFile::ReadJpeg(WrapJpeg(broken), reused).ok());
    EXPECT_TRUE(reused.raw.empty());
    EXPECT_TRUE(reused.temperatures.empty());
    EXPECT_TRUE(reused.fff.empty());
    EXPECT_TRUE(reused.visual.empty());
    EXPECT_EQ(reused.width, 0);
}

// Encodes w x h 16-bit grey samples with libpng's simplified API. The first call, given a null
// buffer, only reports the needed size in size; the second writes into out.
std::vector<std::uint8_t> Png16(int w, int h, const std::vector<std::uint16_t>& v) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    // LINEAR_Y takes native 16-bit values, and libpng stores them big-endian in the file.
    img.format = PNG_FORMAT_LINEAR_Y;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, v.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, v.data(), 0, nullptr));
    // The second call sets size to the bytes actually written, which can be fewer than the first
    // estimate.
    out.resize(size);
    return out;
}

// Swaps the two bytes: 100 (0x0064) becomes 25600 (0x6400).
std::uint16_t Swap(std::uint16_t v) {
    return std::uint16_t(v << 8 | v >> 8);
}

// All four pairs of header and record byte order must read to the same raw values, temperatures
// and offset as the default stream.
TEST(FlirFileFff, HeaderAndRecordByteOrdersAllGiveTheSameImage) {
    FffLayout base;
    FlirImage ref;
    ASSERT_TRUE(FlirFile::ReadFff(BuildFff(base), ref).ok());
    // Pixel 5 of the default ramp, 15000 + 100 * 5.
    EXPECT_EQ(ref.raw[5], 15500);
    EXPECT_EQ(ref.camera.cameraModel, "Test Cam");
    // 60000 is the word BuildCameraRecord writes at 786.
    EXPECT_EQ(ref.camera.rawRangeMax, 60000);
    for (bool headerLe : {false, true}) {
        for (bool recordLe : {false, true}) {
            FffLayout s;
            s.headerLe = headerLe;
            s.recordLe = recordLe;
            FlirImage img;
            ASSERT_TRUE(FlirFile::ReadFff(BuildFff(s), img).ok());
            EXPECT_EQ(img.headerLittleEndian, headerLe);
            EXPECT_EQ(img.rawLittleEndian, recordLe);
            EXPECT_EQ(img.raw, ref.raw);
            EXPECT_EQ(img.temperatures, ref.temperatures);
            EXPECT_EQ(img.camera.planckO, -5790);
        }
    }
}

// PNG samples are big-endian in the file. With little-endian records the expected values are the
// swapped ones, so 100 must come back as 25600, and with big-endian records unchanged.
TEST(FlirFileFff, PngSamplesFollowTheRecordByteOrder) {
    const std::vector<std::uint16_t> values = {100, 200, 300, 400,  500,  600,
                                               700, 800, 900, 1000, 1100, 1200};
    for (bool recordLe : {false, true}) {
        FffLayout s;
        s.recordLe = recordLe;
        s.rawPayload = Png16(4, 3, values);
        FlirImage img;
        // temperatures = false skips the conversion, so only the raw values are checked.
        const FlirStatus st = FlirFile::ReadFff(BuildFff(s), img, {.temperatures = false});
        ASSERT_TRUE(st.ok()) << st.message;
        EXPECT_TRUE(img.rawFromPng);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(img.raw[i], recordLe ? Swap(values[i]) : values[i]);
    }
    // A 4 x 3 PNG in a record that says width 5, and a PNG missing its last 20 bytes, must both
    // fail as BadRawData.
    FffLayout wrongSize;
    wrongSize.width = 5;
    wrongSize.rawPayload = Png16(4, 3, values);
    FlirImage img;
    EXPECT_EQ(FlirFile::ReadFff(BuildFff(wrongSize), img).code, FlirError::BadRawData);
    FffLayout corrupt;
    corrupt.rawPayload = Png16(4, 3, values);
    corrupt.rawPayload.resize(corrupt.rawPayload.size() - 20);
    EXPECT_EQ(FlirFile::ReadFff(BuildFff(corrupt), img).code, FlirError::BadRawData);
}

// Every camera record length in the list must still yield the offset and the clip minimum.
TEST(FlirFileFff, CameraInfoLengthsAndVisualImage) {
    // Each length is at least 788, so the offset at 776, R2 at 780 and the words at 784 and 786
    // all survive the cut.
    for (std::size_t len : {1148u, 2108u, 2428u, 2476u}) {
        FffLayout s;
        s.cameraLen = len;
        FlirImage img;
        ASSERT_TRUE(FlirFile::ReadFff(BuildFff(s), img).ok()) << len;
        EXPECT_EQ(img.camera.planckO, -5790);
        EXPECT_NEAR(img.camera.clipMin.value(), -40.0, 1e-3);
    }
    FffLayout s;
    // The visual record's bytes must come back unchanged, with the 8 x 6 size from its head.
    s.visual = {0xff, 0xd8, 1, 2, 3, 0xff, 0xd9};
    FlirImage img;
    ASSERT_TRUE(FlirFile::ReadFff(BuildFff(s), img).ok());
    EXPECT_EQ(img.visual, s.visual);
    EXPECT_EQ(img.visualWidth, 8);
    EXPECT_EQ(img.visualHeight, 6);
}

// Each case changes one thing from a good stream and must fail with its own FlirError and a
// message, without any raw values.
TEST(FlirFileFff, ContradictionsFailWithTheirOwnError) {
    // Builds a stream from the default layout after edit has changed it.
    auto fff = [](auto edit) {
        FffLayout s;
        edit(s);
        return BuildFff(s);
    };
    // Writes v big-endian at off in a copy, matching the default header byte order so the reader
    // sees the changed number.
    auto poke32be = [](std::vector<std::uint8_t> b, std::size_t off, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[off + i] = std::uint8_t(v >> (24 - 8 * i));
        return b;
    };
    const auto good = BuildFff({});
    // Keeps only 40 bytes: the fields at 20 to 31 survive, the directory at 64 does not.
    const std::vector<std::uint8_t> shortHeader(good.begin(), good.begin() + 40);
    // Drops the last ten bytes, so the last record runs past the end of the stream.
    const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 10);
    const float nan = std::nanf("");
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        FlirError error;
    } cases[] = {
        {"no signature", std::vector<std::uint8_t>(100, 0), FlirError::NotFlir},
        {"short header", shortHeader, FlirError::BadHeader},
        {"unknown version", poke32be(good, 20, 7), FlirError::BadHeader},
        {"directory past end", poke32be(good, 28, 0x10000000), FlirError::BadDirectory},
        {"entry past end", poke32be(good, 64 + 12, 0xfffffff0), FlirError::BadDirectory},
        {"stream cut short", truncated, FlirError::BadDirectory},
        {"no camera info", fff([](FffLayout& s) { s.withCamera = false; }),
         FlirError::MissingRecord},
        {"payload too small", fff([](FffLayout& s) {
             // Three values for twelve pixels.
             s.raw = {1, 2, 3};
         }),
         FlirError::BadRawData},
        {"empty picture", fff([](FffLayout& s) {
             // Width 0 gives a picture of no pixels, which must fail as BadRawData, not as an
             // empty success.
             s.width = 0;
             s.raw = {1};
         }),
         FlirError::BadRawData},
        {"huge picture", fff([](FffLayout& s) {
             // 60000 x 3 pixels must be refused as TooLarge even though the single value given
             // would also be too few.
             s.width = 60000;
             s.raw = {1};
         }),
         FlirError::TooLarge},
        {"camera info short", fff([](FffLayout& s) { s.cameraLen = 700; }),
         FlirError::BadCameraInfo},
        {"zero emissivity", fff([](FffLayout& s) { s.emissivity = 0; }), FlirError::BadParameters},
        {"negative emissivity", fff([](FffLayout& s) { s.emissivity = -0.5f; }),
         FlirError::BadParameters},
        {"NaN emissivity", fff([=](FffLayout& s) { s.emissivity = nan; }),
         FlirError::BadParameters},
        {"negative distance", fff([](FffLayout& s) { s.distance = -1; }), FlirError::BadParameters},
        {"NaN distance", fff([=](FffLayout& s) { s.distance = nan; }), FlirError::BadParameters},
        {"NaN Planck R1", fff([=](FffLayout& s) { s.r1 = nan; }), FlirError::BadParameters},
        {"infinite Planck B", fff([](FffLayout& s) { s.b = INFINITY; }), FlirError::BadParameters},
        {"zero Planck R2", fff([](FffLayout& s) { s.r2 = 0; }), FlirError::BadParameters},
    };
    for (const auto& c : cases) {
        FlirImage img;
        const FlirStatus st = FlirFile::ReadFff(c.bytes, img);
        EXPECT_EQ(st.code, c.error) << c.what << ": " << st.message;
        EXPECT_FALSE(st.message.empty()) << c.what;
        EXPECT_TRUE(img.raw.empty()) << c.what;
    }
}

} // namespace

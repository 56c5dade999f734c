/*
 * Tests thermal images end to end. Camera files are checked against an independent decode by
 * FlirFile and against the maker's export. The thermal layer of CxImage is checked for values,
 * statistics, gain and palette rendering, up-sampling, emissivity recalculation and cancelling.
 * The IR, SAT, FFF and NEC-in-JPEG formats are checked for round trips and for bad input, and
 * rendering is checked on two threads at once. Most tests build images with MakeThermal, which
 * works in rows counted from the top. CxImage stores rows from the bottom, so expectations go
 * through GetYFlip wherever a top-based row is meant.
 */
#include "FffBuilder.h"
#include "TestImages.h"
#include "app/imaging/ByteOrder.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/CxMemFile.h"
#include "app/imaging/IrExif.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/flir/FlirFile.h"
#include "platform/thalix/flir/FlirRadiometry.h"
#include "support/CameraFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

using testimg::TempDir;

namespace {

// A thermal image whose temperature at (x, top-based y) is given by f.
template <class F> CxImage MakeThermal(std::uint32_t w, std::uint32_t h, F f) {
    // The image is created as kFormatIr, which the tests below expect to bring a thermal layer and
    // its QUVA and TSETUP records. f is called with the row counted from the top, and GetYFlip
    // turns that into the stored row, which counts from the bottom; in a 2-row image, top row 0 is
    // stored row 1.
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, img.GetYFlip(y), f(x, y));
    return img;
}

// Each byte is the low byte of one draw. The round-trip test seeds the engine with 7, so every run
// sees the same records.
template <std::size_t N> std::vector<std::uint8_t> RandomBlock(std::mt19937& rng) {
    std::vector<std::uint8_t> b(N);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(rng());
    return b;
}

TEST(ThermalReal, CameraFilesOpenWithSizeAndTopRowOnTop) {
    for (const CameraFile& file : kCameraFiles) {
        SCOPED_TRACE(file.path);
        // JPEG entries must load as kFormatJpg and keep their FFF block (IsWithFFF_DATA); bare
        // streams load as kFormatFff without one.
        const struct {
            std::uint32_t w, h;
            int type;
        } c{file.width, file.height, file.jpeg ? kFormatJpg : kFormatFff};
        const auto path = ThermalDir() / file.path;
        CxImage img;
        ASSERT_TRUE(img.Load(path.string(), c.type)) << img.GetLastError();
        EXPECT_EQ(img.GetWidth(), c.w);
        EXPECT_EQ(img.GetHeight(), c.h);
        EXPECT_EQ(img.GetType(), c.type);
        EXPECT_EQ(img.GetBpp(), 8u);
        EXPECT_TRUE(img.IsThermalImage());
        EXPECT_TRUE(img.IsFormatFLR());
        EXPECT_TRUE(img.IsStandard());
        EXPECT_FALSE(img.IsFloatDataIR());
        EXPECT_EQ(img.IsWithFFF_DATA(), c.type == kFormatJpg);
        ASSERT_NE(img.GetQUVAData(), nullptr);
        ASSERT_NE(img.GetTSETUPData(), nullptr);

        // The reader's first row is the camera's top row.
        FlirImage fi;
        // The file is decoded a second time straight through FlirFile, so the image's values are
        // compared with a reader that bypasses CxImage.
        const auto bytes = ReadAll(path);
        ASSERT_TRUE(
            (c.type == kFormatJpg ? FlirFile::ReadJpeg(bytes, fi) : FlirFile::ReadFff(bytes, fi))
                .ok());
        // Both top corners, the bottom-left corner and an inner point. fi.temperatures is
        // row-major from the top (index y * w + x), so the image is asked at GetYFlip(y).
        for (const auto& [x, y] :
             {std::pair{0u, 0u}, {c.w - 1, 0u}, {0u, c.h - 1}, {c.w / 2, c.h / 3}}) {
            EXPECT_EQ(img.GetThermalValue(x, img.GetYFlip(y)), fi.temperatures[y * c.w + x]);
        }
        // The picture follows the temperatures: a hotter pixel never gets a lower index.
        const std::size_t hot = std::max_element(fi.temperatures.begin(), fi.temperatures.end()) -
                                fi.temperatures.begin();
        // hot and cold are flat indices of the first maximum and minimum; index / width is the
        // top-based row and index % width the column. Index 255 at the hottest and 0 at the
        // coldest pixel shows the display range spans exactly the image's own range.
        const std::size_t cold = std::min_element(fi.temperatures.begin(), fi.temperatures.end()) -
                                 fi.temperatures.begin();
        EXPECT_EQ(img.GetPixelIndex(hot % c.w, img.GetYFlip(hot / c.w)), 255);
        EXPECT_EQ(img.GetPixelIndex(cold % c.w, img.GetYFlip(cold / c.w)), 0);
        // The camera's emissivity and reflected temperature must reach the QUVA record and the
        // background temperature unchanged.
        EXPECT_EQ(img.GetQUVAData()->GetEmissivity(), fi.camera.emissivity);
        EXPECT_NEAR(img.GetTBackGround(), fi.camera.reflectedTemp, 1e-9);
    }
}

TEST(ThermalReal, MatchesTheMakersExportThroughTheImage) {
    CxImage img;
    ASSERT_TRUE(img.Load((ThermalDir() / "flir/test_image.jpg").string(), kFormatJpg));
    const auto ref = ReadMakerCsv();
    // The export holds one value per pixel, 160 x 120, row-major from the top like the loop below.
    ASSERT_EQ(ref.size(), 160u * 120u);
    double worst = 0;
    int compared = 0;
    for (std::uint32_t y = 0; y < 120; ++y) {
        for (std::uint32_t x = 0; x < 160; ++x) {
            const double r = ref[y * 160 + x];
            if (r <= -40.0)
                continue; // the maker's mark for pixels under the clip limit
            worst = std::max(worst, std::abs(img.GetThermalValue(x, img.GetYFlip(y)) - r));
            ++compared;
        }
    }
    // Of 19200 pixels more than 19000 must be compared, so the clip-limit skip cannot hide a
    // general mismatch.
    EXPECT_GT(compared, 19000);
    EXPECT_LT(worst, 0.01);
    double mx, mn, mean, dev;
    // Maximum and mean come from the image's own statistics pass, not from the comparison above.
    ASSERT_TRUE(img.GetThermalStat(&mx, &mn, &mean, &dev));
    EXPECT_NEAR(mx, 37.442, 0.01);
    EXPECT_NEAR(mean, 18.475, 0.01);
}

TEST(ThermalReal, RadiometricJpegMarksAndBrokenFiles) {
    // IsWithIR_Exif gives 1 for a FLIR radiometric JPEG and 0 for an ordinary one or a path with
    // no file; the NEC test below expects 2.
    EXPECT_EQ(CxFileName((ThermalDir() / "flir/IR_2412.jpg").string()).IsWithIR_Exif(), 1);
    EXPECT_EQ(CxFileName((ThermalDir() / "dji/DJI_0001_R.JPG").string()).IsWithIR_Exif(), 0);
    EXPECT_EQ(CxFileName((ThermalDir() / "nothing-here.jpg").string()).IsWithIR_Exif(), 0);

    CxImage flir;
    ASSERT_TRUE(flir.Load((ThermalDir() / "flir/flir_example.jpg").string(), kFormatJpg));
    EXPECT_EQ(flir.IsWithIR_Exif(), 1);
    FFFfile* fff = flir.GetFFFData();
    ASSERT_NE(fff, nullptr);
    ASSERT_GE(fff->bytes.size(), 64u);
    // The four compared bytes include the terminating null of the literal.
    EXPECT_EQ(std::memcmp(fff->bytes.data(), "FFF\0", 4), 0);
    // The embedded visual picture travels with the image.
    EXPECT_FALSE(flir.GetVisibleJpeg().empty());

    // Not radiometric: an ordinary picture.
    CxImage dji;
    ASSERT_TRUE(dji.Load((ThermalDir() / "dji/DJI_0001_R.JPG").string(), kFormatJpg));
    EXPECT_FALSE(dji.IsThermalImage());
    EXPECT_EQ(dji.IsWithIR_Exif(), 0);

    CxImage broken;
    // A contradictory FLIR payload must fail the whole load instead of falling back to a plain
    // picture: invalid image, no thermal layer, and an error naming FLIR.
    EXPECT_FALSE(
        broken.Load((ThermalDir() / "broken/FLIR_contradictory_payload.jpg").string(), kFormatJpg));
    EXPECT_FALSE(broken.IsValid());
    EXPECT_FALSE(broken.IsThermalImage());
    EXPECT_NE(std::string(broken.GetLastError()).find("FLIR"), std::string::npos)
        << broken.GetLastError();
}

TEST(ThermalReal, NewEmissivityMatchesTheCameraModelRecomputedFromRaw) {
    const auto bytes = ReadAll(ThermalDir() / "flir/test_image.jpg");
    CxImage img;
    ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatJpg));
    FlirImage fi;
    ASSERT_TRUE(FlirFile::ReadJpeg(bytes, fi).ok());
    fi.camera.emissivity = 0.8;
    fi.camera.reflectedTemp = 12.5;
    // The expected values come from FlirRadiometry fed with the camera record edited to emissivity
    // 0.8 and background 12.5, converting the raw counts itself, apart from CxImage.
    FlirRadiometry model;
    ASSERT_TRUE(model.Init(fi.camera).ok());
    std::vector<float> expect(fi.raw.size());
    model.ToCelsius(fi.raw, expect);

    // MakeTempC must store the new emissivity and background and rewrite every pixel to within
    // 0.002 of the model.
    ASSERT_TRUE(img.MakeTempC(0.8, 12.5));
    EXPECT_EQ(img.GetEmissivity(), 0.8);
    EXPECT_EQ(img.GetTBackGround(), 12.5);
    double worst = 0;
    for (std::uint32_t y = 0; y < 120; ++y)
        for (std::uint32_t x = 0; x < 160; ++x)
            worst = std::max(worst, std::abs(double(img.GetThermalValue(x, img.GetYFlip(y))) -
                                             expect[y * 160 + x]));
    EXPECT_LT(worst, 0.002);
    // Restoring the recorded emissivity brings the camera's values back.
    ASSERT_TRUE(img.MakeTempC(img.GetSetupEmissivity(), fi.camera.reflectedTemp - 5.5));
    // This call follows the one above directly, so it recalculates an already recalculated layer
    // rather than the decoded one; the pixel at column 80, top row 60 must still match the camera
    // within 2e-3.
    ASSERT_TRUE(img.MakeTempC(img.GetSetupEmissivity(), 7.0));
    FlirImage orig;
    ASSERT_TRUE(FlirFile::ReadJpeg(bytes, orig).ok());
    EXPECT_NEAR(img.GetThermalValue(80, img.GetYFlip(60)), orig.temperatures[60 * 160 + 80], 2e-3);
}

TEST(ThermalLayer, ValuesRecordsAndCopies) {
    // Value 10 * y + x with y from the top gives a top row of 0, 1, 2 and a bottom row of 10, 11,
    // 12.
    CxImage img = MakeThermal(3, 2, [](auto x, auto y) { return 10.0 * y + x; });
    EXPECT_TRUE(img.IsThermalImage());
    EXPECT_TRUE(img.IsFormatSIT());
    EXPECT_TRUE(img.IsFloatDataIR());
    EXPECT_FALSE(img.IsStandard());
    // Rows from the bottom: row 1 is the top line.
    EXPECT_EQ(img.GetThermalValue(2, 1), 2.0f);
    EXPECT_EQ(img.GetThermalValue(2, 0), 12.0f);
    EXPECT_EQ(img.GetLayerThermalValue(1, 0), 11.0f);
    // Coordinates past either edge, negative or too large, read kNoValue, and writing past the
    // edge returns false.
    for (auto [x, y] : {std::pair{-1L, 0L}, {3L, 0L}, {0L, 2L}, {0L, -1L}})
        EXPECT_EQ(img.GetThermalValue(x, y), CxImage::kNoValue);
    EXPECT_FALSE(img.SetThermalValue(3, 0, 1.0));

    QUVA_DATA* quva = img.GetQUVAData();
    ASSERT_NE(quva, nullptr);
    EXPECT_EQ(quva->GetUnitText(), "°C");
    // Unit 1 switches the text to Fahrenheit; unit 2 is refused and leaves the text as it was.
    EXPECT_TRUE(img.SetThermalUnit(1));
    EXPECT_EQ(quva->GetUnitText(), "°F");
    EXPECT_FALSE(img.SetThermalUnit(2));
    EXPECT_EQ(quva->GetUnitText(), "°F");
    // Records handed out stay the image's through its operations.
    ASSERT_TRUE(img.MakeThermalGain(1, true));
    ASSERT_TRUE(img.CalcThermalStat());
    EXPECT_EQ(img.GetQUVAData(), quva);
    // Statistics over 0, 1, 2, 10, 11, 12: mean 36 / 6 = 6; the sum of squares is 370, so the
    // population deviation is sqrt(370 / 6 - 6 * 6), about 5.07.
    EXPECT_EQ(quva->GetTempMax(), 12.0);
    EXPECT_EQ(quva->GetTempMin(), 0.0);
    EXPECT_DOUBLE_EQ(quva->GetTempMean(), 6.0);
    EXPECT_NEAR(quva->GetTempDev(), std::sqrt(370.0 / 6 - 36), 1e-9);

    img.SetTypeFile(3);
    // The copy must own its records and layer: a different QUVA pointer with equal bytes, and a
    // write to the copy leaves img at 10.
    CxImage copy(img);
    EXPECT_TRUE(copy.IsThermalImage());
    EXPECT_NE(copy.GetQUVAData(), img.GetQUVAData());
    EXPECT_EQ(copy.GetQUVAData()->ToBytes(), img.GetQUVAData()->ToBytes());
    EXPECT_EQ(copy.GetThermalValue(2, 0), 12.0f);
    EXPECT_EQ(copy.GetTypeFile(), 3);
    copy.SetThermalValue(0, 0, 99.0);
    EXPECT_EQ(img.GetThermalValue(0, 0), 10.0f);

    CxImage moved;
    // Transfer moves layer, records and file type and leaves the source with no thermal layer and
    // no QUVA record.
    moved.Transfer(copy);
    EXPECT_FALSE(copy.IsThermalImage());
    EXPECT_EQ(copy.GetQUVAData(), nullptr);
    EXPECT_EQ(moved.GetThermalValue(0, 0), 99.0f);
    EXPECT_EQ(moved.GetTypeFile(), 3);

    // Metre scale.
    EXPECT_FALSE(img.IsGeorefOn());
    quva->SetPixelsPerMetre(42.5);
    // Pixels per metre alone leaves georeferencing off; with the meter-scale flag and a reference
    // point it is on, and GetScaleZoom returns the pixels per metre until SetZero_GeoRef clears
    // scale and point.
    EXPECT_FALSE(img.IsGeorefOn()); // flag still off
    quva->SetMeterScale(1);
    quva->SetRefPoint1({3, 4});
    EXPECT_TRUE(img.IsGeorefOn());
    EXPECT_EQ(img.GetScaleZoom(), 42.5);
    img.SetZero_GeoRef();
    EXPECT_FALSE(img.IsGeorefOn());
    EXPECT_EQ(img.GetScaleZoom(), 0.0);
    EXPECT_EQ(quva->GetRefPoint1().x, 0);

    CxImage picture = testimg::MakeColor(4, 4);
    EXPECT_FALSE(picture.IsGeorefOn());
    EXPECT_FALSE(picture.IsThermalImage());
    EXPECT_EQ(picture.GetQUVAData(), nullptr);
    // A plain colour picture has no records, and a thermal operation on it fails with error text.
    EXPECT_FALSE(picture.MakeThermalGain(1, true));
    EXPECT_STRNE(picture.GetLastError(), "");
}

TEST(ThermalLayer, StatisticsSkipPixelsWithoutValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cells[] = {1, 2, 3, -1000, -300, nan, 4, 6};
    // Top row 1, 2, 3, -1000 and bottom row -300, NaN, 4, 6. The statistics skip -1000, -300 and
    // NaN, leaving 1, 2, 3, 4, 6: mean 16 / 5 = 3.2, and the squares sum to 66, so the deviation
    // is sqrt(13.2 - 10.24).
    CxImage img = MakeThermal(4, 2, [&](auto x, auto y) { return cells[y * 4 + x]; });
    double mx, mn, mean, dev;
    ASSERT_TRUE(img.GetThermalStat(&mx, &mn, &mean, &dev));
    EXPECT_EQ(mx, 6);
    EXPECT_EQ(mn, 1);
    EXPECT_DOUBLE_EQ(mean, 16.0 / 5);
    EXPECT_NEAR(dev, std::sqrt((1 + 4 + 9 + 16 + 36) / 5.0 - mean * mean), 1e-12);

    // Over a set of pixels (bottom-based rows); points outside are ignored.
    const POINT pts[] = {{0, 1}, {1, 1}, {0, 0}, {3, 0}, {7, 7}};
    // Stored rows count from the bottom: (0,1) is 1, (1,1) is 2, (3,0) is 6, (0,0) is -300 and
    // skipped, and (7,7) is outside. That leaves 1, 2, 6 with mean 3.
    ASSERT_TRUE(img.GetThermalStat(pts, &mx, &mn, &mean, &dev));
    EXPECT_EQ(mx, 6);
    EXPECT_EQ(mn, 1);
    EXPECT_DOUBLE_EQ(mean, 3.0);
    // Both points hold no value (-300 and NaN), so there is nothing to average and the call fails.
    const POINT none[] = {{0, 0}, {1, 0}};
    EXPECT_FALSE(img.GetThermalStat(none, &mx, &mn, &mean, &dev));

    CxImage empty = MakeThermal(2, 2, [](auto, auto) { return -1000.0; });
    // A layer of nothing but -1000 has no statistics at all: false, with an error set.
    EXPECT_FALSE(empty.GetThermalStat(&mx, &mn, &mean, &dev));
    EXPECT_STRNE(empty.GetLastError(), "");
}

TEST(ThermalLayer, FillingRowByRowStoresTheStatisticsOfTheWholeLayer) {
    // Widths around the sixteen-pixel steps; rows without any value before the
    // first one that has (the sums run from the first value found), holes and NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::uint32_t w, h, emptyRows;
        int holeEvery;
    };
    for (const Case c : {Case{1, 5, 0, 0}, Case{17, 9, 2, 3}, Case{33, 4, 3, 5}, Case{640, 6, 1, 7},
                         Case{48, 3, 0, 2}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto value = [&](std::uint32_t x, std::uint32_t row) -> float {
            const std::uint32_t i = row * c.w + x;
            // Rows before emptyRows and every index with i % holeEvery == 1 are holes, alternating
            // kNoValue and NaN by the parity of i, so both kinds of hole cross the row loop.
            if (row < c.emptyRows || (c.holeEvery && i % c.holeEvery == 1))
                return i % 2 ? CxImage::kNoValue : nan;
            return 25.0f + 9.0f * std::sin(0.31f * float(i)) + float(row) / 7.0f;
        };
        CxImage img;
        ASSERT_TRUE(img.Create(c.w, c.h, 8));
        // The plain 8-bit image starts without a layer; FillThermalLayer must add one as well as
        // fill it.
        ASSERT_FALSE(img.IsThermalImage());
        bool anyValue = false;
        ASSERT_TRUE(img.FillThermalLayer(
            [&](std::uint32_t row, float* out) {
                for (std::uint32_t x = 0; x < c.w; ++x)
                    out[x] = value(x, row);
            },
            anyValue));
        ASSERT_TRUE(anyValue);
        ASSERT_TRUE(img.IsThermalImage());
        std::vector<float> expect;
        for (std::uint32_t row = 0; row < c.h; ++row)
            for (std::uint32_t x = 0; x < c.w; ++x)
                expect.push_back(value(x, row));
        // The callback's row r lands as the r-th row of the layer in memory, so a byte compare
        // against expect, built in the same row order, checks the whole layer.
        EXPECT_EQ(std::memcmp(img.GetThermalData(), expect.data(), expect.size() * sizeof(float)),
                  0);
        // The record is copied before CalcThermalStat overwrites it. The compare uses EXPECT_EQ,
        // not NEAR, so any difference between how the two passes sum shows here.
        const QUVA_DATA filled = *img.GetQUVAData();
        ASSERT_TRUE(img.CalcThermalStat());
        // Bit for bit what a separate pass over the finished layer gives.
        EXPECT_EQ(filled.GetTempMax(), img.GetQUVAData()->GetTempMax());
        EXPECT_EQ(filled.GetTempMin(), img.GetQUVAData()->GetTempMin());
        EXPECT_EQ(filled.GetTempMean(), img.GetQUVAData()->GetTempMean());
        EXPECT_EQ(filled.GetTempDev(), img.GetQUVAData()->GetTempDev());
    }

    // A layer without a single value is kept, with no statistics stored.
    CxImage none;
    // The preset maximum of 99 shows that a fill with no value at all leaves the stored statistics
    // untouched.
    ASSERT_TRUE(none.Create(20, 3, 8, kFormatIr));
    none.GetQUVAData()->SetTempMax(99);
    bool anyValue = true;
    ASSERT_TRUE(none.FillThermalLayer(
        [](std::uint32_t, float* out) { std::fill_n(out, 20, CxImage::kNoValue); }, anyValue));
    EXPECT_FALSE(anyValue);
    EXPECT_EQ(none.GetQUVAData()->GetTempMax(), 99);
}

TEST(ThermalLayer, GainModesPickTheirRange) {
    struct Case {
        int mode;
        double quvaLo, quvaHi, dispLo, dispHi, measLo, measHi;
        double expectLo, expectHi;
    };
    // The image spans 5..25.
    const Case cases[] = {
        {0, 10, 20, 0, 40, -20, 120, 10, 20},
        {1, 10, 20, 0, 40, -20, 120, 5, 25},
        {2, 10, 20, 0, 40, -20, 120, 0, 40},
        {3, 10, 20, 0, 40, -20, 120, -20, 120},
        // Missing or empty ranges fall back to the image's own.
        {0, 0, 0, 0, 40, -20, 120, 5, 25},
        {2, 10, 20, 0, 0, -20, 120, 5, 25},
        {3, 10, 20, 0, 40, 50, 50, 5, 25},
        {2, 10, 20, 30, 20, -20, 120, 5, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " case lo " << c.expectLo);
        // Pixels 5, 15, 25. Mode 0 takes the QUVA range, 1 the image's own, 2 the TSETUP display
        // range and 3 its measuring range. The last four cases give an empty, zero or reversed
        // range, which falls back to 5..25.
        CxImage img = MakeThermal(3, 1, [](auto x, auto) { return 5.0 + 10.0 * x; });
        img.GetQUVAData()->SetRangeMin(c.quvaLo);
        img.GetQUVAData()->SetRangeMax(c.quvaHi);
        img.GetTSETUPData()->SetDisplayMin(c.dispLo);
        img.GetTSETUPData()->SetDisplayMax(c.dispHi);
        img.GetTSETUPData()->SetRangeMin(c.measLo);
        img.GetTSETUPData()->SetRangeMax(c.measHi);
        ASSERT_TRUE(img.MakeThermalGain(c.mode, true)) << img.GetLastError();
        EXPECT_EQ(img.GetQUVAData()->GetRangeMin(), c.expectLo);
        EXPECT_EQ(img.GetQUVAData()->GetRangeMax(), c.expectHi);
        EXPECT_EQ(img.GetQUVAData()->GetGainMode(), c.mode);
        // The middle pixel (15) lands where the range puts it.
        const int expectIndex = static_cast<int>(
            std::clamp((15.0 - c.expectLo) * 256.0 / (c.expectHi - c.expectLo), 0.0, 255.0));
        EXPECT_EQ(img.GetPixelIndex(1, 0), expectIndex);
    }
    CxImage img = MakeThermal(3, 1, [](auto x, auto) { return 5.0 + 10.0 * x; });
    img.GetQUVAData()->SetRangeMin(1);
    img.GetQUVAData()->SetRangeMax(2);
    // With false the chosen range is not written back: RangeMax keeps 2, and the mode read back is
    // 1, not 3.
    ASSERT_TRUE(img.MakeThermalGain(3, false));
    EXPECT_EQ(img.GetQUVAData()->GetRangeMax(), 2); // not kept
    EXPECT_EQ(img.GetQUVAData()->GetGainMode(), 1);
    // Only modes 0 to 3 are accepted.
    EXPECT_FALSE(img.MakeThermalGain(4, true));
    EXPECT_FALSE(img.MakeThermalGain(-1, true));
}

TEST(ThermalLayer, MakeTDibMapsTemperaturesToPaletteIndices) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float t;
        int index;
    } cases[] = {{0.0f, 0},     {0.99f, 0},  {1.0f, 1},  {127.5f, 127}, {255.5f, 255},
                 {256.0f, 255}, {1e9f, 255}, {-5.0f, 0}, {-1000.0f, 0}, {nan, 0}};
    const std::uint32_t n = std::size(cases);
    // Rows long enough for the vector paths (32 and 16 pixels) and their
    // tails: 73 = 2 x 32 + 9, 53 = 32 + 16 + 5.
    for (const std::uint32_t w : {53u, 7 * n + 3}) {
        // Every row is the same, so stored row 1 can stand for the rendering as a whole.
        CxImage row = MakeThermal(w, 2, [&](auto x, auto) { return cases[x % n].t; });
        ASSERT_TRUE(row.MakeTDib(0.0, 256.0, true));
        for (std::uint32_t i = 0; i < w; ++i)
            EXPECT_EQ(row.GetPixelIndex(i, 1), cases[i % n].index)
                << "t " << cases[i % n].t << " x " << i << " width " << w;
    }
    const std::uint32_t width = 7 * n + 3;
    CxImage img = MakeThermal(width, 2, [&](auto x, auto) { return cases[x % n].t; });
    img.GetQUVAData()->SetGainMode(1);
    // The range passed becomes a user range: with true it is kept in the record and the gain mode
    // turns to 0.
    ASSERT_TRUE(img.MakeTDib(0.0, 256.0, true));
    EXPECT_EQ(img.GetQUVAData()->GetGainMode(), 0); // a user range, kept
    EXPECT_EQ(img.GetQUVAData()->GetRangeMin(), 0.0);
    EXPECT_EQ(img.GetQUVAData()->GetRangeMax(), 256.0);
    // An empty range or a NaN bound fails and leaves the kept range as it was.
    EXPECT_FALSE(img.MakeTDib(5, 5, true));
    EXPECT_FALSE(img.MakeTDib(nan, 5, true));
    EXPECT_EQ(img.GetQUVAData()->GetRangeMax(), 256.0);

    // A large image is rendered in bands on several threads: every row as one would.
    CxImage large = MakeThermal(1031, 517, [](auto x, auto y) { return 0.37 * x - 0.21 * y; });
    ASSERT_TRUE(large.MakeTDib(-50.0, 300.0, false));
    int wrong = 0;
    for (long y = 0; y < 517; ++y) {
        for (long x = 0; x < 1031; ++x) {
            const float t = large.GetThermalValue(x, y);
            // The reference is worked in float, which can round to the other side of a step, so
            // one index of difference is allowed, except where the expected index is 0, which must
            // be exact.
            const float scale = 256.0f / 350.0f;
            const int expect =
                static_cast<int>(std::clamp(t * scale + 50.0f * scale, 0.0f, 255.0f));
            wrong += std::abs(large.GetPixelIndex(x, y) - expect) > (expect > 0 ? 1 : 0);
        }
    }
    EXPECT_EQ(wrong, 0);

    // A 24-bit picture (as an IR file may hold) becomes the 8-bit rendering.
    CxImage wide;
    // Only pixel (0,0) gets a value. 3 over 0..4 gives 3 * 256 / 4 = 192, and the 24-bit picture
    // turns into an 8-bit one.
    ASSERT_TRUE(wide.Create(2, 2, 24, kFormatIr));
    wide.SetThermalValue(0, 0, 3.0);
    ASSERT_TRUE(wide.MakeTDib(0, 4, false));
    EXPECT_EQ(wide.GetBpp(), 8u);
    EXPECT_TRUE(wide.IsThermalImage());
    EXPECT_EQ(wide.GetPixelIndex(0, 0), 192);
}

TEST(ThermalLayer, PaletteRenderingWithReverseAndZones) {
    std::array<RGBQUAD, 256> ramp;
    for (int i = 0; i < 256; ++i)
        ramp[i] = {static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i), 0};
    const RGBQUAD red{0, 0, 255, 0}, blue{255, 0, 0, 0};
    struct Case {
        const char* name;
        bool iso, reverse;
        int mode;
        int entry;
        RGBQUAD expect;
    };
    const Case cases[] = {
        {"plain", false, false, 0, 10, ramp[10]},
        {"reverse", false, true, 0, 10, ramp[245]},
        {"zones ignored while iso is off", false, false, 16, 15, ramp[15]},
        {"zone 10..20 covers entry 15", true, false, 16, 15, red},
        {"zone edges: entry 19 (19.5) inside", true, false, 16, 19, red},
        {"zone edges: entry 20 (20.5) outside", true, false, 16, 20, ramp[20]},
        {"later zone paints over earlier", true, false, 16, 18, blue},
        {"inactive zone leaves colours", true, false, 16, 40, ramp[40]},
        {"zones on the reversed palette", true, true, 16, 30, ramp[225]},
        {"broad bands: 8 of 32 entries", true, false, 0, 33, ramp[48]},
        {"fine bands: 32 of 8 entries", true, false, 1, 33, ramp[36]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Value x + 0.5 over 0..256 puts pixel x on palette entry x, so each case picks its entry
        // by column.
        CxImage img = MakeThermal(256, 1, [](auto x, auto) { return x + 0.5; });
        ThermPal& pal = img.GetThermPal();
        pal.SetPalette(ramp);
        pal.SetIsoOn(c.iso);
        pal.SetReverseOn(c.reverse);
        pal.SetMode(c.mode);
        pal.SetNumSeg(0);
        // Setting zero segments clears any zones; each NewSeg adds one for SetZone to fill. A
        // false first field marks the zone inactive, and zone 1 lies inside zone 0 to show that a
        // later zone paints over an earlier one.
        ASSERT_TRUE(pal.SetNumSeg(0));
        pal.NewSeg();
        pal.SetZone(0, {true, 0, 10.0f, 20.0f, red});
        pal.NewSeg();
        pal.SetZone(1, {true, 0, 18.0f, 18.9f, blue});
        pal.NewSeg();
        pal.SetZone(2, {false, 0, 35.0f, 45.0f, blue});
        ASSERT_TRUE(img.MakeTDib(0, 256, false));
        EXPECT_EQ(img.GetPixelIndex(c.entry, 0), c.entry);
        // In the band cases, entry 33 lies in band 32..63 of 8 bands of 32 entries and shows
        // ramp[48], that band's middle; with 32 bands of 8 it lies in 32..39 and shows ramp[36].
        EXPECT_EQ(img.GetPixelColor(c.entry, 0), c.expect);
    }
    // A short colour table stretches over the 256 entries.
    ThermPal small;
    const RGBQUAD two[] = {red, blue};
    small.SetPalette(two);
    // Two colours spread over 256 entries: 0..127 red and 128..255 blue.
    const auto out = small.RenderIsoPalette(0, 1);
    EXPECT_EQ(out[127], red);
    EXPECT_EQ(out[128], blue);

    // The thermal palette takes the image's colours back.
    CxImage img = MakeThermal(2, 1, [](auto x, auto) { return x; });
    img.SetPalette(ramp.data(), 256);
    img.SetPaletteName("ramp");
    // ThermPal_Recovery copies the image's palette and its name into both the thermal palette and
    // the QUVA record.
    ASSERT_TRUE(img.ThermPal_Recovery());
    EXPECT_EQ(img.GetThermPal().GetPalette(), ramp);
    EXPECT_EQ(img.GetThermPal().GetPaletteName(), "ramp");
    EXPECT_EQ(img.GetQUVAData()->GetPaletteName(), "ramp");
    EXPECT_EQ(img.GetQUVAData()->GetPalette(), ramp);
}

TEST(ThermalLayer, UpSamplingDoublesAndCarriesTheRecords) {
    // Values from the top: 0, 10 in the top row and 20, 30 in the bottom one.
    CxImage src = MakeThermal(2, 2, [](auto x, auto y) { return 10.0 * x + 20.0 * y; });
    src.GetTSETUPData()->SetFreeText("note");
    src.GetQUVAData()->SetEmissivity(0.9);
    src.GetThermPal().SetReverseOn(true);
    tag_ExifInfo exif;
    exif.SetWidth(2);
    exif.SetHeight(2);
    src.SetEXIFData(exif);
    CxImage up;
    ASSERT_TRUE(up.ThermalUpSampling2(src)) << up.GetLastError();
    ASSERT_NE(up.GetEXIFData(), nullptr);
    EXPECT_EQ(up.GetEXIFData()->GetWidth(), 4);
    EXPECT_EQ(up.GetEXIFData()->GetHeight(), 4);
    ASSERT_EQ(up.GetWidth(), 4u);
    ASSERT_EQ(up.GetHeight(), 4u);
    EXPECT_TRUE(up.IsThermalImage());
    // The set-up record is the source's but for the size, which is the
    // doubled picture's own; the statistics are those of its pixels.
    TSETUP_DATA expected = *src.GetTSETUPData();
    // The sensor window of the 4 x 4 result runs from 0 to 3 on each axis.
    expected.SetSensorWindow({0, 0, 3, 3});
    EXPECT_EQ(up.GetTSETUPData()->ToBytes(), expected.ToBytes());
    EXPECT_EQ(up.GetTSETUPData()->GetFreeText(), "note");
    double mx = 0, mn = 0, mean = 0, dev = 0;
    ASSERT_TRUE(up.GetThermalStat(&mx, &mn, &mean, &dev));
    const QUVA_DATA& q = *up.GetQUVAData();
    EXPECT_EQ(q.GetTempMax(), mx);
    EXPECT_EQ(q.GetTempMin(), mn);
    EXPECT_EQ(q.GetTempMean(), mean);
    EXPECT_EQ(q.GetTempDev(), dev);
    EXPECT_DOUBLE_EQ(mx, 30.0);
    EXPECT_DOUBLE_EQ(mn, 0.0);
    EXPECT_DOUBLE_EQ(mean, 15.0);
    EXPECT_EQ(up.GetThermPal(), src.GetThermPal());
    EXPECT_EQ(up.GetQUVAData()->GetEmissivity(), 0.9);
    // Top-left corner keeps its value; inner pixels interpolate.
    const auto top = [&](long x, long y) { return up.GetThermalValue(x, up.GetYFlip(y)); };
    // The values fit pixel centres: output x reads source (x + 0.5) / 2 - 0.5, clamped at the
    // edges. So x = 1 reads 0.25 of the way, giving 10 * 0.25 = 2.5, and (2, 1) reads 0.75 across
    // and 0.25 down, giving 7.5 + 5.
    EXPECT_FLOAT_EQ(top(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(top(3, 3), 30.0f);
    EXPECT_FLOAT_EQ(top(1, 0), 2.5f);
    EXPECT_FLOAT_EQ(top(2, 1), 7.5f + 5.0f);
    // A pixel next to one without value takes the nearest source pixel.
    src.SetThermalValue(1, 1, CxImage::kNoValue);
    ASSERT_TRUE(up.ThermalUpSampling2(src));
    EXPECT_FLOAT_EQ(up.GetThermalValue(1, up.GetYFlip(1)), 0.0f);
    EXPECT_EQ(up.GetThermalValue(3, up.GetYFlip(0)), CxImage::kNoValue);

    CxImage picture = testimg::MakeColor(2, 2);
    // A source without a thermal layer fails and leaves the earlier 4 x 4 result in place.
    EXPECT_FALSE(up.ThermalUpSampling2(picture));
    EXPECT_EQ(up.GetWidth(), 4u); // unchanged on failure
    CxImage big;
    // Doubling an image already kMaxDimension wide would pass the limit, so the call fails with an
    // error.
    ASSERT_TRUE(big.Create(CxImage::kMaxDimension, 1, 8, kFormatIr));
    EXPECT_FALSE(up.ThermalUpSampling2(big));
    EXPECT_STRNE(up.GetLastError(), "");
}

TEST(ThermalLayer, EmissivityAndBackgroundRecalculation) {
    CxImage img = MakeThermal(2, 1, [](auto x, auto) { return x == 0 ? 50.0 : -1000.0; });
    img.GetQUVAData()->SetEmissivity(1.0);
    img.GetQUVAData()->SetAmbientTemp(20.0);
    // The detector saw S(50) at emissivity 1; at emissivity 0.5 with a 20 degree
    // background the object gave the rest: S(t) = (S(50) - 0.5 S(20)) / 0.5.
    // With the image's constants (R1 = R2 = F = 1, O = 0, B = 1438.8), worked
    // out apart from the library: the object is at 74.1466 degrees.
    ASSERT_EQ(img.GetThermalSignal(), ThermalSignal{});
    const double t = img.Temp2NewTemp_ET(50.0, 0.5, 20.0);
    EXPECT_NEAR(t, 74.14656, 1e-4);
    // The object at the background temperature reads the same for any emissivity.
    EXPECT_NEAR(img.Temp2NewTemp_ET(20.0, 0.3, 20.0), 20.0, 1e-9);
    // -1000 as background keeps the recorded one.
    EXPECT_EQ(img.Temp2NewTemp_ET(50.0, 0.5, -1000.0), t);
    // A source without value (-1000) or emissivity 0 yields kNoValue instead of a temperature.
    EXPECT_EQ(img.Temp2NewTemp_ET(-1000.0, 0.5, 20.0), CxImage::kNoValue);
    EXPECT_EQ(img.Temp2NewTemp_ET(50.0, 0.0, 20.0), CxImage::kNoValue);

    ASSERT_TRUE(img.MakeTempC(0.5, 20.0));
    // Only the pixel with a value is rewritten; the -1000 pixel stays without value.
    EXPECT_NEAR(img.GetThermalValue(0, 0), t, 1e-4);
    EXPECT_EQ(img.GetThermalValue(1, 0), CxImage::kNoValue);
    // Going back gives the first values.
    ASSERT_TRUE(img.MakeTempC(1.0, 35.0));
    // At emissivity 1 the background has no weight in S(t) = (S(seen) - (1 - e) S(bg)) / e, so 35
    // degrees still gives back 50.
    EXPECT_NEAR(img.GetThermalValue(0, 0), 50.0, 1e-3);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Emissivity 0, below 0, above 1 or NaN, and a background of NaN or -300 are each refused with
    // an error, leaving the layer and the recorded emissivity as they were.
    for (const auto& [e, b] : {std::pair{0.0, 20.0},
                               {-0.5, 20.0},
                               {1.5, 20.0},
                               {nan, 20.0},
                               {0.9, nan},
                               {0.9, -300.0}}) {
        SCOPED_TRACE(::testing::Message() << e << " " << b);
        EXPECT_FALSE(img.MakeTempC(e, b));
        EXPECT_STRNE(img.GetLastError(), "");
        EXPECT_NEAR(img.GetThermalValue(0, 0), 50.0, 1e-3);
        EXPECT_EQ(img.GetEmissivity(), 1.0);
    }
    // With the third argument true only the record changes: emissivity 0.7 is stored while the
    // pixel keeps 50. CheckRecalcEmiss then finds record and layer agreeing and leaves the layer
    // alone.
    ASSERT_TRUE(img.MakeTempC(0.7, 10.0, true));
    EXPECT_EQ(img.GetEmissivity(), 0.7);
    EXPECT_NEAR(img.GetThermalValue(0, 0), 50.0, 1e-3);
    EXPECT_TRUE(img.CheckRecalcEmiss()); // nothing to do
    EXPECT_NEAR(img.GetThermalValue(0, 0), 50.0, 1e-3);

    // Values read over the record (an analysis file) bring the pixels along:
    // 50 degrees seen at 0.7 over 10 degrees is 39.926 at 0.95 over 30.
    const double expect = 39.92599;
    img.GetQUVAData()->SetEmissivity(0.95);
    img.GetQUVAData()->SetAmbientTemp(30.0);
    ASSERT_TRUE(img.CheckRecalcEmiss());
    EXPECT_NEAR(img.GetThermalValue(0, 0), expect, 1e-4);
    // A second check finds nothing left to do, so the value is not moved twice.
    EXPECT_TRUE(img.CheckRecalcEmiss());
    EXPECT_NEAR(img.GetThermalValue(0, 0), expect, 1e-4);
    // An emissivity of 0 in the record cannot be recalculated to and is reported as an error.
    img.GetQUVAData()->SetEmissivity(0.0);
    EXPECT_FALSE(img.CheckRecalcEmiss());
    EXPECT_STRNE(img.GetLastError(), "");
}

TEST(ThermalLayer, EscapeStopsLongOperationsAndKeepsTheData) {
    CxImage img = MakeThermal(64, 256, [](auto x, auto y) { return x + y; });
    ASSERT_TRUE(img.MakeThermalGain(1, true));
    const std::vector<std::uint8_t> before(img.GetBits(), img.GetBits() + img.GetSize());
    // With escape set each long operation returns false: MakeTempC leaves the layer (top row 5,
    // column 5 holds 10) and the emissivity as they were, and MakeTDib reports a cancel.
    img.SetEscape(1);
    EXPECT_FALSE(img.MakeTempC(0.5, 10.0));
    EXPECT_EQ(img.GetThermalValue(5, img.GetYFlip(5)), 10.0f);
    EXPECT_EQ(img.GetEmissivity(), 1.0);
    EXPECT_FALSE(img.MakeTDib(0, 10, true));
    EXPECT_NE(std::string(img.GetLastError()).find("cancel"), std::string::npos);
    CxImage up;
    up.SetEscape(1);
    // A cancelled up-sampling leaves the target invalid instead of half filled.
    EXPECT_FALSE(up.ThermalUpSampling2(img));
    EXPECT_FALSE(up.IsValid());
    // Once escape is cleared, rendering works again on the same image.
    img.SetEscape(0);
    EXPECT_TRUE(img.MakeTDib(0, 10, true));
}

TEST(IrFile, RoundTripsEveryRecordByteForByte) {
    std::mt19937 rng(7);
    CxImage img = MakeThermal(7, 5, [](auto x, auto y) { return -20.5f + 3.25f * x - 1.5f * y; });
    // One pixel without value rides through every format.
    img.SetThermalValue(3, 2, CxImage::kNoValue);
    QUVA_DATA q;
    auto qb = RandomBlock<QUVA_DATA::kSize>(rng);
    // Each count field is set before FromBytes so that the random bytes around it are accepted:
    // 200 colours, 3 block points, 5 boxes, 30 segments and a 256-colour table.
    StoreLE<std::int32_t>(qb.data() + QuvaLayout::NumColours.offset, 200);
    ASSERT_TRUE(q.FromBytes(qb).ok());
    img.SetQUVAData(q);
    TSETUP_DATA t;
    auto tb = RandomBlock<TSETUP_DATA::kSize>(rng);
    StoreLE<std::int16_t>(tb.data() + TSetupLayout::NumBlockPoints.offset, 3);
    StoreLE<std::int16_t>(tb.data() + TSetupLayout::NumBoxes.offset, 5);
    ASSERT_TRUE(t.FromBytes(tb).ok());
    img.SetTSETUPData(t);
    ThermPal pal;
    auto pb = RandomBlock<ThermPal::kSize>(rng);
    StoreLE<std::int32_t>(pb.data() + ThermPalLayout::NumSeg.offset, 30);
    StoreLE<std::int32_t>(pb.data() + ThermPalLayout::NumCol.offset, 256);
    ASSERT_TRUE(pal.FromBytes(pb).ok());
    img.SetThermPal(pal);
    tag_ExifInfo exif;
    ASSERT_TRUE(exif.FromBytes(RandomBlock<tag_ExifInfo::kSize>(rng)).ok());
    img.SetEXIFData(exif);
    TVOICE_DATA voice;
    const std::int16_t samples[] = {1, -2, 32767, -32768};
    voice.SetSamples(samples);
    img.SetVoiceData(voice);
    // The visible JPEG is a short byte run between the start and end markers, kept as opaque
    // bytes.
    img.SetVisibleJpeg({0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9});
    img.SetTypeFile(2);
    // -30..10 covers every value, so the rendered indices round-trip as well and MaxDiff compares
    // them.
    ASSERT_TRUE(img.MakeTDib(-30, 10, false));

    TempDir dir;
    // All three extensions are written with kFormatIr and must read back as SIT-format thermal
    // images.
    for (const char* name : {"a.eir", "a.sit", "a.six"}) {
        SCOPED_TRACE(name);
        const auto path = (dir / name).string();
        ASSERT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
        CxImage back;
        ASSERT_TRUE(back.Load(path, kFormatIr)) << back.GetLastError();
        EXPECT_EQ(back.GetType(), kFormatIr);
        EXPECT_TRUE(back.IsFormatSIT());
        EXPECT_EQ(back.GetTypeFile(), 2);
        EXPECT_EQ(back.GetQUVAData()->ToBytes(), q.ToBytes());
        EXPECT_EQ(back.GetTSETUPData()->ToBytes(), t.ToBytes());
        EXPECT_EQ(back.GetThermPal().ToBytes(), pal.ToBytes());
        EXPECT_EQ(back.GetEXIFData()->ToBytes(), exif.ToBytes());
        EXPECT_EQ(*back.GetVoiceData(), voice);
        EXPECT_EQ(back.GetVisibleJpeg(), img.GetVisibleJpeg());
        ASSERT_EQ(back.GetWidth(), 7u);
        ASSERT_EQ(back.GetHeight(), 5u);
        EXPECT_EQ(testimg::MaxDiff(back, img), 0);
        for (long y = 0; y < 5; ++y)
            for (long x = 0; x < 7; ++x)
                EXPECT_EQ(back.GetThermalValue(x, y), img.GetThermalValue(x, y));
        // The file keeps rows from the top: its first temperature is the top-left pixel.
        const auto bytes = testimg::ReadFile(path);
        // Stored row 4 is the top row of a 5-row image. Its float bytes, in the machine's order,
        // must appear somewhere in the file.
        const float topLeft = img.GetThermalValue(0, 4);
        EXPECT_NE(std::search(bytes.begin(), bytes.end(),
                              reinterpret_cast<const std::uint8_t*>(&topLeft),
                              reinterpret_cast<const std::uint8_t*>(&topLeft) + 4),
                  bytes.end());
    }
    // A 24-bit and a 4-bit picture are kept as 24 and 8 bits.
    for (std::uint32_t bpp : {24u, 4u}) {
        // Pictures without a layer also pass through the IR format: the 24-bit one stays 24-bit
        // and the 4-bit one comes back as 8-bit, compared by colour. Load is given no type here.
        CxImage pic = bpp == 24 ? testimg::MakeColor(5, 3) : testimg::MakeIndexed(5, 3, 4);
        const auto path = (dir / "p.eir").string();
        ASSERT_TRUE(pic.Save(path, kFormatIr)) << pic.GetLastError();
        CxImage back;
        ASSERT_TRUE(back.Load(path));
        EXPECT_FALSE(back.IsThermalImage());
        EXPECT_EQ(testimg::MaxDiff(back, pic), 0);
    }
}

TEST(IrFile, BadFilesFailCleanly) {
    CxImage img = MakeThermal(4, 4, [](auto x, auto y) { return x * y; });
    ASSERT_TRUE(img.MakeThermalGain(1, true));
    TempDir dir;
    const auto path = (dir / "a.eir").string();
    ASSERT_TRUE(img.Save(path, kFormatIr));
    const auto good = testimg::ReadFile(path);
    // Cuts at 10 and 40 bytes, at half, and at one byte short: each must fail with an invalid
    // image and an error naming the IR file.
    for (std::size_t cut : {std::size_t{10}, std::size_t{40}, good.size() / 2, good.size() - 1}) {
        CxImage back;
        EXPECT_FALSE(back.Decode(good.data(), cut, kFormatIr)) << cut;
        EXPECT_FALSE(back.IsValid());
        EXPECT_NE(std::string(back.GetLastError()).find("IR file"), std::string::npos);
    }
    auto flipped = good;
    // One bit flipped in the middle byte must be caught as well.
    flipped[good.size() / 2] ^= 0x40;
    CxImage back;
    EXPECT_FALSE(back.Decode(flipped.data(), flipped.size(), kFormatIr));
    // A failed save leaves the old file as it was.
    CxImage empty;
    // Saving an empty image fails before the file is touched, so its bytes stay those of the good
    // save.
    EXPECT_FALSE(empty.Save(path, kFormatIr));
    EXPECT_EQ(testimg::ReadFile(path), good);
}

std::vector<std::uint8_t> SatFile(std::uint16_t w, std::uint16_t h, float e, float bg,
                                  std::size_t values) {
    // Layout: an 8-byte signature, a u16 version of 1 at 8, width at 10, height at 12, bytes
    // 14..15 zero from the vector's zero fill, float emissivity at 16 and background at 20, then
    // little-endian float values from 24 where value i equals i.
    std::vector<std::uint8_t> b(24 + 4 * values);
    std::memcpy(b.data(), "ORXSAT\r\n", 8);
    StoreLE<std::uint16_t>(&b[8], 1);
    StoreLE<std::uint16_t>(&b[10], w);
    StoreLE<std::uint16_t>(&b[12], h);
    StoreLE<float>(&b[16], e);
    StoreLE<float>(&b[20], bg);
    for (std::size_t i = 0; i < values; ++i)
        StoreLE<float>(&b[24 + 4 * i], static_cast<float>(i));
    return b;
}

TEST(SatFile, ReadsOurLayoutAndRefusesContradictions) {
    // 3 x 2 with values 0..5, top row first: top 0, 1, 2 and bottom 3, 4, 5.
    const auto good = SatFile(3, 2, 0.95f, 21.0f, 6);
    CxImage img;
    ASSERT_TRUE(img.Decode(good.data(), good.size(), kFormatSat)) << img.GetLastError();
    EXPECT_EQ(img.GetType(), kFormatSat);
    EXPECT_TRUE(img.IsFormatSAT());
    EXPECT_TRUE(img.IsStandard());
    EXPECT_EQ(img.GetThermalValue(2, 1), 2.0f); // the file's first row is the top
    EXPECT_EQ(img.GetThermalValue(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(img.GetEmissivity(), 0.95f);
    CxMemFile mem;
    mem.Open();
    // SAT is read only; encoding to it fails.
    EXPECT_FALSE(img.Encode(&mem, kFormatSat));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } bad[] = {
        {"header says 120x120 over 8x8 values", SatFile(120, 120, 0.9f, 20, 64)},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"zero emissivity", SatFile(3, 2, 0.0f, 20, 6)},
        {"NaN emissivity", SatFile(3, 2, nan, 20, 6)},
        {"NaN background", SatFile(3, 2, 0.9f, nan, 6)},
        {"no pixels", SatFile(0, 2, 0.9f, 20, 0)},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        CxImage b;
        EXPECT_FALSE(b.Decode(c.bytes.data(), c.bytes.size(), kFormatSat));
        EXPECT_FALSE(b.IsValid());
        EXPECT_STRNE(b.GetLastError(), "");
    }
}

TEST(FffFile, GeneratedStreamsAndBadCalibration) {
    FffLayout s;
    s.width = 4;
    s.height = 3;
    const auto fff = BuildFff(s);
    CxImage img;
    // With kFormatUnknown the decoder must recognise the stream as FFF on its own.
    ASSERT_TRUE(img.Decode(fff.data(), fff.size(), kFormatUnknown)) << img.GetLastError();
    EXPECT_EQ(img.GetType(), kFormatFff);
    EXPECT_EQ(img.GetWidth(), 4u);
    EXPECT_FALSE(img.IsWithFFF_DATA()); // a file, not a JPEG's block

    // The same stream in a JPEG becomes a thermal JPEG with its FFF block.
    const auto jpeg = WrapJpeg(SplitFlir(fff, 3));
    CxImage j;
    // The stream passes through SplitFlir(…, 3) and WrapJpeg. After decoding, the FFF block must
    // be byte for byte the original stream, with the same temperatures as the bare file.
    ASSERT_TRUE(j.Decode(jpeg.data(), jpeg.size(), kFormatJpg)) << j.GetLastError();
    EXPECT_EQ(j.GetType(), kFormatJpg);
    EXPECT_TRUE(j.IsThermalImage());
    EXPECT_EQ(j.GetFFFData()->bytes, fff);
    EXPECT_EQ(j.GetThermalValue(0, 2), img.GetThermalValue(0, 2));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        void (*change)(FffLayout&);
    } bad[] = {
        {"zero emissivity", [](FffLayout& l) { l.emissivity = 0; }},
        {"NaN distance",
         [](FffLayout& l) { l.distance = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative distance", [](FffLayout& l) { l.distance = -1; }},
        {"NaN constant", [](FffLayout& l) { l.b = std::numeric_limits<float>::quiet_NaN(); }},
        {"payload smaller than the header says", [](FffLayout& l) { l.raw.assign(3, 100); }},
    };
    (void)nan;
    // Each change is applied to a default layout and must fail both as a bare stream, with an
    // error naming FFF, and wrapped in a JPEG.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        FffLayout l;
        c.change(l);
        const auto bytes = BuildFff(l);
        CxImage b;
        EXPECT_FALSE(b.Decode(bytes.data(), bytes.size(), kFormatFff));
        EXPECT_FALSE(b.IsValid());
        EXPECT_NE(std::string(b.GetLastError()).find("FFF"), std::string::npos) << b.GetLastError();
        const auto wrapped = WrapJpeg(SplitFlir(bytes, 1));
        EXPECT_FALSE(b.Decode(wrapped.data(), wrapped.size(), kFormatJpg));
        EXPECT_STRNE(b.GetLastError(), "");
    }
    // Distance 0 is valid.
    FffLayout zero;
    // Unlike a negative one, a distance of 0 is accepted.
    zero.distance = 0;
    const auto bytes = BuildFff(zero);
    EXPECT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatFff)) << img.GetLastError();
}

TEST(NecJpeg, BlockIsKeptDetectedAndWrittenAsIrFile) {
    CxImage pic = testimg::MakeColor(8, 8);
    CxMemFile mem;
    mem.Open();
    ASSERT_TRUE(pic.Encode(&mem, kFormatJpg));
    const std::vector<std::uint8_t> plain(mem.GetBuffer(), mem.GetBuffer() + mem.Size());
    // flag, width, height, temperatures from the top; large enough for two segments.
    const std::uint16_t w = 200, h = 100;
    // 200 x 100 floats make 80005 bytes, more than one JPEG segment's 16-bit length can hold, so
    // the block must span segments. Value i is 0.01 * i, stored from the top.
    std::vector<std::uint8_t> block(5 + 4 * w * h);
    block[0] = 1;
    StoreLE<std::uint16_t>(&block[1], w);
    StoreLE<std::uint16_t>(&block[3], h);
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
        StoreLE<float>(&block[5 + 4 * i], 0.01f * static_cast<float>(i));
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(irexif::InsertNec(plain, block, jpeg));

    TempDir dir;
    const auto jpath = (dir / "n.jpg").string();
    testimg::WriteFile(jpath, jpeg);
    // A NEC block makes IsWithIR_Exif 2; the JPEG loads as a plain picture that keeps the block
    // bytes unchanged.
    EXPECT_EQ(CxFileName(jpath).IsWithIR_Exif(), 2);
    CxImage img;
    ASSERT_TRUE(img.Load(jpath, kFormatJpg)) << img.GetLastError();
    EXPECT_FALSE(img.IsThermalImage());
    EXPECT_EQ(img.IsWithIR_Exif(), 2);
    ASSERT_TRUE(img.IsWithNEC_DATA());
    EXPECT_EQ(img.GetNECData()->bytes, block);
    const auto epath = (dir / "n.eir").string();
    ASSERT_TRUE(img.write_jpgNEC2EIR(epath)) << img.GetLastError();
    CxImage ir;
    ASSERT_TRUE(ir.Load(epath, kFormatIr));
    EXPECT_EQ(ir.GetWidth(), w);
    // Index 1 lies in the top row, column 1 (0.01); index w starts the second row from the top
    // (0.01 * w).
    EXPECT_FLOAT_EQ(ir.GetThermalValue(1, ir.GetYFlip(0)), 0.01f);
    EXPECT_FLOAT_EQ(ir.GetThermalValue(0, ir.GetYFlip(1)), 0.01f * w);

    // A block whose size contradicts its header writes nothing.
    block.resize(block.size() - 4);
    // Four bytes short of what the header's 200 x 100 needs: the conversion fails, leaves no file,
    // and a picture with no NEC block fails as well.
    ASSERT_TRUE(irexif::InsertNec(plain, block, jpeg));
    ASSERT_TRUE(img.Decode(jpeg.data(), jpeg.size(), kFormatJpg));
    const auto bad = (dir / "bad.eir").string();
    EXPECT_FALSE(img.write_jpgNEC2EIR(bad));
    EXPECT_STRNE(img.GetLastError(), "");
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_FALSE(pic.write_jpgNEC2EIR(bad));
}

} // namespace

namespace {

TEST(ThermalLayer, ImagesRenderedOnTwoThreadsAtOnce) {
    // Thumbnail threads render while the main thread does: the shared
    // workers must give each image its own rows.
    CxImage a = MakeThermal(700, 400, [](auto x, auto y) { return 0.1 * x + 0.05 * y; });
    CxImage b = MakeThermal(700, 400, [](auto x, auto y) { return 100.0 - 0.1 * x; });
    ASSERT_TRUE(a.MakeTDib(0, 100, false));
    ASSERT_TRUE(b.MakeTDib(0, 100, false));
    // The single-threaded results are taken first and serve as the reference for both loops.
    const std::vector<std::uint8_t> wantA(a.GetBits(), a.GetBits() + a.GetSize());
    const std::vector<std::uint8_t> wantB(b.GetBits(), b.GetBits() + b.GetSize());
    auto loop = [](CxImage& img, const std::vector<std::uint8_t>& want, int& bad) {
        for (int i = 0; i < 20; ++i) {
            // The bits are overwritten with 7 before each render, so rows a worker skipped or
            // wrote into the other image show as a mismatch.
            std::memset(img.GetBits(), 7, img.GetSize());
            if (!img.MakeTDib(0, 100, false) ||
                !std::equal(want.begin(), want.end(), img.GetBits()))
                ++bad;
        }
    };
    int badA = 0, badB = 0;
    // Image b renders on a second thread while a renders on this one, 20 times each, so the two
    // calls overlap.
    std::thread t([&] { loop(b, wantB, badB); });
    loop(a, wantA, badA);
    t.join();
    EXPECT_EQ(badA, 0);
    EXPECT_EQ(badB, 0);
}

} // namespace

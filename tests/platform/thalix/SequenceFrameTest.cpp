/*
 * Tests CxImage::DecodeRT on single raw frames: a header, 16-bit counts from byte 1024 stored row
 * by row from the top, and a zero tail. Counts become °C either from the header's gain and offset
 * or as hundredths of a kelvin. Frame builds such buffers, and Created makes the 8 bpp thermal
 * image that DecodeRT fills, since an image that was never created is refused. The tests also
 * check that bad frames are refused without touching the old temperatures, and that ROIs and a
 * manual display range stay in place when the next frame arrives.
 */
#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxImage.h"
#include "support/SequenceFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A frame buffer for a w x h image: header, values rows from the top.
std::vector<std::uint8_t> Frame(int w, int h, const std::vector<std::uint16_t>& values,
                                std::vector<std::uint8_t> header = seqfix::FrameHeader()) {
    std::vector<std::uint8_t> b = std::move(header);
    // A header shorter than 1024 bytes is padded with zeros. The counts follow, then a zero tail
    // of 1040 bytes.
    b.resize(1024 + std::size_t(w) * h * 2 + 1040, 0);
    for (std::size_t i = 0; i < values.size(); ++i)
        seqfix::Put(b, 1024 + 2 * i, values[i], 2);
    return b;
}

CxImage Created(int w, int h) {
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, 8, kFormatIr));
    return image;
}

TEST(SequenceFrame, ValuesBecomeCelsiusRowsFromTheTop) {
    CxImage image = Created(3, 2);
    // Top row 0, 100, 65535; bottom row 2000, 2001, 2002.
    const auto frame =
        Frame(3, 2, {0, 100, 65535, 2000, 2001, 2002}, seqfix::FrameHeader(0.5, -10.0, "ABCD"));
    ASSERT_TRUE(image.DecodeRT(frame.data(), frame.size(), 1, 0)) << image.GetLastError();
    // The first row in the buffer is the image's top row, y = 1. Count 0 gives the offset, -10,
    // and 100 gives -10 + 0.5 × 100 = 40.
    EXPECT_FLOAT_EQ(image.GetThermalValue(0, 1), -10.0f);
    EXPECT_FLOAT_EQ(image.GetThermalValue(1, 1), 40.0f);
    EXPECT_FLOAT_EQ(image.GetThermalValue(2, 1), -10.0f + 0.5f * 65535.0f);
    // The bottom row y = 0 holds count 2002: -10 + 1001 = 991.
    EXPECT_FLOAT_EQ(image.GetThermalValue(2, 0), 991.0f);
    // The picture follows the automatic range: coldest black, hottest white.
    EXPECT_EQ(image.GetPixelIndex(0, 1), 0);
    EXPECT_EQ(image.GetPixelIndex(2, 1), 255);

    // Hundredths of a kelvin ignore the header's scale.
    const auto kelvin = Frame(3, 2, {27315, 29315, 0, 0, 0, 0}, seqfix::FrameHeader(7.0, 7.0));
    ASSERT_TRUE(image.DecodeRT(kelvin.data(), kelvin.size(), 0, 1));
    EXPECT_NEAR(image.GetThermalValue(0, 1), 0.0, 1e-4);
    EXPECT_NEAR(image.GetThermalValue(1, 1), 20.0, 1e-4);

    // The memory-file form reads from its position to the end.
    CxMemFile mem(const_cast<std::uint8_t*>(frame.data()), frame.size());
    CxImage again = Created(3, 2);
    ASSERT_TRUE(again.DecodeRT(&mem, 1, 0));
    EXPECT_FLOAT_EQ(again.GetThermalValue(1, 1), 40.0f);
}

TEST(SequenceFrame, EveryCountBecomesTheFloatOfItsDoubleDegrees) {
    // Every count once (256 x 256), and rows with a part step at their end.
    const struct {
        int w, h;
        double gain, offset;
    } cases[] = {{256, 256, 0.01, -20.0}, {37, 3, 0.0123456789, -273.15}, {5, 2, 3.7, 1000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        std::vector<std::uint16_t> counts(std::size_t(c.w) * c.h);
        for (std::size_t i = 0; i < counts.size(); ++i)
            counts[i] = static_cast<std::uint16_t>(c.w == 256 ? i : i * 4099 + 7);
        CxImage image = Created(c.w, c.h);
        const auto frame = Frame(c.w, c.h, counts, seqfix::FrameHeader(c.gain, c.offset));
        ASSERT_TRUE(image.DecodeRT(frame.data(), frame.size(), 0, 0)) << image.GetLastError();
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const double count = counts[std::size_t(y) * c.w + std::size_t(x)];
                // The expected value is the float of the sum computed in double, so a path that
                // rounds differently fails, which the exact comparison checks.
                const double product = c.gain * count;
                // Rows from the top.
                wrong +=
                    image.GetThermalValue(x, c.h - 1 - y) != static_cast<float>(c.offset + product);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(SequenceFrame, RefusesFramesItCannotTrust) {
    const auto good = Frame(4, 4, {});
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto b = good;
        // Overwrites bytes of a copy of the good frame at the given offset.
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::uint8_t> nanBytes(8), hugeBytes(8);
    std::memcpy(nanBytes.data(), &nan, 8);
    const double huge = 1e300;
    std::memcpy(hugeBytes.data(), &huge, 8);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t size;
        int mode;
    } cases[] = {
        {"no header", patched(0, {'X'}), good.size(), 1},
        {"version", patched(4, {2}), good.size(), 1},
        {"nan gain", patched(16, nanBytes), good.size(), 1},
        {"huge offset", patched(24, hugeBytes), good.size(), 1},
        {"short", good, 1024 + 4 * 4 * 2 - 1, 1},
        {"mode", good, good.size(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CxImage image = Created(4, 4);
        image.SetThermalValue(0, 0, 12.5);
        EXPECT_FALSE(image.DecodeRT(c.bytes.data(), c.size, c.mode, 0));
        // Each refusal sets a non-empty error text and leaves the value 12.5 in place.
        EXPECT_STRNE(image.GetLastError(), "");
        EXPECT_FLOAT_EQ(image.GetThermalValue(0, 0), 12.5f) << "temperatures untouched";
    }
    CxImage empty;
    EXPECT_FALSE(empty.DecodeRT(good.data(), good.size(), 1, 0));
    EXPECT_FALSE(empty.DecodeRT(static_cast<CxFile*>(nullptr), 1, 0));
}

TEST(SequenceFrame, RoisAndRangeModeStayAndFollowTheNewFrame) {
    CxImage image = Created(4, 4);
    std::vector<std::uint16_t> cold(16, 2000), warm(16, 2000);
    warm[5] = 3000;
    const auto first = Frame(4, 4, cold, seqfix::FrameHeader(0.01, -20.0)),
               second = Frame(4, 4, warm, seqfix::FrameHeader(0.01, -20.0));
    ASSERT_TRUE(image.DecodeRT(first.data(), first.size(), 1, 0));
    // At 0.01 and -20, count 2000 is 0 °C, so the ROI's maximum over the first frame is 0.
    image.AddROI(RECT{0, 0, 3, 3}, false, -1.0);
    ASSERT_TRUE(image.ReCalcRTROI());
    EXPECT_DOUBLE_EQ(image.GetROI(0)->m_max, 0.0);
    image.GetQUVAData()->SetRangeMin(-5.0);
    image.GetQUVAData()->SetRangeMax(15.0);
    // Sets the fixed display range -5..15.
    ASSERT_TRUE(image.MakeThermalGain(0, true));

    ASSERT_TRUE(image.DecodeRT(second.data(), second.size(), 1, 0));
    ASSERT_TRUE(image.ReCalcRTROI());
    ASSERT_EQ(image.GetNumROI(), 1);
    // Count 3000 becomes 10 °C. warm[5] is the second row from the top, column 1, and the ROI
    // covers it.
    EXPECT_NEAR(image.GetROI(0)->m_max, 10.0, 1e-4);
    EXPECT_EQ(image.GetQUVAData()->GetGainMode(), 0);
    // 10 degrees in the user range -5..15 lands three quarters up.
    EXPECT_NEAR(image.GetPixelIndex(1, 2), 191, 2);
}

} // namespace

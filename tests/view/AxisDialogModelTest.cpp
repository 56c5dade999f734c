/*
 * Tests the model behind the axis dialog: a typed reference length is checked against a drawn
 * segment, the pixels-per-metre scale is derived from it, and the resulting log text and stored
 * fields are compared. Segment builds each model with a fixed origin and image height. Lines
 * rebuilds the log expected on failure from resource strings.
 */
#include "view/AxisDialogModel.h"
#include "app/core/BaseApp.h"

#include <gtest/gtest.h>

namespace {

AxisDialogModel Segment(POINT a, POINT b) {
    AxisDialogModel m;
    // The log prints this origin as P0(7,10), which matches 20 - 1 - 9 counted from the top row.
    m.m_ptOrigin = {7, 9}; // rows from the bottom
    m.m_imageHeight = 20;
    m.m_ptSegStart = a;
    m.m_ptSegEnd = b;
    return m;
}

// Each resource string is followed by "\r\n", the same line ending Log uses, so a whole log can be
// compared as one string.
std::string Lines(std::initializer_list<unsigned> ids) {
    std::string out;
    for (unsigned id : ids)
        out += theApp.LoadResString(id) + "\r\n";
    return out;
}

TEST(AxisDialog, LengthsAndUnitsTable) {
    struct Case {
        const char* typed;
        bool pixels;
        bool ok;
        double metres;
        double perMetre;
    };
    // The segment from (10,10) to (60,10) is 50 pixels long, so perMetre is 50 / metres. For
    // example, 2.5 gives 20 and 0.01 gives 5000. A value of 0.009 is refused. Failed cases expect
    // m_dRefLength to be 0, except 0.009, which is kept.
    const Case cases[] = {
        {"2.5", false, true, 2.5, 20.0},
        {"2,5", false, true, 2.0, 25.0}, // read as atof in the C locale
        {"0.01", false, true, 0.01, 5000.0},
        {"0.009", false, false, 0.009, 0.0},
        {"", false, false, 0.0, 0.0},
        {"abc", false, false, 0.0, 0.0},
        {"inf", false, false, 0.0, 0.0},
        {"1e999", false, false, 0.0, 0.0},
        {"2.5", true, true, 2.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.pixels ? " pixel" : " m"));
        AxisDialogModel m = Segment({10, 10}, {60, 10});
        EXPECT_EQ(m.Recompute(c.typed, c.pixels), c.ok);
        EXPECT_DOUBLE_EQ(m.m_dRefLength, c.metres);
        // In pixel mode no scale is checked; only the stored length is.
        if (c.ok && !c.pixels) {
            EXPECT_NEAR(m.m_dPixPerMeter, c.perMetre, 1e-6);
        }
        if (!c.ok) {
            // Every refused input, whatever the cause, gives the same three-line log.
            EXPECT_EQ(m.Log(), Lines({206, 63380, 620}));
        }
    }
}

TEST(AxisDialog, MetresLogTheScale) {
    AxisDialogModel m = Segment({10, 10}, {60, 10});
    ASSERT_TRUE(m.Recompute("2.5", false));
    // This is the pixel length of the segment, later divided by the 2.5 metres to give the 20.00
    // shown in the log.
    EXPECT_EQ(m.m_dSegPixels, 50.0);
    const std::string unit = theApp.LoadResString(616);
    EXPECT_EQ(m.Log(), theApp.LoadResString(622) + "\r\n" + theApp.LoadResString(617) + " [" +
                           unit + "]\r\n" + theApp.LoadResString(623) + " P0(7,10) pixel\r\n" +
                           theApp.LoadResString(624) + " (20.00) [pixel/" + unit + "]\r\n");
    // In metre mode the flag is stored as 1, and the reserved axis value is cleared.
    m.Accept(false);
    EXPECT_EQ(m.m_bMetric, 1);
    EXPECT_EQ(m.m_dAxisReserved, 0.0);
}

TEST(AxisDialog, PixelsMoveTheOriginAndStoreFlagZero) {
    AxisDialogModel m = Segment({10, 10}, {60, 10});
    // A nonzero value is set so that the test shows Accept clears it in pixel mode too.
    m.m_dAxisReserved = 3.0;
    ASSERT_TRUE(m.Recompute("1.0", true));
    EXPECT_EQ(m.m_ptOrigin.x, 160);
    EXPECT_EQ(m.m_ptOrigin.y, 120);
    EXPECT_EQ(m.Log(), Lines({620, 621}));
    m.Accept(true);
    EXPECT_EQ(m.m_bMetric, 0);
    EXPECT_EQ(m.m_dAxisReserved, 0.0);
}

TEST(AxisDialog, OpeningWithoutReferenceLengthKeepsOkDisabled) {
    AxisDialogModel m = Segment({10, 10}, {60, 10});
    m.m_dRefLength = 0.0; // the record has none
    EXPECT_EQ(m.LengthText(), "0.0");
    // "0.0" parses to zero, which is refused, so a record without a length opens with the log of
    // failure.
    EXPECT_FALSE(m.Recompute(m.LengthText(), false));
    EXPECT_EQ(m.Log(), Lines({206, 63380, 620}));
}

TEST(AxisDialog, ZeroLengthSegmentSetsNoScale) {
    AxisDialogModel m = Segment({30, 30}, {30, 30});
    m.m_dPixPerMeter = 12.0;
    EXPECT_FALSE(m.Recompute("1.0", false));
    // A scale left over from before is cleared when the segment has no length.
    EXPECT_EQ(m.m_dPixPerMeter, 0.0);
    // The user is told what is missing: the reference line on the image.
    EXPECT_EQ(m.Log(), Lines({206, 63380, 620}));
    EXPECT_NE(theApp.LoadResString(63380), theApp.LoadResString(620));
    // Pixels need no segment.
    EXPECT_TRUE(m.Recompute("1.0", true));
}

} // namespace

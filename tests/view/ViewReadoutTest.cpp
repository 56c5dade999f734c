/*
 * Tests the pure helpers behind the image view: mapping client points to image pixels through
 * scroll and zoom, keeping the scroll proportional when the zoom changes, sizing the frame, and
 * picking a zoom that fits the window. Readouts built by Thermal feed StatusText, whose pieces
 * depend on the cursor being inside the image, on the thermal and georef flags, and on the tool.
 * TipText and TipThrottle decide what the hover tip says and when it is refreshed.
 */
#include "view/ViewReadout.h"

#include <gtest/gtest.h>

namespace {

using namespace ViewReadout;

TEST(ViewGeometry, ClientPointsMapToImagePixels) {
    struct Case {
        Point client, scroll;
        double zoom;
        Point pixel;
    };
    // The pixel is (client + scroll) / zoom, truncated: (10+100)/4 = 27.5 gives 27, and 4/1.25 =
    // 3.2 gives 3. A zoom of 0 is expected to give (0, 0).
    const Case cases[] = {
        {{10, 20}, {0, 0}, 1.0, {10, 20}}, {{10, 20}, {5, 7}, 1.0, {15, 27}},
        {{9, 9}, {0, 0}, 2.0, {4, 4}},     {{10, 10}, {100, 0}, 4.0, {27, 2}},
        {{3, 3}, {0, 0}, 0.5, {6, 6}},     {{4, 4}, {0, 0}, 1.25, {3, 3}},
        {{0, 0}, {0, 0}, 0.0, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewToImage(c.client, c.scroll, c.zoom), c.pixel)
            << c.client.x << "," << c.client.y << " zoom " << c.zoom;
}

TEST(ViewGeometry, ScrollKeepsItsProportionUnlessTheImageFits) {
    // 400 wide at zoom 1, scrolled to the middle of a 200-pixel client: at
    // zoom 2 the middle stays in view.
    EXPECT_EQ(ProportionalScroll(100, 400, 800, 800, 200), 200);
    // 333 * 1500 / 1000 = 499.5, truncated to 499.
    EXPECT_EQ(ProportionalScroll(333, 1000, 1500, 1500, 200), 499);
    EXPECT_EQ(ProportionalScroll(100, 400, 150, 150, 200), 0); // now fits
    EXPECT_EQ(ProportionalScroll(100, 0, 800, 800, 200), 0);
    // No overflow for large totals.
    EXPECT_EQ(ProportionalScroll(60000, 65000, 260000, 260000, 500), 240000);
}

TEST(ViewGeometry, FrameGrowsToTheImageButStopsInsideTheMainArea) {
    const Rect main{0, 0, 1000, 800};
    // 6 pixels of border around a 100 x 80 client.
    const Rect frame{50, 40, 156, 126};
    const Size client{100, 80};
    // The frame rect is left, top, right, bottom, so it is 106 x 86. The expected size is the
    // image plus 10 pixels, and an oversize image is first capped at 1000 - 50 - 12 = 938 wide.
    EXPECT_EQ(FitFrameSize({300, 200}, main, frame, client), (Size{300 + 6 + 4, 200 + 6 + 4}));
    // Too large: the image area ends 12 pixels short of the far edges.
    EXPECT_EQ(FitFrameSize({5000, 5000}, main, frame, client),
              (Size{1000 - 50 - 12 + 10, 800 - 40 - 12 + 10}));
}

TEST(ViewGeometry, DynamicZoomFitsTheWholeImage) {
    // The zoom is the smaller of the two ratios: 800/400 and 600/300 both give 2.
    EXPECT_DOUBLE_EQ(DynamicZoom(400, 300, 800, 600), 2.0);
    EXPECT_DOUBLE_EQ(DynamicZoom(400, 300, 800, 900), 2.0); // tall window: width decides
    EXPECT_DOUBLE_EQ(DynamicZoom(400, 300, 800, 150), 0.5); // flat window: height decides
    EXPECT_DOUBLE_EQ(DynamicZoom(400, 300, 0, 150), 0.0);
    EXPECT_DOUBLE_EQ(DynamicZoom(0, 300, 100, 150), 0.0);
}

// Fills every field so that each optional piece of the status line has data. Callers then change
// tool, thermal or georef to choose which pieces appear.
Readout Thermal(int tool) {
    Readout r;
    r.inside = true;
    r.pixel = {5, 12};
    r.index = 7;
    r.red = 1;
    r.green = 22;
    r.blue = 255;
    r.thermal = true;
    r.temperature = 36.456;
    r.unit = "°C";
    r.tool = tool;
    r.length = 1.5;
    r.area = 0.25;
    r.posX = -1.234;
    r.posY = 2.5;
    r.axisOrigin = {40, 30};
    r.segmentPixels = 50.4;
    r.capturedRois = "1,3";
    r.points = 4;
    return r;
}

TEST(StatusText, PiecesFollowTheImageAndTheTool) {
    Readout outside;
    EXPECT_EQ(StatusText(outside), " ");

    Readout plain = Thermal(0);
    plain.thermal = false;
    // Numbers take three columns, so 5 prints as "  5". Without thermal, the temperature piece and
    // every piece after it are dropped.
    EXPECT_EQ(StatusText(plain), "x:  5 y: 12  idx:  7 RGB: (  1,  22, 255)");

    const std::string head = "x:  5 y: 12  idx:  7 RGB: (  1,  22, 255) T:(36.46 °C)";
    EXPECT_EQ(StatusText(Thermal(0)), head + " ROI SEL[1,3]  Pt SEL[ 4] Tool[ 0]");
    // Tool 13 replaces the ROI, point and tool pieces with the axis origin and the segment length,
    // so 50.4 shows as 50.
    EXPECT_EQ(StatusText(Thermal(13)), head + " AXIS P0(40,30) LenSeg(50)");

    struct Case {
        int tool;
        std::string measure;
    };
    // With georef set, tools 1, 7, 8 and 14 add length and area, tool 5 adds length only, and
    // tools 6 and 12 add the position. Each value has two decimals, so -1.234 shows as -1.23.
    const Case georef[] = {
        {1, " L( 1.50 m) A( 0.25 mq)"},
        {7, " L( 1.50 m) A( 0.25 mq)"},
        {8, " L( 1.50 m) A( 0.25 mq)"},
        {14, " L( 1.50 m) A( 0.25 mq)"},
        {5, " L( 1.50 m)"},
        {6, " Pos(m)(-1.23,  2.50)"},
        {12, " Pos(m)(-1.23,  2.50)"},
    };
    for (const Case& c : georef) {
        Readout r = Thermal(c.tool);
        r.georef = true;
        char tail[64];
        std::snprintf(tail, sizeof tail, " ROI SEL[1,3]  Pt SEL[ 4] Tool[%2d]", c.tool);
        EXPECT_EQ(StatusText(r), head + c.measure + tail) << c.tool;
    }
}

TEST(StatusText, LongPiecesAreCutAndTheWholeStaysInItsBuffer) {
    Readout r = Thermal(0);
    r.capturedRois = std::string(300, '7');
    const std::string text = StatusText(r);
    // The ROI piece is cut to 99 characters; the next piece still follows.
    const std::size_t at = text.find(" ROI SEL[");
    ASSERT_NE(at, std::string::npos);
    // " ROI SEL[" is 9 characters, so 90 of the 300 digits fit within the 99.
    EXPECT_EQ(text.substr(at, 99), " ROI SEL[" + std::string(90, '7'));
    EXPECT_NE(text.find(" Pt SEL[ 4]"), std::string::npos);

    r.temperature = 1e300; // an absurd value makes a long piece, not an overrun
    r.georef = true;
    r.posX = r.posY = 1e300;
    EXPECT_LE(StatusText(r).size(), 399u);
}

TEST(TipText, DecimalsAndSwitches) {
    // Decimals 0 to 2 set the precision in a five-wide field, and 3 falls back to none. Either
    // flag false gives an empty tip.
    EXPECT_EQ(TipText(true, true, 21.456, 0, "°C"), "   21 °C");
    EXPECT_EQ(TipText(true, true, 21.456, 1, "°C"), " 21.5 °C");
    EXPECT_EQ(TipText(true, true, 21.456, 2, "°F"), "21.46 °F");
    EXPECT_EQ(TipText(true, true, 21.456, 3, "°C"), "   21 °C");
    EXPECT_EQ(TipText(false, true, 21.456, 2, "°C"), "");
    EXPECT_EQ(TipText(true, false, 21.456, 2, "°C"), "");
}

TEST(TipText, TheTipIsRefreshedOnChangeAndOnEveryFifthMove) {
    TipThrottle t;
    std::string seen;
    // The change at index 5 refreshes at once and restarts the count, so the next refresh comes on
    // the fifth quiet move after it.
    const bool changed[] = {false, false, false, false, false, true,  false,
                            false, false, false, false, false, false, false};
    for (bool c : changed)
        seen += t.ShouldUpdate(c) ? 'u' : '.';
    // The counter starts at 1, so the fifth quiet move in a row refreshes.
    EXPECT_EQ(seen, "...."
                    "u"
                    "u"
                    "...."
                    "u"
                    "...");
}

} // namespace

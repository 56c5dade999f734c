#include "view/GraphModel.h"

#include <gtest/gtest.h>

TEST(GraphModel, RangeCountAndBounds) {
    GraphModel g;
    EXPECT_EQ(g.GetCount(), 256);
    const double ranges[][4] = {{20, 20, 20, 21}, {30, 20, 20, 31}, {-5, 5, -5, 6}};
    for (const auto& r : ranges) {
        g.SetRange(r[0], r[1]);
        EXPECT_DOUBLE_EQ(g.RangeStart(), r[2]);
        EXPECT_DOUBLE_EQ(g.RangeEnd(), r[3]);
    }
    const int counts[][2] = {{1200, 1200}, {1201, -1}, {0, -1}, {-3, -1}, {1, 1}};
    g.SetCount(256);
    for (const auto& c : counts) {
        const int before = g.GetCount();
        EXPECT_EQ(g.SetCount(c[0]), c[1]) << c[0];
        EXPECT_EQ(g.GetCount(), c[1] < 0 ? before : c[1]);
    }
    g.SetCount(10);
    g.SetValue(1199, 5); // values reach every slot
    g.SetValue(1200, 5);
    g.SetValue(-1, 5);
    g.SetMarker(10, 1); // markers and colours only within the count
    g.SetColor(9, 0x0000FF);
    EXPECT_DOUBLE_EQ(g.At(1199).value, 5);
    EXPECT_EQ(g.At(10).marker, 0);
    EXPECT_EQ(g.At(9).colour, 0x0000FFu);
    g.Clear();
    EXPECT_DOUBLE_EQ(g.At(1199).value, 0);
    EXPECT_EQ(g.At(9).colour, 0xB4B4B4u);
}

TEST(GraphModel, TickStepsAndLabelFormats) {
    struct Case {
        double a, b;
        double step;
        const char* format;
        double firstLabel;
    } cases[] = {
        {0, 9, 0.5, "%4.1f", 0},       // span 10: step 0.5, labels every 2.5
        {20, 119, 5, "%4.0f", 25},     // span 100
        {0, 0.99, 0.05, "%4.2f", 0},   // span 1: labels every 0.25
        {-40, 159, 10, "%4.0f", -0.0}, // span 200, labels every 50 from -0 up
    };
    for (const Case& c : cases) {
        GraphModel g;
        g.SetRange(c.a, c.b);
        const GraphModel::Ticks t = g.ScaleTicks();
        EXPECT_NEAR(t.step, c.step, 1e-12) << c.a << ".." << c.b;
        EXPECT_EQ(t.format, c.format) << c.a << ".." << c.b;
        ASSERT_FALSE(t.labelled.empty());
        EXPECT_NEAR(t.labelled.front(), c.firstLabel, 1e-9);
        EXPECT_NEAR(t.labelled[1] - t.labelled[0], 5 * c.step, 1e-9);
        EXPECT_LT(t.all.back(), g.RangeEnd() + 0.001);
    }
    // Before any range there is nothing to tick, and nothing loops.
    GraphModel fresh;
    EXPECT_TRUE(fresh.ScaleTicks().all.empty());
    EXPECT_EQ(fresh.BarTickX(0, 300), -1);
    EXPECT_EQ(fresh.CurveY(5, 200), 14);
}

TEST(GraphModel, BarsScaleByTheLargestValue) {
    GraphModel g;
    g.SetCount(4);
    const double values[] = {100, 50, 0, 25};
    for (int i = 0; i < 4; ++i)
        g.SetValue(i, values[i]);
    // 435 x 244: plot 400 x 200, bars 100 pixels wide.
    const auto bars = g.BarLayout(435, 244);
    ASSERT_EQ(bars.size(), 4u);
    const int heights[] = {200, 100, 0, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[std::size_t(i)].x, 15 + 100 * i);
        EXPECT_EQ(bars[std::size_t(i)].width, 101);
        EXPECT_EQ(bars[std::size_t(i)].height, heights[i]) << i;
        EXPECT_EQ(bars[std::size_t(i)].top, 214 - heights[i]) << i;
    }
    // All zero: empty bars, nothing divides by zero.
    GraphModel zero;
    zero.SetCount(8);
    for (const auto& b : zero.BarLayout(435, 244))
        EXPECT_EQ(b.height, 0);
    // Too small a control draws nothing.
    EXPECT_TRUE(g.BarLayout(30, 30).empty());
}

TEST(GraphModel, CurveColumnsAndMarkers) {
    GraphModel g;
    g.SetMode(GraphModel::kCurve);
    g.SetCount(1200);
    for (int i : {0, 400, 401, 1199})
        g.SetMarker(i, 1);
    // 355 wide: 310 pixel columns, one point each.
    auto cols = g.CurveColumns(355);
    ASSERT_EQ(cols.size(), 310u);
    EXPECT_EQ(cols.front().x, 45);
    EXPECT_EQ(cols.back().x, 354);
    EXPECT_EQ(cols.back().point, 309 * 1200 / 310);
    const auto markers = g.MarkerColumns(355);
    // 400 and 401 share a column; 1199 lies past the last column's point
    // and still shows there.
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0], 45);
    EXPECT_EQ(markers[1], 149);
    EXPECT_EQ(markers[2], 354);

    // Room for every point: one column per point.
    g.SetCount(10);
    cols = g.CurveColumns(155); // plot width 100
    ASSERT_EQ(cols.size(), 10u);
    EXPECT_EQ(cols[3].x, 75);
    EXPECT_EQ(cols[3].point, 3);

    g.SetRange(0, 99); // 0 .. 100 over a plot of 100 pixels
    EXPECT_EQ(g.CurveY(0, 128), 114);
    EXPECT_EQ(g.CurveY(50, 128), 64);
    EXPECT_EQ(g.CurveY(1000, 128), 14);
    EXPECT_EQ(g.CurveY(-50, 128), 114);
}

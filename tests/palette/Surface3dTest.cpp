/*
 * Checks the 3-D surface helpers. surface3d::Build turns a temperature grid into vertex positions,
 * colours, normals and triangle indices, and ScaleFor sets the height scale. View3dState maps
 * mouse drags and wheel turns to rotations and translations, and the window3d functions place the
 * height slider, size captures and format the status line. The Grid helper holds a grid of
 * temperatures and fills a SurfaceInput pointing at it. Its colour callback encodes the pixel's
 * coordinates, so a vertex's colour shows which pixel was sampled.
 */
#include "palette/Surface3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Grid {
    // temps holds w x h floats in row-major order, all set to base.
    Grid(int w, int h, float base = 20.0f) : width(w), height(h), temps(std::size_t(w * h), base) {}
    SurfaceInput Input(int step, double tmin, double tmax) const {
        SurfaceInput in;
        in.width = width;
        in.height = height;
        in.step = step;
        in.temperatures = temps.data();
        in.minimum = tmin;
        in.maximum = tmax;
        // Blue is x, green is y and red is x + y, truncated to a byte.
        in.colour = [](int x, int y) {
            return RGBQUAD{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y), 0};
        };
        return in;
    }
    int width, height;
    std::vector<float> temps;
};

TEST(Surface3d, SizesFollowTheSamplingStep) {
    struct Case {
        int w, h, step;
        int columns, rows;
        std::size_t triangles;
    };
    // There are two triangles per cell between sampled columns and rows: 160 x 120 gives 2 x 159 x
    // 119 = 37842, and 5 x 4 gives 2 x 4 x 3 = 24.
    const Case cases[] = {
        {320, 240, 2, 160, 120, 37842},
        {640, 480, 2, 320, 240, 152482},
        {5, 4, 1, 5, 4, 24},
        {5, 4, 0, 5, 4, 24}, // a step out of range counts as 1
        {5, 4, 100, 5, 4, 24},
        {1, 40, 1, 0, 0, 0}, // one pixel wide: no cell
        {40, 3, 2, 0, 0, 0}, // one row after sampling
        {0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The grid is at least 1 x 1, so the temperature pointer is valid, and only then are width
        // and height set to the case's values, even 0.
        Grid g(std::max(c.w, 1), std::max(c.h, 1));
        SurfaceInput in = g.Input(c.step, 10, 30);
        in.width = c.w;
        in.height = c.h;
        SurfaceMesh mesh;
        // Build's result must match whether any columns came out, and a failed build still leaves
        // consistent counts.
        EXPECT_EQ(surface3d::Build(in, mesh), c.columns > 0) << c.w << "x" << c.h;
        EXPECT_EQ(mesh.columns, c.columns);
        EXPECT_EQ(mesh.rows, c.rows);
        EXPECT_EQ(mesh.VertexCount(), std::size_t(c.columns * c.rows));
        EXPECT_EQ(mesh.TriangleCount(), c.triangles) << c.w << "x" << c.h;
        EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
    }
}

TEST(Surface3d, VerticesStandAtTheirTemperatureAndAMaskedPixelAtTheBottom) {
    Grid g(8, 6);
    g.temps[std::size_t(2 + 2 * 8)] = 35.0f; // sampled (step 2): column 1, row 1
    // Pixel 4,4 is sampled as column 2, row 2; its vertex stands at -22, the bottom, not near
    // -1000.
    g.temps[std::size_t(4 + 4 * 8)] = -1000.0f;
    SurfaceMesh mesh;
    ASSERT_TRUE(surface3d::Build(g.Input(2, 10.0, 35.0), mesh));
    // d = 25, h = 12: z = t - 10 - 12; x and y from the image's centre.
    auto at = [&](int i, int j) {
        // Each vertex is three floats, in rows of mesh.columns; step 2 on 8 x 6 gives 4 columns
        // and 3 rows.
        const std::size_t v = std::size_t(i * mesh.columns + j) * 3;
        return std::vector<float>{mesh.positions[v], mesh.positions[v + 1], mesh.positions[v + 2]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<float>{-4.0f, -3.0f, 20.0f - 22.0f}));
    EXPECT_EQ(at(1, 1), (std::vector<float>{-2.0f, -1.0f, 35.0f - 22.0f}));
    EXPECT_EQ(at(2, 2), (std::vector<float>{0.0f, 1.0f, 0.0f - 22.0f}));
    // The colour is the sampled pixel's, red first, opaque.
    const std::size_t v = std::size_t(1 * mesh.columns + 2) * 4;
    EXPECT_EQ(mesh.colours[v], 6);
    EXPECT_EQ(mesh.colours[v + 1], 2);
    EXPECT_EQ(mesh.colours[v + 2], 4);
    EXPECT_EQ(mesh.colours[v + 3], 255);
    // The first cell's two triangles, as the surface is wound.
    const std::vector<std::uint32_t> first(mesh.triangles.begin(), mesh.triangles.begin() + 6);
    // Vertices 0 and 1 begin the first row, and 4 and 5, four columns on, begin the second.
    EXPECT_EQ(first, (std::vector<std::uint32_t>{1, 0, 5, 5, 0, 4}));
    // A flat surface faces straight up.
    Grid flat(6, 6);
    ASSERT_TRUE(surface3d::Build(flat.Input(1, 20, 20), mesh));
    for (std::size_t i = 0; i < mesh.normals.size(); i += 3)
        EXPECT_FLOAT_EQ(std::fabs(mesh.normals[i + 2]), 1.0f);
}

TEST(Surface3d, HeightScaleMakesTheRangeStandAtSixTenthsOfTheLargerSide) {
    // A range of 10 to 42 is 32 wide and centred on 0, giving -16 to 16; 0.6 x 320 = 192 over 32
    // gives a height scale of 6.
    const SurfaceScale s = surface3d::ScaleFor(320, 240, 10.0, 42.0);
    EXPECT_FLOAT_EQ(s.low, -16.0f);
    EXPECT_FLOAT_EQ(s.high, 16.0f);
    EXPECT_FLOAT_EQ(s.heightScale * 32.0f, 0.6f * 320.0f);
    // A flat image is built as if its range were 1.
    const SurfaceScale flat = surface3d::ScaleFor(320, 240, 25.0, 25.0);
    // A range of 1 centred on 0 gives a high of 0.5, and 192 / 1 = 3 x 64.
    EXPECT_FLOAT_EQ(flat.high, 0.5f);
    EXPECT_FLOAT_EQ(flat.heightScale, 3.0f * 64.0f);
}

TEST(View3dNavigation, ButtonsAndModeChooseWhatADragChanges) {
    struct Case {
        bool left, right;
        short mode;
        int dx, dy;
        View3dState want;
    };
    // with builds the expected state from a default View3dState, so fields a case leaves alone
    // keep their defaults, such as rotX -30 and transZ -400.
    auto with = [](auto change) {
        View3dState v;
        change(v);
        return v;
    };
    const Case cases[] = {
        // 10 pixels to the left with both buttons: rotation Y -2.
        {true, true, 0, 10, 0, with([](View3dState& v) { v.rotY = -2.0f; })},
        {true, true, 0, 0, 5, with([](View3dState& v) { v.rotX = -31.0f; })},
        {true, true, 1, 6, 6, with([](View3dState& v) {
             v.transX = -5.0f;
             v.transY = 5.0f;
         })},
        {true, false, 0, 6, -6, with([](View3dState& v) {
             v.transX = -5.0f;
             v.transY = -5.0f;
         })},
        {true, false, 1, 10, 10, with([](View3dState& v) {
             v.rotZ = -2.0f;
             v.rotX = -32.0f;
         })},
        {false, true, 0, 7, 12, with([](View3dState& v) { v.transZ = -390.0f; })},
        {false, true, 1, 7, 12, with([](View3dState& v) { v.transZ = -390.0f; })},
    };
    for (const Case& c : cases) {
        View3dState v;
        v.mouseMode = c.mode;
        // Each drag starts from a fresh default state; the pressed buttons and mouseMode select
        // what changes.
        EXPECT_TRUE(v.Drag(c.left, c.right, c.dx, c.dy));
        EXPECT_NEAR(v.rotX, c.want.rotX, 1e-4);
        EXPECT_NEAR(v.rotY, c.want.rotY, 1e-4);
        EXPECT_NEAR(v.rotZ, c.want.rotZ, 1e-4);
        EXPECT_NEAR(v.transX, c.want.transX, 1e-4);
        EXPECT_NEAR(v.transY, c.want.transY, 1e-4);
        EXPECT_NEAR(v.transZ, c.want.transZ, 1e-4) << c.left << c.right << c.mode;
    }
    View3dState v;
    // With no button pressed, Drag reports false.
    EXPECT_FALSE(v.Drag(false, false, 5, 5));
    // One notch away from the user: -24 degrees about Z.
    v.Wheel(120);
    EXPECT_NEAR(v.rotZ, -24.0f, 1e-4);
    // Two notches back from -24 end at +24, at 24 degrees a notch.
    v.Wheel(-240);
    EXPECT_NEAR(v.rotZ, 24.0f, 1e-4);
}

TEST(View3dWindow, SlidersStatusAndCaptureWidth) {
    // CaptureWidth rounds down: 401 to 400, and 3 to 0.
    EXPECT_EQ(window3d::CaptureWidth(401), 400);
    EXPECT_EQ(window3d::CaptureWidth(400), 400);
    EXPECT_EQ(window3d::CaptureWidth(3), 0);
    // At start: height scale 3 and factor 10.
    EXPECT_EQ(window3d::HeightSliderPosition(3.0f, 10.0f), 70);
    // After a build the slider stands at 80 (81 when the product falls short).
    for (float scale : {3.0f, 0.7f, 19.2f, 1.0f / 3.0f, 123.456f, 6.0f / 7.0f}) {
        // FactorFor picks the factor from the scale, so the slider lands at 80 or 81 for every
        // scale tried.
        const float factor = window3d::FactorFor(scale);
        const int at = window3d::HeightSliderPosition(scale, factor);
        EXPECT_TRUE(at == 80 || at == 81) << scale;
        // 0 makes the surface five times as high, 100 flat.
        EXPECT_NEAR(window3d::HeightScaleAt(0, factor), 5.0f * scale, 1e-4f * scale);
        EXPECT_EQ(window3d::HeightScaleAt(100, factor), 0.0f);
    }
    // A height scale of 100 at factor 10 gives position 0.
    EXPECT_EQ(window3d::HeightSliderPosition(100.0f, 10.0f), 0);
    View3dState v;
    // The default state shows position 0, 0, -400, rotation -30 about X, and height scale 3 with
    // two decimals.
    EXPECT_EQ(window3d::StatusText(v, "Scale"),
              "Pxyz(   0,   0,-400)  Rot( -30,   0,   0)  Scale T(  3.00)");
}

} // namespace

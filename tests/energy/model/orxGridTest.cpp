/*
 * Checks orxGrid, which takes an inside and an outside side of a wall pair and turns them into
 * results through Compute. Each side is a rectangle of per-pixel temperatures with its own air and
 * wall temperatures. Compute produces a status, coefficients such as Hc, KS and Um, and a grid of
 * cells with a mean U. Sides are either written straight into m_data by the Pair helper or read
 * from thermal images through SetOutside and SetInside, which must run before Compute. The tests
 * pin the worked example's numbers, each status code, how a rectangle is cut into cells, and which
 * cells stay out of the grid mean.
 */
#include "energy/model/orxGrid.h"

#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A pair whose sides are uniform w x h pixel blocks at the given wall
// temperatures, ready for Compute.
orxGrid Pair(double tai, double twi, double twe, double tae, double height, long w = 10,
             long h = 10) {
    orxGrid g;
    orxGridData& d = g.m_data;
    d.Tai = tai;
    d.Twi = twi;
    d.Twe = twe;
    d.Tae = tae;
    d.WallHeight = height;
    // Equal areas keep the area comparison from deciding the status; tests that want a mismatch
    // overwrite them after the call.
    d.AreaOut = d.AreaIn = 1.0;
    d.RectIn = RECT{0, 0, w, h};
    d.RectOut = RECT{0, 0, w, h};
    // Every pixel holds its side's wall temperature, so any cell of a uniform pair averages
    // exactly Twi inside and Twe outside.
    d.PixIn.assign(static_cast<std::size_t>(w * h), twi);
    d.PixOut.assign(static_cast<std::size_t>(w * h), twe);
    // The counts match the vectors here; making an array shorter than its rectangle is what the
    // index-overload test does.
    d.NPixIn = d.NPixOut = static_cast<int>(w * h);
    // 3 is the value SetOutside followed by SetInside leaves behind (1 after the outside alone).
    d.Sides = 3;
    return g;
}

TEST(orxGrid, WorkedExampleGivesTheKnownCoefficients) {
    // Room air 20, inside wall 17, outside wall 5, outside air 2, wall 2.7 m high.
    orxGrid g = Pair(20, 17, 5, 2, 2.7);
    g.Compute();
    const orxGridData& d = g.m_data;
    EXPECT_EQ(d.Status, orxGrid::kValid);
    EXPECT_FALSE(d.ErrorFlag);
    EXPECT_NEAR(d.Hc, 1.8825, 5e-5);
    EXPECT_NEAR(d.Hc * 3, 5.6475, 5e-5);
    EXPECT_NEAR(d.KS, 0.4706, 5e-5);
    // Um is compared for exact equality with KS, not just nearness.
    EXPECT_EQ(d.Um, d.KS);
    EXPECT_NEAR(d.Dispersion, 5.6475, 5e-5);
    EXPECT_EQ(d.He, 23);
    EXPECT_EQ(d.Hi, 8);
    EXPECT_EQ(d.CellPercent, 15);
    // Uniform sides: every cell has the pair's own transmittance.
    EXPECT_NEAR(d.Ugrid, d.Um, 1e-12);
}

// Each row sets one condition; ErrorFlag must follow every status other than kValid, and results
// says whether KS still comes out positive, which some warning statuses allow.
TEST(orxGrid, StatusCodes) {
    struct Case {
        const char* name;
        double tai, twi, twe, tae, height, areaOut, areaIn;
        std::int16_t status;
        bool results; // KS computed
    };
    // An inside wall at room air makes Tai − Twi zero and equally warm walls make Twi − Twe zero,
    // and both leave KS at zero; two zero areas and a summer pair with all four temperatures in
    // reverse order still count as valid.
    const std::vector<Case> cases = {
        {"valid", 20, 17, 5, 2, 2.7, 1, 1, orxGrid::kValid, true},
        {"areas 23 % apart", 20, 17, 5, 2, 2.7, 1.0, 1.6, orxGrid::kAreaDifference, false},
        {"areas both zero", 20, 17, 5, 2, 2.7, 0, 0, orxGrid::kValid, true},
        {"wall under 1 m", 20, 17, 5, 2, 0.9, 1, 1, orxGrid::kLowWall, false},
        {"air 3 degrees apart", 20, 19, 18, 17, 2.7, 1, 1, orxGrid::kSmallAirDifference, true},
        {"inside wall above room air", 20, 21, 5, 2, 2.7, 1, 1, orxGrid::kUnstableFlux, true},
        {"close air and out of order", 20, 21, 18, 17, 2.7, 1, 1, orxGrid::kUnstableFlux, true},
        {"summer: order reversed", 2, 5, 17, 20, 2.7, 1, 1, orxGrid::kValid, true},
        {"inside wall at room air", 20, 20, 5, 2, 2.7, 1, 1, orxGrid::kNoFlux, false},
        {"walls equally warm", 20, 17, 17, 2, 2.7, 1, 1, orxGrid::kNoFiniteK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orxGrid g = Pair(c.tai, c.twi, c.twe, c.tae, c.height);
        g.m_data.AreaOut = c.areaOut;
        g.m_data.AreaIn = c.areaIn;
        g.Compute();
        const orxGridData& d = g.m_data;
        EXPECT_EQ(d.Status, c.status);
        EXPECT_EQ(d.ErrorFlag, c.status != orxGrid::kValid);
        EXPECT_EQ(d.KS > 0, c.results);
        // Even a failed pair must leave finite numbers, never a NaN or infinity from a zero
        // difference.
        EXPECT_TRUE(std::isfinite(d.KS) && std::isfinite(d.Um) && std::isfinite(d.Ugrid));
        if (c.status == orxGrid::kAreaDifference) {
            // Areas 1.0 against 1.6: the expected 23.08 is the 0.6 difference over the 2.6 sum,
            // and the pair stops before Hc or any cell is made.
            EXPECT_NEAR(d.AreaDiff, 23.08, 0.01);
            EXPECT_EQ(d.Hc, 0);
            EXPECT_TRUE(d.Cells.empty());
        }
        if (c.status == orxGrid::kLowWall) {
            EXPECT_EQ(d.Hc, 0);
        }
    }
}

TEST(orxGrid, GridOfFifteenCentimetreCells) {
    struct Case {
        const char* name;
        long w, h, outW, outH;
        double scale;
        int cellsX, cellsY;
    };
    // At ScaleIn 200 pixels per metre a 15 cm cell is 30 pixels, so 100 x 60 gives 3 x 2 cells,
    // which then share the width: 100 / 3 = 33 columns each, and column 99 falls in none. A zero
    // scale gives one cell over the whole side, and a 20-pixel side, smaller than a cell, still
    // gets one.
    const std::vector<Case> cases = {
        {"30-pixel cells, last column in none", 100, 60, 100, 60, 200, 3, 2},
        {"no metre scale: one cell", 100, 60, 100, 60, 0, 1, 1},
        {"area smaller than a cell", 20, 20, 20, 20, 200, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orxGrid g = Pair(20, 17, 5, 2, 2.7, c.w, c.h);
        orxGridData& d = g.m_data;
        d.ScaleIn = c.scale;
        // Inside pixel value = its column, so each cell's mean shows which
        // columns it took.
        for (long r = 0; r < c.h; ++r)
            for (long k = 0; k < c.w; ++k)
                d.PixIn[static_cast<std::size_t>(r * c.w + k)] = static_cast<double>(k);
        g.Compute();
        EXPECT_EQ(d.CellsX, c.cellsX);
        EXPECT_EQ(d.CellsY, c.cellsY);
        ASSERT_EQ(d.Cells.size(), static_cast<std::size_t>(c.cellsX * c.cellsY));
        // cw is the width each cell really takes; with pixel value equal to its column, cell j's
        // mean is j·cw + (cw − 1)/2, so cell 1 of the first case covers columns 33..65 and
        // averages 49.
        const long cw = c.w / c.cellsX;
        for (int j = 0; j < c.cellsX; ++j)
            EXPECT_DOUBLE_EQ(d.Cells[static_cast<std::size_t>(j)].TIn, j * cw + (cw - 1) / 2.0);
    }
}

// Each cell's mean is its pixels added one by one in row order, to the last
// bit, on values whose sum depends on the order of the adds; sides of other
// sizes, and rows of more cells than are summed together.
TEST(orxGrid, CellMeansAreThePixelSumsInRowOrder) {
    // 180 / 30 = 6 and 90 / 30 = 3 cells inside; the 150 x 60 outside is cut into the same 6 x 3,
    // giving cells of 150 / 6 = 25 by 60 / 3 = 20 pixels.
    const long w = 180, h = 90, outW = 150, outH = 60; // 6 x 3 cells of 30 and 25 x 20
    orxGrid g = Pair(20, 17, 5, 2, 2.7, w, h);
    orxGridData& d = g.m_data;
    d.ScaleIn = 200;
    d.RectOut = RECT{0, 0, outW, outH};
    d.PixOut.resize(static_cast<std::size_t>(outW * outH));
    unsigned seed = 7;
    // A fixed-seed linear congruential generator: each value is about ±1e8 plus a fraction in
    // thousandths, so adding them in another order changes the rounded sum and the exact checks
    // below would see it.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) % 1000) * 1e-3 + ((seed >> 20) % 2 ? 1e8 : -1e8);
    };
    for (double& p : d.PixIn)
        p = next();
    for (double& p : d.PixOut)
        p = next();
    g.Compute();
    ASSERT_EQ(d.CellsX, 6);
    ASSERT_EQ(d.CellsY, 3);
    // Reference mean: one running double over the cell's rows top to bottom, each row left to
    // right, then divided by the pixel count.
    auto mean = [](const std::vector<double>& pix, long width, long x0, long y0, long cw, long ch) {
        double sum = 0;
        for (long r = y0; r < y0 + ch; ++r)
            for (long k = x0; k < x0 + cw; ++k)
                sum += pix[static_cast<std::size_t>(r * width + k)];
        return sum / static_cast<double>(cw * ch);
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 6; ++j) {
            SCOPED_TRACE(testing::Message() << "cell " << j << ", " << i);
            const orxGridCell& c = d.Cells[static_cast<std::size_t>(i * 6 + j)];
            EXPECT_EQ(c.TIn, mean(d.PixIn, w, j * 30, i * 30, 30, 30));
            EXPECT_EQ(c.TOut, mean(d.PixOut, outW, j * 25, i * 20, 25, 20));
        }
}

// The inside gives 3 cell columns but RectOut is 2 pixels wide, so every outside cell is 2 / 3 = 0
// pixels wide; no cell is valid and Ugrid stays 0, yet Compute still reports kValid from the side
// means.
TEST(orxGrid, CellsWithoutPixelsOrFiniteUStayOutOfTheGridMean) {
    // Outside rectangle narrower than the cell count: its cells are 0 wide.
    orxGrid g = Pair(20, 17, 5, 2, 2.7, 100, 60);
    orxGridData& d = g.m_data;
    d.ScaleIn = 200;
    d.RectOut = RECT{0, 0, 2, 60};
    d.PixOut.assign(2 * 60, 5.0);
    d.NPixOut = 2 * 60;
    g.Compute();
    EXPECT_EQ(d.Status, orxGrid::kValid);
    ASSERT_EQ(d.Cells.size(), 6u);
    for (const orxGridCell& c : d.Cells)
        EXPECT_FALSE(c.Valid);
    EXPECT_EQ(d.Ugrid, 0);
    EXPECT_NEAR(d.Um, 0.4706, 5e-5) << "the pair itself is still computed";

    // One cell whose inside equals its outside has no U; the rest count.
    orxGrid h = Pair(20, 17, 5, 2, 2.7, 60, 30);
    h.m_data.ScaleIn = 200;
    for (long r = 0; r < 30; ++r)
        for (long k = 0; k < 30; ++k)
            h.m_data.PixOut[static_cast<std::size_t>(r * 60 + k)] = 17.0;
    h.Compute();
    ASSERT_EQ(h.m_data.Cells.size(), 2u);
    EXPECT_FALSE(h.m_data.Cells[0].Valid);
    EXPECT_TRUE(h.m_data.Cells[1].Valid);
    // Only the right cell counts, and it is uniform, so the grid mean equals the pair's own Um.
    EXPECT_NEAR(h.m_data.Ugrid, h.m_data.Um, 1e-12);
}

// A thermal image whose pixel (x, y from the top) holds 100 x + y, with
// records for an audit side.
CxImage Thermogram(double air, int wallId, double wallHeight) {
    CxImage img;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(img.Create(12, 8, 8, kFormatIr));
    QUVA_DATA q;
    q.SetEmissivity(0.95);
    q.SetAmbientTemp(20);
    q.SetAirTemp(air);
    q.SetWallId(wallId);
    q.SetWallHeight(wallHeight);
    q.SetMeterScale(1);
    // 40 pixels per metre comes back as the side's ScaleOut.
    q.SetPixelsPerMetre(40);
    img.SetQUVAData(q);
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 12; ++x)
            img.SetThermalValue(x, img.GetYFlip(y), 100.0 * x + y);
    return img;
}

ROI_ELEM Area(RECT r, double mean) {
    ROI_ELEM roi;
    roi.m_kind = ROI_TAREA;
    roi.m_rect = r;
    roi.m_mean = mean;
    roi.m_area = 0.5;
    roi.m_text.SetText("north");
    return roi;
}

TEST(orxGrid, SidesAreReadFromTheImagesOutsideMirrored) {
    const CxImage out = Thermogram(2, 0, 0);
    const CxImage in = Thermogram(20, 4, 2.7);
    orxGrid g;
    // Rectangle given right-to-left and bottom-up: the side still reads it.
    ASSERT_TRUE(g.SetOutside(out, Area(RECT{5, 4, 2, 2}, 10000)));
    const orxGridData& d = g.m_data;
    EXPECT_EQ(d.Sides, 1);
    EXPECT_EQ(d.TAName, "north");
    EXPECT_EQ(d.Tae, 2);
    EXPECT_EQ(d.ScaleOut, 40);
    // The rectangle is normalised to x 2..4 and y 2..3, right and bottom edges excluded: 3 x 2 = 6
    // pixels.
    ASSERT_EQ(d.PixOut.size(), 6u);
    EXPECT_EQ(d.NPixOut, 6);
    // First row is y 2, read from x 4 down to x 2.
    EXPECT_EQ(d.PixOut, (std::vector<double>{402, 302, 202, 403, 303, 203}));
    // The pixel mean is (402 + 302 + 202 + 403 + 303 + 203) / 6 = 302.5, below the area's 10000,
    // so Twe stays 10000.
    EXPECT_EQ(d.Twe, 10000) << "a lower pixel mean keeps the area's own mean";

    ASSERT_TRUE(g.SetInside(in, Area(RECT{2, 2, 5, 4}, 100)));
    // Sides goes from 1 to 3 once both sides are read.
    EXPECT_EQ(d.Sides, 3);
    EXPECT_EQ(d.PixIn, (std::vector<double>{202, 302, 402, 203, 303, 403}));
    EXPECT_DOUBLE_EQ(d.Twi, 302.5) << "a pixel mean further than 0.2 replaces the area's";
    EXPECT_EQ(d.WallId, 4);
    EXPECT_EQ(d.Tai, 20);
    EXPECT_EQ(d.WallHeight, 2.7);

    // Pixels without a temperature stay out of the side's mean only.
    CxImage holes = Thermogram(2, 0, 0);
    // Blanks x 2 on row y 2; the outside's mirrored row reads x 3 first, then x 2.
    holes.SetThermalValue(2, holes.GetYFlip(2), CxImage::kNoValue);
    orxGrid h;
    ASSERT_TRUE(h.SetOutside(holes, Area(RECT{2, 2, 4, 3}, 0)));
    EXPECT_EQ(h.m_data.PixOut, (std::vector<double>{302, CxImage::kNoValue}));
    // Only the 302 pixel enters the mean, and that mean replaces the area's 0.
    EXPECT_DOUBLE_EQ(h.m_data.Twe, 302);
}

TEST(orxGrid, AnEmptyTestAreaFailsItsSideAndThePair) {
    const CxImage img = Thermogram(2, 0, 0);
    orxGrid g = Pair(20, 17, 5, 2, 2.7);
    // RECT{3,3,3,6} has no width, so SetOutside fails with no pixels, yet it still marks the
    // outside as set.
    EXPECT_FALSE(g.SetOutside(img, Area(RECT{3, 3, 3, 6}, 5)));
    // Makes the areas agree so that only the empty pixel array can fail Compute.
    g.m_data.AreaIn = g.m_data.AreaOut;
    EXPECT_EQ(g.m_data.Sides, 1);
    EXPECT_TRUE(g.m_data.PixOut.empty());
    EXPECT_EQ(g.m_data.NPixOut, 0);
    g.Compute();
    EXPECT_EQ(g.m_data.Status, orxGrid::kIndexOverload);
    EXPECT_TRUE(g.m_data.ErrorFlag);
    EXPECT_EQ(g.m_data.KS, 0);

    orxGrid h = Pair(20, 17, 5, 2, 2.7);
    // This rectangle has no height, failing the inside the same way.
    EXPECT_FALSE(h.SetInside(img, Area(RECT{3, 3, 7, 3}, 17)));
    h.m_data.AreaOut = h.m_data.AreaIn;
    h.Compute();
    EXPECT_EQ(h.m_data.Status, orxGrid::kIndexOverload);
}

TEST(orxGrid, PixelArraysShorterThanTheRectangleAreAnIndexOverload) {
    orxGrid g = Pair(20, 17, 5, 2, 2.7);
    // PixIn keeps 50 of the 100 pixels the 10 x 10 rectangle needs; Compute must report that
    // instead of reading past the end.
    g.m_data.PixIn.resize(50);
    g.m_data.NPixIn = 50;
    g.Compute();
    EXPECT_EQ(g.m_data.Status, orxGrid::kIndexOverload);
    EXPECT_TRUE(g.m_data.ErrorFlag);
}
} // namespace

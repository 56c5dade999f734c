/*
 * Drives RangeSliderModel directly, without widgets, capturing its notify callback into a list of
 * codes. Each test then checks the range, extent or marked zone values together with the codes
 * reported. The SliderDrag fixture lays out a 0 to 100 extent with the range 40 to 60 on a 200 px
 * track, so one pixel is 0.5 units, and then clears the codes left by setup. Drag tests press
 * inside thumb rectangles, move, and read back DragMode and the codes: 0 for the first thumb, 2
 * for the whole range, 3 for a blend thumb, 6 on release.
 */
#include "palette/RangeSliderModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Slider {
    RangeSliderModel m;
    std::vector<int> codes;
    Slider() {
        // Every change the model reports lands in codes, in order.
        m.notify = [this](int c) { codes.push_back(c); };
    }
    std::pair<double, double> Range() const {
        double a = 0, b = 0;
        m.GetRange(a, b);
        return {a, b};
    }
};
} // namespace

TEST(RangeSliderModel, ExtentGivenBackwardsIsSwappedAndPullsTheRangeIn) {
    Slider s;
    s.m.SetRange(-50, 200);
    // Codes from the first SetRange are dropped, so only those of SetExtent are compared.
    s.codes.clear();
    s.m.SetExtent(100, -20);
    double a = 0, b = 0;
    s.m.GetExtent(a, b);
    EXPECT_EQ(a, -20);
    EXPECT_EQ(b, 100);
    // The old range -50 to 200 lies outside the new extent at both ends, so it is clamped to all
    // of -20 to 100.
    EXPECT_EQ(s.Range(), (std::pair<double, double>{-20, 100}));
    // Stored negated: the owner's maximum is the stored first value.
    EXPECT_EQ(s.codes, (std::vector<int>{0, 1}));
}

TEST(RangeSliderModel, ExtentNarrowerThanTheMinimumDistanceIsWidened) {
    Slider s;
    s.m.SetExtent(10, 10);
    double a = 0, b = 0;
    s.m.GetExtent(a, b);
    // Equal ends, 10 and 10, would give a zero-width extent; it grows to exactly MinDistance.
    EXPECT_NEAR(b - a, s.m.MinDistance(), 1e-12);
}

TEST(RangeSliderModel, MarkedZoneIsClampedToTheExtent) {
    Slider s;
    s.m.SetExtent(0, 40);
    // 50 and -10 both lie outside 0 to 40; they come back clamped and in order.
    s.m.SetMarkedZone(50, -10);
    double a = 0, b = 0;
    s.m.GetMarkedZone(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 40);
}

class SliderDrag : public ::testing::Test {
protected:
    void SetUp() override {
        s.m.SetExtent(0, 100);
        s.m.SetRange(40, 60);
        s.m.Layout(24, 24 * 3 / 4 * 2 + 200); // thumbs 18 px, track 200 px
        s.codes.clear();
    }
    Slider s;
};

TEST_F(SliderDrag, FirstThumbStopsTheMinimumDistanceShortOfTheSecond) {
    // The first thumb (top) holds the owner's maximum.
    const auto r = s.m.FirstThumb();
    ASSERT_TRUE(s.m.Press(5, (r.top + r.bottom) / 2));
    EXPECT_EQ(s.m.DragMode(), 0);
    // Pushing the first thumb, which holds the maximum, past the second lowers the maximum until
    // hi - lo is MinDistance.
    s.m.Move(5, 400); // far below the second thumb
    const auto [lo, hi] = s.Range();
    EXPECT_NEAR(hi - lo, s.m.MinDistance(), 1e-9);
    EXPECT_EQ(s.codes.back(), 0);
}

TEST_F(SliderDrag, WholeRangeKeepsItsWidthAndStopsAtTheEnd) {
    const auto f = s.m.FirstThumb(), g = s.m.SecondThumb();
    // Pressing between the thumbs grabs the whole range (mode 2).
    ASSERT_TRUE(s.m.Press(5, (f.bottom + g.top) / 2));
    EXPECT_EQ(s.m.DragMode(), 2);
    // Dragging far up moves both values until the maximum meets 100, keeping a width of 20;
    // dragging far down stops the minimum at 0.
    s.m.Move(5, -1000);
    auto [lo, hi] = s.Range();
    EXPECT_DOUBLE_EQ(hi, 100);
    EXPECT_NEAR(hi - lo, 20, 1e-9);
    s.m.Move(5, 5000);
    std::tie(lo, hi) = s.Range();
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_NEAR(hi - lo, 20, 1e-9);
    EXPECT_EQ(s.codes.back(), 2);
    s.m.Release();
    // Release reports 6 and ends the drag.
    EXPECT_EQ(s.codes.back(), 6);
    EXPECT_FALSE(s.m.Dragging());
}

TEST_F(SliderDrag, ReleaseWithoutADragStillReportsAndHiddenBlendLaneTakesNoPress) {
    s.m.SetBlendRange(45, 55);
    s.m.Layout(24, 236);
    // Below the second thumb: no thumb, no range.
    EXPECT_FALSE(s.m.Press(5, 235));
    s.m.Release();
    // The failed press reported nothing, and a release with no drag still reports 6.
    EXPECT_EQ(s.codes, (std::vector<int>{6}));

    s.m.ShowBlend(false);
    s.m.Layout(24, 236);
    const auto b = s.m.FirstBlendThumb();
    // With the blend lane hidden, a press on a blend thumb's spot must either miss or start a
    // non-blend drag.
    EXPECT_FALSE(s.m.Press(b.left + 1, (b.top + b.bottom) / 2) && s.m.DragMode() >= 3);
}

TEST_F(SliderDrag, BlendThumbsDragOnlyWhenShown) {
    s.m.ShowBlend(true);
    s.m.SetBlendRange(45, 55);
    s.m.Layout(34, 300);
    const auto b = s.m.FirstBlendThumb();
    ASSERT_TRUE(s.m.Press(b.left + 1, (b.top + b.bottom) / 2));
    EXPECT_EQ(s.m.DragMode(), 3);
    s.m.Move(b.left + 1, 0);
    EXPECT_EQ(s.codes.back(), 3);
}

TEST_F(SliderDrag, ArrowKeysMoveByOnePixel) {
    // One pixel is the extent of 100 over the 200 px track: 0.5 units.
    const double e = 100.0 / 200.0;
    s.m.Key(RangeSliderModel::KeyUp, false); // both thumbs up: larger values
    auto [lo, hi] = s.Range();
    EXPECT_NEAR(lo, 40 + e, 1e-9);
    EXPECT_NEAR(hi, 60 + e, 1e-9);
    EXPECT_EQ(s.codes.back(), 2);
    s.m.Key(RangeSliderModel::KeyRight, false); // narrower
    std::tie(lo, hi) = s.Range();
    // Right narrows the range by one pixel at each end: 20 - 2 x 0.5 = 19.
    EXPECT_NEAR(hi - lo, 20 - 2 * e, 1e-9);
}

TEST(RangeSliderModel, TrackShorterThanTheThumbsDividesByNothing) {
    Slider s;
    s.m.SetExtent(0, 100);
    s.m.SetRange(20, 80);
    s.m.Layout(24, 10); // thumbs of 18 px in a 10 px control
    // Two 18 px thumbs need 36 px. In 10 px the track length is 0, and Pixel still returns 0.
    EXPECT_EQ(s.m.TrackLength(), 0);
    EXPECT_EQ(s.m.Pixel(-50), 0);
    const auto r = s.m.FirstThumb();
    if (s.m.Press(5, (r.top + r.bottom) / 2))
        s.m.Move(5, 3);
    s.m.Key(RangeSliderModel::KeyDown, false);
    s.m.Release();
    // Press, move, key and release all leave 20 to 80 untouched.
    EXPECT_EQ(s.Range(), (std::pair<double, double>{20, 80}));
}

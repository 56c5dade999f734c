/*
 * Checks the ROI list against a synthetic thermal view whose value at column x, row y from the top
 * is x + 10 y, so every expected figure can be worked by hand. Each test builds a RoiList with
 * AddROI, either from a point list whose kind follows from its shape or from a box with an
 * explicit kind. It then reads the resulting ROI_ELEM back with GetROI after ReCalcROI,
 * CalcROI_LenArea or an edit call. ROI coordinates are given with rows from the top, while the
 * Selection mask and the georeferenced positions count rows from the bottom.
 */
#include "platform/thalix/roi/RoiList.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/GeoRef.h"
#include "platform/thalix/roi/Selection.h"
#include "platform/thalix/roi/SyntheticView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// One expected outcome per ROI: max, min and mean of the covered values, the population standard
// deviation, and the number of pixels counted.
struct StatCase {
    const char* name;
    std::vector<POINT> points; // a point list, or the box corners with boxKind
    int boxKind;               // 0: points; else the kind of AddROI(box)
    int expectKind;
    double max, min, mean, dev;
    int pixels;
};

// Worked example for the rectangle {0,0,1,1}: both corners are inclusive, so it covers 0, 1, 10
// and 11, with mean 5.5 and variance (2·5.5² + 2·4.5²)/4 = 25.25. The closed line covers the nine
// pixels of its 3 x 3 square, interior included: 11..33 with mean 22 and variance 606/9 = 202/3.
TEST(RoiStatistics, EveryKindOnAGradient) {
    // 5 x 5 view, value x + 10 y (y from the top).
    const ThermalView view = GridView(5, 5);
    // The kind of a point list follows from its shape: one point gives ROI_POINT, an open list
    // gives ROI_LINE, and a list whose last point repeats the first gives ROI_PLINE. Values off
    // the image give kRoiNoValue and zero pixels, and a box half off is clipped to the part
    // inside.
    const StatCase cases[] = {
        {"point", {{2, 1}}, 0, ROI_POINT, 12, 12, 12, 0, 1},
        {"line", {{0, 0}, {4, 0}}, 0, ROI_LINE, 4, 0, 2, std::sqrt(2.0), 5},
        // The joint pixel (2, 0) counts once: 0, 1, 2, 12, 22.
        {"polyline", {{0, 0}, {2, 0}, {2, 2}}, 0, ROI_LINE, 22, 0, 7.4, std::sqrt(71.84), 5},
        {"closed line",
         {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}},
         0,
         ROI_PLINE,
         33,
         11,
         22,
         std::sqrt(202.0 / 3.0),
         9},
        {"rectangle", {{0, 0}, {1, 1}}, ROI_RECT, ROI_RECT, 11, 0, 5.5, std::sqrt(25.25), 4},
        {"circle", {{0, 0}, {4, 4}}, ROI_CIRCLE, ROI_CIRCLE, 42, 2, 22, 0, 13},
        {"ellipse", {{0, 1}, {4, 3}}, ROI_ELLIPSE, ROI_ELLIPSE, 32, 12, 22, 0, 7},
        {"test area", {{3, 3}, {4, 4}}, ROI_TAREA, ROI_TAREA, 44, 33, 38.5, std::sqrt(25.25), 4},
        {"point off the image",
         {{9, 9}},
         0,
         ROI_POINT,
         kRoiNoValue,
         kRoiNoValue,
         kRoiNoValue,
         0,
         0},
        {"rectangle half off",
         {{3, 3}, {8, 8}},
         ROI_RECT,
         ROI_RECT,
         44,
         33,
         38.5,
         std::sqrt(25.25),
         4},
    };
    for (const StatCase& c : cases) {
        SCOPED_TRACE(c.name);
        RoiList list;
        long i = -1;
        // Point lists go through the count-and-array overload; boxes go through the RECT
        // overloads.
        if (c.boxKind == 0) {
            i = list.AddROI(static_cast<long>(c.points.size()), c.points.data());
        } else {
            const RECT box{c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y};
            const bool ellipse = c.boxKind == ROI_ELLIPSE || c.boxKind == ROI_CIRCLE;
            // A test area needs the overload that takes an explicit kind. Circles and ellipses
            // both pass true as the ellipse flag, and the box alone tells them apart.
            i = c.boxKind == ROI_TAREA ? list.AddROI(box, false, ROI_TAREA, -1.0)
                                       : list.AddROI(box, ellipse, -1.0);
        }
        ASSERT_EQ(i, 0);
        ROI_ELEM* r = list.GetROI(0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->m_kind, c.expectKind);
        // ReCalcROI(index, view) fills the statistics of one ROI; m_kind is already set by AddROI
        // before it runs.
        ASSERT_TRUE(list.ReCalcROI(0, view));
        EXPECT_EQ(r->m_numPixels, c.pixels);
        EXPECT_NEAR(r->m_max, c.max, 1e-6);
        EXPECT_NEAR(r->m_min, c.min, 1e-6);
        EXPECT_NEAR(r->m_mean, c.mean, 1e-6);
        // A zero in the table means the deviation is not checked; the circle and the ellipse are
        // symmetric, so their figures are left out.
        if (c.dev > 0) {
            EXPECT_NEAR(r->m_dev, c.dev, 1e-5);
        }
    }
}

// Unlike the statistics, the profile keeps the joint pixel (2, 0) at the end of the first segment
// and again at the start of the second. That gives six samples for the same five pixels.
TEST(RoiStatistics, ProfileHoldsEverySegmentInOrder) {
    const ThermalView view = GridView(5, 5);
    RoiList list;
    const POINT pts[] = {{0, 0}, {2, 0}, {2, 2}};
    list.AddROI(3, pts);
    ASSERT_TRUE(list.ReCalcROI(0, view));
    const ROI_PROFILE& p = list.GetROI(0)->m_profile;
    ASSERT_EQ(p.GetNumSeg(), 2);
    EXPECT_EQ(p.segments[0], (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(p.segments[1], (std::vector<float>{2, 12, 22}));
    EXPECT_EQ(p.GetNumSamples(), 6u);
}

// ReCalcROI(view) without an index recalculates every ROI. A ROI with its own emissivity has its
// values converted from the view's emissivity and reflected temperature.
TEST(RoiStatistics, RoiEmissivityRecalculatesThroughRuleOrCallback) {
    ThermalView view = MakeView(1, 1, {30.0f});
    view.emissivity = 0.95;
    view.reflected = 20.0;
    RoiList list;
    const POINT p{0, 0};
    list.AddROI(1, &p);
    ASSERT_TRUE(list.SetROIEmiss(0, 0.5));
    list.ReCalcROI(view);
    const double expect = RecalcForEmissivity(30.0, 0.95, 0.5, 20.0);
    EXPECT_GT(expect, 30.0); // a lower emissivity means a hotter surface for the same radiance
    EXPECT_NEAR(list.GetROI(0)->m_max, expect, 1e-6);

    // Once a recalc callback is set, it replaces the built-in rule. It receives the measured value
    // and the ROI's emissivity: 30 + 0.5 = 30.5.
    view.recalc = [](double t, double e) { return t + e; };
    list.ReCalcROI(view);
    EXPECT_NEAR(list.GetROI(0)->m_max, 30.5, 1e-6);

    // Bad emissivities leave the old one.
    EXPECT_FALSE(list.SetROIEmiss(0, 0.0));
    EXPECT_FALSE(list.SetROIEmiss(0, 1.5));
    EXPECT_FALSE(list.SetROIEmiss(0, std::nan("")));
    EXPECT_EQ(list.GetROI(0)->m_emiss, 0.5);
}

// GetNumROI and GetROI take an optional kind and an active-only flag, and an index then counts
// only among the ROIs that match.
TEST(RoiList, IndicesCountWithinTheKind) {
    RoiList list;
    const POINT pt{1, 1};
    const POINT line[] = {{0, 0}, {3, 3}};
    list.AddROI(1, &pt);                      // 0 point
    list.AddROI(2, line);                     // 1 line
    list.AddROI(RECT{0, 0, 2, 2}, false, -1); // 2 rect
    list.AddROI(2, line);                     // 3 line
    // This makes the second line inactive, so the active-only counts see just one line.
    list.SetROIActive(3, 0);
    EXPECT_EQ(list.GetNumROI(), 4);
    EXPECT_EQ(list.GetNumROI(ROI_LINE), 2);
    EXPECT_EQ(list.GetNumROI(ROI_LINE, true), 1);
    // Index 1 within ROI_LINE is the second line, which is overall index 3.
    EXPECT_EQ(list.GetROI(1, ROI_LINE), list.GetROI(3));
    EXPECT_EQ(list.GetROI(1, ROI_LINE, true), nullptr);
    EXPECT_EQ(list.GetROI(4), nullptr);
    EXPECT_EQ(list.GetROI(-1), nullptr);

    // GetROINext(nullptr) starts the walk, and each call returns the element after the one given.
    int n = 0;
    for (ROI_ELEM* r = list.GetROINext(nullptr); r; r = list.GetROINext(r))
        ++n;
    EXPECT_EQ(n, 4);
    // An element that does not belong to the list ends the walk at once.
    ROI_ELEM stranger;
    EXPECT_EQ(list.GetROINext(&stranger), nullptr);
}

// Each note is the ROI's position plus one, so the surviving names show which ROIs were kept after
// deletion.
TEST(RoiList, DeletingRenumbersTheRest) {
    RoiList list;
    for (long i = 0; i < 5; ++i) {
        const POINT p{i, i};
        list.AddROI(1, &p);
        list.SetROINote(i, std::to_string(i + 1).c_str());
    }
    list.SetRoiCaptured(1, 1);
    list.SetRoiCaptured(3, 1);
    // Deleting from the highest index down keeps the lower indices still to be visited valid,
    // since DelROI shifts the later ROIs down.
    for (long i = list.GetNumROI() - 1; i >= 0; --i)
        if (list.GetROICaptured(i))
            list.DelROI(i);
    ASSERT_EQ(list.GetNumROI(), 3);
    EXPECT_EQ(list.GetROI(0)->GetName(), "1");
    EXPECT_EQ(list.GetROI(1)->GetName(), "3");
    EXPECT_EQ(list.GetROI(2)->GetName(), "5");
    // Only indices 0..2 remain, so index 3 is refused.
    EXPECT_FALSE(list.DelROI(3));
    list.FreeROI();
    EXPECT_EQ(list.GetNumROI(), 0);
}

// Each rejected call returns -1 and leaves the list empty.
TEST(RoiList, BadInputAddsNothing) {
    RoiList list;
    const POINT p{0, 0};
    EXPECT_EQ(list.AddROI(0, &p), -1);
    EXPECT_EQ(list.AddROI(1, nullptr), -1);
    // One point over ROI_ELEM::kMaxPoints is too many.
    std::vector<POINT> many(ROI_ELEM::kMaxPoints + 1);
    EXPECT_EQ(list.AddROI(static_cast<long>(many.size()), many.data()), -1);
    // Setting the ellipse flag together with ROI_RECT is refused, as is the unknown kind 9.
    EXPECT_EQ(list.AddROI(RECT{0, 0, 2, 2}, true, ROI_RECT, -1.0), -1);
    EXPECT_EQ(list.AddROI(RECT{0, 0, 2, 2}, false, 9, -1.0), -1);
    EXPECT_EQ(list.GetNumROI(), 0);
}

// The note field holds at most 255 bytes of text.
TEST(RoiList, NoteIsBoundedByItsField) {
    RoiList list;
    const POINT p{0, 0};
    list.AddROI(1, &p);
    const std::string longNote(300, 'a');
    ASSERT_TRUE(list.SetROINote(0, longNote.c_str()));
    EXPECT_EQ(list.GetROI(0)->GetName(), std::string(255, 'a'));
    // A two-byte character across the limit is left out whole.
    const std::string accented = std::string(254, 'b') + "\xC3\xA8";
    // 254 'b's plus the two UTF-8 bytes of "è" make 256 bytes. The character cannot fit whole, so
    // it is dropped and 254 bytes remain.
    list.SetROINote(0, accented.c_str());
    EXPECT_EQ(list.GetROI(0)->GetName(), std::string(254, 'b'));
    EXPECT_FALSE(list.SetROINote(7, "x"));
}

// At 10 pixels per metre, the rectangle {0,0,20,10} is 2 m by 1 m: area 2, perimeter 6. Here the
// corners are differences, not inclusive pixel counts. The 20-pixel circle has radius 1 m, so area
// π and length 2π.
TEST(RoiMeasure, LengthAndAreaInMetres) {
    QUVA_DATA q;
    q.SetMeterScale(1);
    q.SetPixelsPerMetre(10.0);
    RoiList list;
    // The meter-scale flag and a positive pixels-per-metre value are both needed before any
    // conversion is made.
    list.AddROI(RECT{0, 0, 20, 10}, false, -1.0);
    list.AddROI(RECT{0, 0, 20, 20}, true, -1.0);
    const POINT line[] = {{0, 0}, {30, 40}};
    list.AddROI(2, line);
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}, {0, 0}};
    list.AddROI(4, tri);
    for (long i = 0; i < 4; ++i)
        ASSERT_TRUE(list.CalcROI_LenArea(i, &q));
    EXPECT_DOUBLE_EQ(list.GetROI(0)->m_area, 2.0);
    EXPECT_DOUBLE_EQ(list.GetROI(0)->m_length, 6.0);
    // The circle's length is its circumference.
    EXPECT_NEAR(list.GetROI(1)->m_area, std::numbers::pi, 1e-12);
    EXPECT_NEAR(list.GetROI(1)->m_length, 2 * std::numbers::pi, 1e-12);
    EXPECT_DOUBLE_EQ(list.GetROI(2)->m_length, 5.0);
    // The 30-40 line is 50 pixels long, so 5 m. A line has no area, which is reported as a
    // negative value.
    EXPECT_LT(list.GetROI(2)->m_area, 0.0);
    EXPECT_DOUBLE_EQ(list.GetROI(3)->m_area, 0.5);

    // Without a usable scale nothing is divided: the values read as unknown.
    for (double ppm : {0.0, -3.0}) {
        q.SetPixelsPerMetre(ppm);
        list.CalcROI_LenArea(0, &q);
        EXPECT_LT(list.GetROI(0)->m_area, 0.0);
        EXPECT_LT(list.GetROI(0)->m_length, 0.0);
    }
    list.CalcROI_LenArea(0, nullptr);
    EXPECT_LT(list.GetROI(0)->m_area, 0.0);
}

// Pix2Pos converts a pixel, given with its row from the top of an image of the given height, into
// metres from the axis origin.
TEST(GeoRef, PixelToMetresFromTheAxisOrigin) {
    QUVA_DATA q;
    double x = 0, y = 0;
    EXPECT_FALSE(IsGeorefOn(&q));
    // Without georeferencing it returns false but still yields the column unchanged and the row
    // from the bottom: 100 - 1 - 10 = 89.
    EXPECT_FALSE(Pix2Pos(&q, 100, 7, 10, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 89); // the row counted from the bottom
    q.SetMeterScale(1);
    EXPECT_FALSE(IsGeorefOn(&q)); // flag without a scale
    EXPECT_EQ(GetScaleZoom(&q), 0.0);
    // At 100 pixels per metre with origin (10, 5), pixel (110, 94) is row 99 - 94 = 5 from the
    // bottom. That gives x = (110 - 10)/100 = 1 and y = (5 - 5)/100 = 0.
    q.SetPixelsPerMetre(100.0);
    q.SetAxisOrigin({10, 5});
    ASSERT_TRUE(IsGeorefOn(&q));
    EXPECT_EQ(GetScaleZoom(&q), 100.0);
    ASSERT_TRUE(Pix2Pos(&q, 100, 110, 94, x, y));
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    // Row 44 from the top is row 55 from the bottom, so y = (55 - 5)/100 = 0.5.
    ASSERT_TRUE(Pix2Pos(&q, 100, 10, 44, x, y));
    EXPECT_DOUBLE_EQ(y, 0.5);
    q.SetRefLengthMetres(2.0);
    // SetZero_GeoRef clears the scale, the reference length and the axis origin, which turns
    // georeferencing off again.
    SetZero_GeoRef(&q);
    EXPECT_FALSE(IsGeorefOn(&q));
    EXPECT_EQ(q.GetPixelsPerMetre(), 0.0);
    EXPECT_EQ(q.GetRefLengthMetres(), 0.0);
    EXPECT_EQ(q.GetAxisOrigin(), (RecordPoint{0, 0}));
    EXPECT_FALSE(IsGeorefOn(nullptr));
}

// ROICaptured2Select replaces the selection with the union of the captured ROIs' pixels and
// returns its pixel count.
TEST(RoiCapture, CapturedRoisBecomeTheSelection) {
    RoiList list;
    const POINT p{1, 1};
    list.AddROI(1, &p);                       // 1 pixel
    list.AddROI(RECT{0, 0, 2, 1}, false, -1); // 6 pixels
    list.SetROINote(1, "wall");
    Selection sel(5, 5);
    // With nothing captured, the count is zero and the selection is left invalid.
    EXPECT_EQ(list.ROICaptured2Select(false, sel), 0);
    EXPECT_FALSE(sel.SelectionIsValid());

    list.SetRoiCaptured(1, 1);
    EXPECT_EQ(list.GetNumROICaptured(), 1);
    // The rectangle {0,0,2,1} covers 3 x 2 = 6 pixels.
    EXPECT_EQ(list.ROICaptured2Select(false, sel), 6);
    // Rows of the selection count from the bottom: the rectangle's top rows.
    EXPECT_TRUE(sel.IsInside(0, 4));
    EXPECT_TRUE(sel.IsInside(2, 3));
    EXPECT_FALSE(sel.IsInside(0, 2));
    // The text lists each captured ROI as its one-based index, its kind name and its note, one per
    // line.
    EXPECT_EQ(list.GetStrROICaptured(), "2 RECT wall\n");

    list.SetRoiCaptured(0, 1);
    // The union adds no pixel here.
    EXPECT_EQ(list.ROICaptured2Select(false, sel), 6); // the point lies in the rectangle
    list.SetROICaptOff();
    EXPECT_EQ(list.GetNumROICaptured(), 0);
    EXPECT_EQ(list.GetStrROICaptured(), "");
}

// MoveROI_relXY shifts the bounding box, the corner points and the label anchor together.
// {1,1,3,2} moved by (2, 3) becomes {3,4,5,5}, and its third corner point becomes (5, 5).
TEST(RoiEdit, MoveMirrorAndFind) {
    RoiList list;
    list.AddROI(RECT{1, 1, 3, 2}, false, -1.0);
    const POINT p{8, 8};
    list.AddROI(1, &p);
    ASSERT_TRUE(list.MoveROI_relXY(0, 2, 3));
    const ROI_ELEM* r = list.GetROI(0);
    EXPECT_EQ(r->m_rect.left, 3);
    EXPECT_EQ(r->m_rect.bottom, 5);
    EXPECT_EQ(r->m_points[2].x, 5);
    EXPECT_EQ(r->m_text.x, 3);
    EXPECT_EQ(r->m_text.y, 4);

    // Mirroring over a width of 10 maps x to 9 - x and swaps the sides: left 3 and right 5 become
    // left 4 and right 6, and the point at 8 goes to 1.
    list.MirrorROI(10, 10);
    EXPECT_EQ(r->m_rect.left, 4);
    EXPECT_EQ(r->m_rect.right, 6);
    EXPECT_EQ(list.GetROI(1)->m_points[0].x, 1);

    // A position inside a ROI selects it; otherwise the nearest ROI is returned, and an empty list
    // gives -1.
    EXPECT_EQ(list.FindROINear(5, 5), 0); // inside the rectangle
    EXPECT_EQ(list.FindROINear(0, 9), 1);
    RoiList none;
    EXPECT_EQ(none.FindROINear(0, 0), -1);

    // MoveROIPtXY places a point ROI at an absolute position and refuses every other kind.
    ASSERT_TRUE(list.MoveROIPtXY(1, 2, 2));
    EXPECT_EQ(list.GetROI(1)->m_points[0].x, 2);
    EXPECT_FALSE(list.MoveROIPtXY(0, 2, 2)); // not a point
}

// UpdateROINoteTemp rewrites the number after the colon in the note with the value under the
// point.
TEST(RoiEdit, NoteTemperatureFollowsThePoint) {
    const ThermalView view = GridView(5, 5);
    RoiList list;
    const POINT p{1, 1};
    list.AddROI(1, &p);
    list.SetROINote(0, "Max:0");
    // The point moves from (1, 1) to (3, 2), where the value is 3 + 10·2 = 23.
    list.MoveROI_relXY(0, 2, 1);
    ASSERT_TRUE(list.UpdateROINoteTemp(0, view, 1));
    EXPECT_EQ(list.GetROI(0)->GetName(), "Max:23.0");
    list.MoveROI_relXY(0, 10, 0);
    list.UpdateROINoteTemp(0, view, 1);
    // At (13, 2) the point is off the view, so the fixed text for an invalid value replaces the
    // number.
    EXPECT_EQ(list.GetROI(0)->GetName(), "Max:non valido");
}

// Selection is a pixel mask of the given width and height. The shapes add inclusive pixels, and
// IsInside takes the row counted from the bottom.
TEST(SelectionMask, ShapesAndTheirPixels) {
    Selection sel(5, 5);
    const POINT square[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    // The square with corners 1..3 fills 3 x 3 = 9 pixels, its border included.
    ASSERT_TRUE(sel.SelectionAddPolygon(square, 4));
    EXPECT_EQ(sel.GetCount(), 9);
    RECT box;
    ASSERT_TRUE(sel.GetBox(box));
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 3);
    // Two vertices cannot form a polygon.
    EXPECT_FALSE(sel.SelectionAddPolygon(square, 2));

    // Clearing empties the mask but keeps it valid; deleting it, as further down, makes it
    // invalid.
    sel.SelectionClear();
    EXPECT_TRUE(sel.SelectionIsValid());
    EXPECT_EQ(sel.GetCount(), 0);
    // Corners given in reverse still form the same 13-pixel disc as the circle ROI.
    ASSERT_TRUE(sel.SelectionAddEllipse(RECT{4, 4, 0, 0}));
    EXPECT_EQ(sel.GetCount(), 13);
    EXPECT_FALSE(sel.SelectionAddPixel(5, 0));
    ASSERT_TRUE(sel.SelectionAddPixel(0, 0));
    EXPECT_TRUE(sel.IsInside(0, 0));
    EXPECT_FALSE(sel.IsInside(-1, 0));
    sel.SelectionDelete();
    EXPECT_FALSE(sel.SelectionIsValid());
    EXPECT_FALSE(sel.IsInside(2, 2));

    // A default-constructed Selection has no mask, so there is nothing to clear.
    Selection empty;
    EXPECT_FALSE(empty.SelectionClear());
}

} // namespace

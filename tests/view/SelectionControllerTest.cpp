/*
 * Tests SelectionController's mouse handling for each selection tool on a 100 x 80 picture held by
 * a CQuvaDoc. The fixture attaches the controller to the document and sends LButtonDown,
 * LButtonUp, MouseMove and RButtonDown events built at image coordinates. It then reads back the
 * controller's SelectionState (points, box, area, perimeter), the image's selection and ROIs, and
 * the returned Outcome. Some tests set the static ToolWindow, Mosaic and link-dialog hooks, and
 * TearDown resets them because they outlive each fixture. Events use rows counted from the top,
 * while the image's selection test and picked colour use rows from the bottom.
 */
#include "view/SelectionController.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Ctl = SelectionController;

constexpr long kW = 100, kH = 80;

std::unique_ptr<CxImage> Picture() {
    // Each pixel's blue is its x and its green its row, so a picked colour reveals which pixel was
    // taken.
    auto image = std::make_unique<CxImage>();
    image->Create(kW, kH, 24);
    for (long y = 0; y < kH; ++y)
        for (long x = 0; x < kW; ++x)
            image->SetPixelColor(x, y, RGBQUAD{std::uint8_t(x), std::uint8_t(y), 7, 0});
    return image;
}

// A metre scale of ppm pixels per metre with the origin at the bottom left.
void Georef(CxImage& image, double ppm) {
    // At 10 pixels per metre, 10 pixels measure 1 m; the tests' metre values follow from this.
    QUVA_DATA q;
    q.SetMeterScale(1);
    q.SetPixelsPerMetre(ppm);
    image.SetQUVAData(q);
}

std::vector<std::pair<long, long>> Points(const SelectionState& sel) {
    // Only the first m_nPoints entries count; later array slots may hold stale points.
    std::vector<std::pair<long, long>> out;
    for (int i = 0; i < sel.m_nPoints; ++i)
        out.emplace_back(sel.m_points[std::size_t(i)].x, sel.m_points[std::size_t(i)].y);
    return out;
}

using PointList = std::vector<std::pair<long, long>>;

class SelectionTools : public ::testing::Test {
protected:
    void SetUp() override {
        doc.SetImage(Picture());
        ctl.SetDocument(&doc);
    }
    void TearDown() override {
        // The hooks are static and may capture a finished test's locals, so each is cleared before
        // the next test.
        Ctl::ToolWindow() = {};
        Ctl::Mosaic() = {};
        Ctl::SetLinkDialog(nullptr);
    }

    static Ctl::Event At(long x, long y, bool ctrl = false) {
        // Only image coordinates and Ctrl are set; the client, scroll and size fields keep their
        // defaults.
        Ctl::Event e;
        e.image = {x, y};
        e.ctrl = ctrl;
        return e;
    }
    Ctl::Outcome Down(long x, long y, bool ctrl = false) { return ctl.LButtonDown(At(x, y, ctrl)); }
    Ctl::Outcome Up(long x, long y) { return ctl.LButtonUp(At(x, y)); }
    Ctl::Outcome Hover(long x, long y) { return ctl.MouseMove(At(x, y)); }
    Ctl::Outcome Drag(long x, long y) {
        // leftHeld turns the move into a drag; Hover sends the same move with no button held.
        Ctl::Event e = At(x, y);
        e.leftHeld = true;
        return ctl.MouseMove(e);
    }
    Ctl::Outcome RightDrag(long x, long y, bool ctrl) {
        Ctl::Event e = At(x, y, ctrl);
        e.rightHeld = true;
        return ctl.MouseMove(e);
    }
    Ctl::Outcome Right(long x, long y) { return ctl.RButtonDown(At(x, y)); }
    void Click(long x, long y) {
        Down(x, y);
        Up(x, y);
    }
    void Fill(int n) {
        // Seeds n in-image points so tests can start at a given point count.
        for (int i = 0; i < n; ++i)
            sel.m_points[std::size_t(i)] = {i % kW, i % kH};
        sel.m_nPoints = n;
    }
    bool Selected(long x, long yTop) const {
        // SelectionIsInside takes rows from the bottom, so a top row yTop becomes kH - 1 - yTop.
        return doc.m_image->SelectionIsValid() && doc.m_image->SelectionIsInside(x, kH - 1 - yTop);
    }

    CQuvaDoc doc;
    Ctl ctl;
    // A reference into the controller, so tests read and preset the state directly.
    SelectionState& sel = ctl.State();
};

TEST_F(SelectionTools, ClosedLineByClicksKeepsItsClosingPointWhileGrowingAndShrinking) {
    doc.SetSelTool(SEL_CLOSED_LINE);
    // The first click stores the start twice: the fixed first corner and the closing point.
    Click(10, 10);
    EXPECT_EQ(Points(sel), (PointList{{10, 10}, {10, 10}}));
    Hover(30, 10);
    Click(30, 10);
    // The last fixed corner, the rubber-band end following the mouse, then the closing copy of the
    // first point.
    EXPECT_EQ(Points(sel), (PointList{{10, 10}, {30, 10}, {30, 10}, {10, 10}}));
    Hover(30, 40);
    Click(30, 40);
    EXPECT_EQ(Points(sel), (PointList{{10, 10}, {30, 10}, {30, 40}, {30, 40}, {10, 10}}));
    EXPECT_TRUE(Selected(25, 15));
    EXPECT_FALSE(Selected(5, 50));

    // A click within a pixel of the last fixed corner adds nothing.
    Hover(31, 41);
    // (31, 41) is one pixel from (30, 40) on each axis, so it is treated as the same corner.
    Click(31, 41);
    EXPECT_EQ(sel.m_nPoints, 5);

    // Right clicks take corners off: more than 4 lose one, 4 become 2, 2 become 0.
    Right(50, 50);
    // The right click also reports no rubber band and suppresses the context menu.
    EXPECT_EQ(Points(sel), (PointList{{10, 10}, {30, 10}, {30, 40}, {10, 10}}));
    EXPECT_FALSE(ctl.RubberBand());
    EXPECT_TRUE(ctl.NoContextMenu());
    Right(50, 50);
    EXPECT_EQ(sel.m_nPoints, 2);
    Right(50, 50);
    EXPECT_EQ(sel.m_nPoints, 0);
}

TEST_F(SelectionTools, ClosedLineSecondClickOnTheFirstPointAddsNothing) {
    doc.SetSelTool(SEL_CLOSED_LINE);
    Click(10, 10);
    // The second click lands on the only fixed corner and is dropped as a duplicate.
    Click(10, 10);
    EXPECT_EQ(sel.m_nPoints, 2);
}

// A single leftover point (from another tool or the tool window) has no
// previous corner to compare with: the click starts the line anew.
TEST_F(SelectionTools, PolylineClickAfterASingleLeftoverPointStartsAnew) {
    // Fill(1) leaves a lone point; the press replaces it with a fresh start stored twice.
    for (int tool : {SEL_CLOSED_LINE, SEL_OPEN_LINE}) {
        SCOPED_TRACE(tool);
        doc.SetSelTool(tool);
        Fill(1);
        Down(20, 30);
        EXPECT_EQ(Points(sel), (PointList{{20, 30}, {20, 30}}));
    }
}

TEST_F(SelectionTools, FreehandClosedLineFollowsTheDrag) {
    doc.SetSelTool(SEL_CLOSED_LINE);
    // Each drag position becomes a corner, and the closing copy of the first point stays at the
    // end.
    Drag(10, 10);
    Drag(20, 10);
    Drag(20, 20);
    EXPECT_EQ(Points(sel), (PointList{{10, 10}, {20, 10}, {20, 20}, {10, 10}}));
}

TEST_F(SelectionTools, PointCountStopsAtTheLimit) {
    struct Case {
        int tool;
        bool lastOverwritten; // the click replaces the last counted point
    };
    for (const Case& c :
         {Case{SEL_CLOSED_LINE, true}, Case{SEL_OPEN_LINE, true}, Case{SEL_POINT, false}}) {
        SCOPED_TRACE(c.tool);
        doc.SetSelTool(c.tool);
        // At kMaxToolPoints the line tools overwrite the last slot with the click, while the point
        // tool ignores it.
        Fill(Ctl::kMaxToolPoints);
        const POINT before = sel.m_points[Ctl::kMaxToolPoints - 1];
        Down(77, 66);
        EXPECT_EQ(sel.m_nPoints, Ctl::kMaxToolPoints);
        const POINT last = sel.m_points[Ctl::kMaxToolPoints - 1];
        if (c.lastOverwritten) {
            EXPECT_EQ(last.x, 77);
            EXPECT_EQ(last.y, 66);
        } else {
            EXPECT_EQ(last.x, before.x);
            EXPECT_EQ(last.y, before.y);
        }
    }
}

TEST_F(SelectionTools, OpenLineGrowsByClicksAndMeasuresInMetres) {
    Georef(*doc.m_image, 10.0);
    doc.SetSelTool(SEL_OPEN_LINE);
    // At 10 px/m, (0, 79) to (30, 39) is a 30-40-50 triangle: 50 px is 5 m. The band to (60, 79)
    // adds another 50 px, giving 10 m.
    Click(0, 79);
    Hover(30, 39);
    Click(30, 39);
    EXPECT_EQ(Points(sel), (PointList{{0, 79}, {30, 39}, {30, 39}}));
    EXPECT_NEAR(sel.m_perimeter, 5.0, 1e-9);
    // The rubber band follows the mouse; a right click drops the last point.
    Hover(60, 79);
    EXPECT_EQ(sel.m_points[2].x, 60);
    EXPECT_NEAR(sel.m_perimeter, 10.0, 1e-9);
    Right(0, 0);
    EXPECT_EQ(sel.m_nPoints, 2);
    EXPECT_NEAR(sel.m_perimeter, 5.0, 1e-9);
    // After the right click the band no longer follows.
    Hover(90, 10);
    EXPECT_EQ(sel.m_points[1].x, 30);
    ctl.DeleteLast();
    EXPECT_EQ(sel.m_nPoints, 1);
}

TEST_F(SelectionTools, PointToolSelectsOnlyTheFirstPoint) {
    // Three points are stored, but only the first becomes the image selection.
    doc.SetSelTool(SEL_POINT);
    Click(5, 6);
    Click(40, 50);
    Click(70, 20);
    EXPECT_EQ(sel.m_nPoints, 3);
    EXPECT_TRUE(Selected(5, 6));
    EXPECT_FALSE(Selected(40, 50));
    EXPECT_FALSE(Selected(70, 20));
}

TEST_F(SelectionTools, RectangleDragMakesAnUnnormalisedBoxAndSelectsIt) {
    Georef(*doc.m_image, 10.0);
    doc.SetSelTool(SEL_RECT);
    // The twelve seeded points are discarded by the press.
    Fill(12);
    Down(40, 30);
    EXPECT_EQ(Points(sel), (PointList{{40, 30}})); // a press starts anew, where it is
    Drag(20, 20);
    EXPECT_EQ(Points(sel), (PointList{{40, 30}, {20, 30}, {20, 20}, {40, 20}, {40, 30}}));
    // The box keeps the press corner even though left 40 > right 20. At 10 px/m it is 20 x 10 px,
    // so 2 m x 1 m.
    EXPECT_EQ(sel.m_rcBox.left, 40);
    EXPECT_EQ(sel.m_rcBox.top, 30);
    EXPECT_EQ(sel.m_rcBox.right, 20);
    EXPECT_EQ(sel.m_rcBox.bottom, 20);
    EXPECT_TRUE(sel.m_bBoxShape);
    Up(20, 20);
    EXPECT_TRUE(Selected(30, 25));
    EXPECT_FALSE(Selected(50, 25));
    EXPECT_NEAR(sel.m_area, 2.0, 1e-9);      // 2 m x 1 m
    EXPECT_NEAR(sel.m_perimeter, 6.0, 1e-9); // closed outline

    // A press without a drag leaves too few points: the selection goes, and
    // no corner is left behind.
    Down(60, 60);
    Up(60, 60);
    EXPECT_FALSE(doc.m_image->SelectionIsValid());
    EXPECT_EQ(sel.m_nPoints, 0);
}

TEST_F(SelectionTools, BoxesStartWhereTheButtonWentDown) {
    struct Case {
        int tool;
        long pressX;
        PointList points; // after a first move at (45, 36) and a drag to (20, 20)
    };
    const Case cases[] = {
        {SEL_RECT, 40, {{40, 30}, {20, 30}, {20, 20}, {40, 20}, {40, 30}}},
        {SEL_ELLIPSE, 40, {{40, 30}, {20, 30}, {20, 20}, {40, 20}, {40, 30}}},
        {SEL_TEST_AREA, 40, {{40, 30}, {20, 30}, {20, 20}, {40, 20}, {40, 30}}},
        // Pressed off the image: the box starts where the mouse enters it.
        {SEL_RECT, kW + 5, {{45, 36}, {20, 36}, {20, 20}, {45, 20}, {45, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tool << " at " << c.pressX);
        doc.SetSelTool(c.tool);
        Down(c.pressX, 30);
        Drag(45, 36);
        Drag(20, 20);
        EXPECT_EQ(Points(sel), c.points);
        EXPECT_EQ(sel.m_rcBox.left, c.points[0].first);
        EXPECT_EQ(sel.m_rcBox.top, c.points[0].second);
        Up(20, 20);
        EXPECT_TRUE(Selected(30, 25));
    }
}

TEST_F(SelectionTools, CircleReportsAreaAndPerimeterOfItsDiameter) {
    Georef(*doc.m_image, 10.0);
    doc.SetSelTool(SEL_ELLIPSE);
    Down(10, 10);
    Drag(10, 10);
    // 20 px at 10 px/m is a diameter of 2 m, so the radius is 1 m: area pi and perimeter 2 pi.
    Drag(30, 30); // 2 m across
    Up(30, 30);
    EXPECT_FALSE(sel.m_bBoxShape == 0);
    EXPECT_NEAR(sel.m_area, std::numbers::pi, 1e-9);
    EXPECT_NEAR(sel.m_perimeter, 2.0 * std::numbers::pi, 1e-9);
    EXPECT_TRUE(Selected(20, 20));
    EXPECT_FALSE(Selected(11, 11)); // the box corner is outside the ellipse
}

TEST_F(SelectionTools, EllipseOfTwoByOneMetresUsesRamanujansPerimeter) {
    Georef(*doc.m_image, 10.0);
    doc.SetSelTool(SEL_ELLIPSE);
    Down(10, 10);
    Drag(10, 10);
    // 40 x 20 px is 4 m x 2 m, with semi-axes of 2 m and 1 m; the area is pi x 2 x 1.
    Drag(50, 30);
    EXPECT_NEAR(sel.m_area, 2.0 * std::numbers::pi, 1e-9);
    // pi * (3 * 3 - sqrt(7 * 5)) for semi-axes of 2 and 1 metres.
    EXPECT_NEAR(sel.m_perimeter, 9.688421097671288, 1e-9);
}

TEST_F(SelectionTools, ShoelaceAreaOfAnOpenPointListIsNotClosedByItself) {
    Georef(*doc.m_image, 1.0);
    // A closed triangle repeats its first point; without it the last edge is missing.
    sel.m_points[0] = {0, 79};
    sel.m_points[1] = {10, 79};
    sel.m_points[2] = {0, 69};
    sel.m_points[3] = {0, 79};
    sel.m_nPoints = 4;
    // The shoelace sum covers only consecutive listed points. With 1 px/m the legs of 10 give 10 x
    // 10 / 2 = 50, and two points enclose nothing.
    ctl.CalcArea();
    EXPECT_NEAR(sel.m_area, 50.0, 1e-9);
    sel.m_nPoints = 2;
    ctl.CalcArea();
    EXPECT_EQ(sel.m_area, 0.0);
}

TEST_F(SelectionTools, CtrlRightDragMovesTheShapeAndPlainRightDragTurnsABox) {
    doc.SetSelTool(SEL_RECT);
    Down(40, 30);
    Drag(40, 30);
    Drag(60, 50);
    Up(60, 50);
    // The right press at (10, 10) is the reference. Ctrl-dragging to (13, 15) shifts every point
    // by (3, 5), so (40, 30) becomes (43, 35).
    Right(10, 10);
    RightDrag(13, 15, true);
    EXPECT_EQ(Points(sel), (PointList{{43, 35}, {63, 35}, {63, 55}, {43, 55}, {43, 35}}));
    RightDrag(14, 15, true);
    EXPECT_EQ(sel.m_points[0].x, 44);

    // A quarter turn about the box's centre (54, 45) swaps its sides.
    Right(64, 45);
    // The press lies right of the centre and the drag ends below it. The corners are compared
    // within one pixel to allow for rounding of the turned coordinates.
    RightDrag(54, 55, false);
    const PointList turned = Points(sel);
    ASSERT_EQ(turned.size(), 5u);
    EXPECT_NEAR(turned[0].first, 64, 1);
    EXPECT_NEAR(turned[0].second, 35, 1);
    EXPECT_NEAR(turned[2].first, 44, 1);
    EXPECT_NEAR(turned[2].second, 55, 1);
}

// m_selRect is exclusive at right and bottom. The box from 20 to 40 and 20 to 30 gives right 41
// and bottom 31, and a rectangle ROI of the same box counts 21 x 11 pixels.
TEST_F(SelectionTools, RectangleBoxGivesTheCropItsBoundsCornersIncluded) {
    // A thermal image, so the rectangle ROI of the same box counts its pixels.
    doc.SetImage(std::make_unique<CxImage>());
    ASSERT_TRUE(doc.m_image->Create(kW, kH, 8, kFormatIr));
    for (long y = 0; y < kH; ++y)
        for (long x = 0; x < kW; ++x)
            doc.m_image->SetThermalValue(x, y, 20.0);
    const auto bounds = [this] {
        const RECT& r = sel.m_selRect;
        return std::vector<long>{r.left, r.top, r.right, r.bottom};
    };
    doc.SetSelTool(SEL_RECT);
    Down(40, 30);
    Drag(40, 30);
    Drag(20, 20);
    EXPECT_EQ(bounds(), (std::vector<long>{20, 20, 41, 31}));
    const long roi = doc.m_image->AddROI(sel.m_rcBox, false, -1.0);
    ASSERT_GE(roi, 0);
    EXPECT_EQ(doc.m_image->GetROI(roi)->m_numPixels, 21 * 11);
    Up(20, 20);

    // A moved box moves them; a turned one gives the bounds of its corners.
    Right(10, 10);
    RightDrag(13, 15, true);
    // The (3, 5) Ctrl-drag shifts the bounds from {20, 20, 41, 31} to {23, 25, 44, 36}.
    EXPECT_EQ(bounds(), (std::vector<long>{23, 25, 44, 36}));
    Right(44, 30);
    RightDrag(33, 41, false);
    long minX = kW, minY = kH, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        minX = std::min(minX, sel.m_points[i].x);
        minY = std::min(minY, sel.m_points[i].y);
        maxX = std::max(maxX, sel.m_points[i].x);
        maxY = std::max(maxY, sel.m_points[i].y);
    }
    // A turned box gets the smallest and largest corner coordinates, again with right and bottom
    // one past.
    EXPECT_EQ(bounds(), (std::vector<long>{minX, minY, maxX + 1, maxY + 1}));
    EXPECT_NE(bounds(), (std::vector<long>{23, 25, 44, 36}));

    // Other tools leave it alone.
    const std::vector<long> before = bounds();
    // Only the rectangle tool writes the crop bounds.
    doc.SetSelTool(SEL_ELLIPSE);
    sel.m_nPoints = 0;
    Down(5, 5);
    Drag(5, 5);
    Drag(9, 9);
    EXPECT_EQ(bounds(), before);
}

TEST_F(SelectionTools, NothingFollowsTheMouseOffTheImage) {
    doc.SetSelTool(SEL_RECT);
    Down(10, 10);
    Drag(10, 10);
    Drag(20, 20);
    // Off the image the third point keeps its last on-image x of 20.
    Drag(kW + 5, 20);
    EXPECT_EQ(sel.m_points[2].x, 20);

    doc.SetSelTool(SEL_NONE);
    Ctl::Event e = At(kW + 5, 10);
    e.leftHeld = true;
    e.total = {1000, 1000};
    e.clientSize = {100, 100};
    // Without a tool, dragging off the image does not pan even though the total size exceeds the
    // client.
    EXPECT_FALSE(ctl.MouseMove(e).scroll);
}

TEST_F(SelectionTools, PanningScrollsByTheDragWhenTheImageIsLarger) {
    doc.SetSelTool(SEL_NONE);
    Ctl::Event press = At(5, 5);
    press.client = {50, 50};
    press.scroll = {10, 20};
    ctl.LButtonDown(press);
    Ctl::Event move = At(6, 6);
    move.leftHeld = true;
    move.client = {40, 30};
    move.total = {400, 90};
    move.clientSize = {200, 100};
    // Horizontally the total of 400 exceeds the client of 200, so the view scrolls by the drag.
    const Ctl::Outcome out = ctl.MouseMove(move);
    ASSERT_TRUE(out.scroll);
    EXPECT_EQ(out.scrollTo.x, 20); // 10 + 50 - 40
    EXPECT_EQ(out.scrollTo.y, 0);  // fits vertically
    // The result also sets the move cursor.
    EXPECT_EQ(out.cursor, Ctl::Cursor::SizeAll);
}

TEST_F(SelectionTools, ZoomToolPostsZoomCommandsUnlessAPickIsWaiting) {
    doc.SetSelTool(SEL_ZOOM);
    // The right click is consumed rather than passed on. A pending transparency pick stops both
    // buttons from posting zoom commands.
    EXPECT_EQ(Down(5, 5).postCommand, Ctl::kCmdZoomIn);
    const Ctl::Outcome right = Right(5, 5);
    EXPECT_EQ(right.postCommand, Ctl::kCmdZoomOut);
    EXPECT_FALSE(right.passOn);
    doc.SetPickTransparency(1);
    EXPECT_EQ(Right(5, 5).postCommand, 0);
    EXPECT_EQ(Down(5, 5).postCommand, 0);
}

TEST_F(SelectionTools, RoiSelectCapturesTheNearestAndCtrlAdds) {
    CxImage& image = *doc.m_image;
    const long a = image.AddROI(RECT{5, 5, 15, 15}, false, 0.95);
    const long b = image.AddROI(RECT{60, 40, 80, 60}, false, 0.95);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    int syncs = 0;
    Ctl::ToolWindow().shown = [] { return true; };
    Ctl::ToolWindow().syncRoiSelection = [&] { ++syncs; };
    doc.SetSelTool(SEL_ROI_SELECT);
    // The press at (10, 10) falls inside ROI a, which is captured and becomes m_nSelROI.
    Down(10, 10);
    EXPECT_TRUE(image.GetROICaptured(a));
    EXPECT_EQ(sel.m_nSelROI, a);
    // A plain click on b releases a; a Ctrl click then adds a back.
    Down(70, 50);
    EXPECT_FALSE(image.GetROICaptured(a));
    EXPECT_TRUE(image.GetROICaptured(b));
    Down(10, 10, true);
    EXPECT_TRUE(image.GetROICaptured(a));
    EXPECT_TRUE(image.GetROICaptured(b));
    // One tool-window sync per press, since the window reports shown.
    EXPECT_EQ(syncs, 3);

    // Delete removes the captured ones, and their outline with them.
    ASSERT_TRUE(image.SelectionIsValid());
    ctl.DeleteLast();
    EXPECT_EQ(image.GetNumROI(), 0);
    EXPECT_FALSE(image.SelectionIsValid());
}

TEST_F(SelectionTools, RoiSelectWithNoRoiNearCapturesNothing) {
    doc.SetSelTool(SEL_ROI_SELECT);
    sel.m_nSelROI = 3;
    // No ROI is near, so the stale index 3 is reset to -1.
    Down(10, 10);
    EXPECT_EQ(sel.m_nSelROI, -1);
    EXPECT_EQ(doc.m_image->GetNumROICaptured(), 0);
}

TEST_F(SelectionTools, TransparencyPickTakesThePixelOnlyInsideTheImage) {
    CxImage& image = *doc.m_image;
    doc.SetSelTool(SEL_RECT);
    doc.SetPickTransparency(1);
    // x = 103 is off the image. The pick is cancelled with no transparent index and no undo step.
    Down(kW + 3, 4);
    EXPECT_EQ(doc.PickTransparency(), 0);
    EXPECT_EQ(image.GetTransIndex(), -1);
    EXPECT_EQ(doc.m_undoPos, 0);

    doc.SetPickTransparency(1);
    Down(12, 3);
    EXPECT_EQ(doc.PickTransparency(), 0);
    EXPECT_EQ(doc.m_undoPos, 1);
    const RGBQUAD c = doc.m_image->GetTransColor();
    // Blue is the x of 12. Green is the bottom-based row kH - 3 - 1 = 76, as Picture stored it.
    EXPECT_EQ(c.rgbBlue, 12);
    EXPECT_EQ(c.rgbGreen, kH - 3 - 1); // the row counted from the bottom
}

TEST_F(SelectionTools, MeterScaleHandlesMoveTheirPoints) {
    doc.SetSelTool(SEL_METER_SCALE);
    // Rows from the bottom: screen row y is kH - 1 - y.
    sel.m_axisOrigin = {10, 10};
    sel.m_axisPoint1 = {30, 10};
    sel.m_axisPoint2 = {10, 30};
    sel.m_axisEnd1 = {50, 20};
    sel.m_axisEnd2 = {70, 20};
    auto screenY = [](long yb) { return kH - 1 - yb; };

    // (11, 11) is next to the origin handle (10, 10), which is handle 1. Dragging to (14, 15)
    // moves by (3, 4), and the axis points move with the origin.
    Down(11, screenY(11));
    EXPECT_EQ(sel.m_nAxisHandle, 1);
    Drag(14, screenY(15));
    auto p = ctl.AxisPoints();
    EXPECT_EQ(p[0].x, 13);
    EXPECT_EQ(p[0].y, 14);
    EXPECT_EQ(p[1].x, 33);
    EXPECT_EQ(p[2].y, 34);
    EXPECT_EQ(p[3].x, 50); // the segment stays
    Up(14, screenY(15));
    EXPECT_EQ(sel.m_nAxisHandle, 0);

    // The midpoint moves the whole segment.
    Down(60, screenY(22));
    EXPECT_EQ(sel.m_nAxisHandle, 4);
    Drag(62, screenY(25));
    p = ctl.AxisPoints();
    EXPECT_EQ(p[3].x, 52);
    EXPECT_EQ(p[3].y, 23);
    EXPECT_EQ(p[4].x, 72);
    EXPECT_EQ(p[4].y, 23);
    EXPECT_EQ(p[0].x, 13);
    Up(0, 0);

    // Far from every handle nothing is dragged.
    Down(90, screenY(70));
    Drag(95, screenY(70));
    EXPECT_EQ(ctl.AxisPoints()[4].x, 72);
}

TEST_F(SelectionTools, RoiMoveDragsTheCapturedRois) {
    CxImage& image = *doc.m_image;
    const long i = image.AddROI(RECT{5, 5, 15, 15}, false, 0.95);
    image.SetRoiCaptured(i, 1);
    doc.SetSelTool(SEL_ROI_MOVE);
    Down(20, 20);
    // The drag offset (3, 5) moves the captured rectangle's left from 5 to 8 and top from 5 to 10.
    Drag(23, 25);
    const ROI_ELEM* roi = image.GetROI(i);
    ASSERT_NE(roi, nullptr);
    EXPECT_EQ(roi->m_rect.left, 8);
    EXPECT_EQ(roi->m_rect.top, 10);
}

TEST_F(SelectionTools, TileDragIgnoresLargeStepsRightOrDown) {
    bool rebuilt = false;
    std::vector<std::pair<long, long>> moves;
    Ctl::Mosaic().valid = [](const CQuvaDoc&) { return true; };
    Ctl::Mosaic().findNear = [](CQuvaDoc&, long, long) { return 0; };
    Ctl::ToolWindow().shown = [] { return true; };
    Ctl::ToolWindow().moveMosaicComponent = [&](int, long dx, long dy) {
        moves.emplace_back(dx, dy);
    };
    Ctl::ToolWindow().rebuildMosaic = [&] { rebuilt = true; };
    sel.m_tilePos.rcRect[2] = {0, 0, 10, 10};
    doc.SetSelTool(SEL_MOSAIC_PICK);
    Down(2, 2);
    Drag(5, 3);  // moves
    Drag(5, 3);  // no step
    Drag(99, 3); // 94: still a step
    Drag(0, 3);  // -99 left: a step
    Drag(0, 79); // 76 down: a step
    Drag(0, 0);  // -79 up
    // The six drags report five moves, because the zero step is not reported. The x steps 3 + 94 -
    // 99 + 0 + 0 add to -2.
    EXPECT_EQ(moves.size(), 5u);
    EXPECT_TRUE(ctl.TileMoved());
    Up(0, 0);
    EXPECT_TRUE(rebuilt);
    EXPECT_FALSE(ctl.TileMoved());
    EXPECT_EQ(sel.m_tilePos.rcRect[2].left, -2); // moved by the sum of the steps
}

TEST_F(SelectionTools, TileDragGuardAtTwoHundredPixels) {
    // A wide image so that a 200-pixel jump stays on it.
    auto wide = std::make_unique<CxImage>();
    // With a 600 x 400 image, jumps of 200 stay on it.
    wide->Create(600, 400, 24);
    doc.SetImage(std::move(wide));
    std::vector<std::pair<long, long>> moves;
    Ctl::Mosaic().valid = [](const CQuvaDoc&) { return true; };
    Ctl::Mosaic().findNear = [](CQuvaDoc&, long, long) { return 0; };
    Ctl::ToolWindow().shown = [] { return true; };
    Ctl::ToolWindow().moveMosaicComponent = [&](int, long dx, long dy) {
        moves.emplace_back(dx, dy);
    };
    doc.SetSelTool(SEL_MOSAIC_PICK);
    Down(10, 10);
    Drag(209, 10);  // 199 right: moved
    // The guard refuses steps of 200 or more to the right or down; leftward and upward steps pass
    // at any size.
    Drag(409, 10);  // 200 right: ignored
    Drag(409, 210); // 200 down: ignored
    Drag(9, 10);    // 400 left and 200 up: moved (the guard is one-sided)
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], std::make_pair(199L, 0L));
    EXPECT_EQ(moves[1], std::make_pair(-400L, -200L));
}

TEST_F(SelectionTools, CornerDragWritesThePerspectiveRecord) {
    int recalcs = 0;
    Ctl::ToolWindow().shown = [] { return true; };
    Ctl::ToolWindow().recalcPerspective = [&] { ++recalcs; };
    sel.m_corners = {POINT{10, 10}, POINT{90, 10}, POINT{10, 70}, POINT{90, 70}};
    doc.SetSelTool(SEL_CORNERS);
    // (88, 68) is within reach of corner 3 at (90, 70). The drag moves that corner and writes it
    // into the perspective record with a bottom-based row: kH - 1 - 60.
    Down(88, 68);
    EXPECT_EQ(sel.m_cornerDrag, 3);
    Drag(80, 60);
    EXPECT_EQ(sel.m_corners[3].x, 80);
    EXPECT_EQ(sel.m_Perspective.vertical.end[1].x, 80);
    EXPECT_EQ(sel.m_Perspective.vertical.end[1].y, kH - 1 - 60);
    Up(80, 60);
    EXPECT_EQ(sel.m_cornerDrag, -1);
    // The release ends the drag and asks the tool window to recalculate once. A press far from
    // every corner grabs none.
    EXPECT_EQ(recalcs, 1);
    Down(50, 40);
    EXPECT_EQ(sel.m_cornerDrag, -1);
}

TEST_F(SelectionTools, LinkedTestAreaFollowsTheMouseUntilAClickPlacesIt) {
    QUVA_DATA q;
    q.SetWallSide(2);
    // With wall side 2 the test-area press goes through the link dialog. A chosen area switches to
    // SEL_TEST_AREA_LINKED with the chosen name.
    doc.m_image->SetQUVAData(q);
    Ctl::SetLinkDialog([](CQuvaDoc&) {
        Ctl::LinkChoice c;
        c.result = Ctl::LinkChoice::Chosen;
        c.rect = {0, 0, 20, 15};
        c.name = "TA north";
        return c;
    });
    doc.SetSelTool(SEL_TEST_AREA);
    Down(5, 5);
    EXPECT_EQ(doc.SelTool(), SEL_TEST_AREA_LINKED);
    EXPECT_EQ(sel.m_strLinkTA, "TA north");
    EXPECT_FALSE(sel.m_linkDone);
    Hover(30, 40);
    // The linked box of 20 x 15 hangs from the mouse at its top-left corner.
    EXPECT_EQ(Points(sel), (PointList{{30, 40}, {50, 40}, {50, 55}, {30, 55}, {30, 40}}));
    Down(30, 40);
    EXPECT_EQ(sel.m_nPoints, 5); // the press keeps the linked box
    Up(30, 40);
    // The release places the box and selects it; later hovering no longer moves it.
    EXPECT_TRUE(sel.m_linkDone);
    EXPECT_TRUE(Selected(40, 45));
    Hover(60, 10);
    EXPECT_EQ(sel.m_points[0].x, 30);
}

TEST_F(SelectionTools, LinkDialogCancelAndEmptyOk) {
    QUVA_DATA q;
    q.SetWallSide(2);
    doc.m_image->SetQUVAData(q);
    struct Case {
        Ctl::LinkChoice::Result result;
        int tool;
    };
    for (const Case& c : {Case{Ctl::LinkChoice::Cancelled, SEL_NONE},
                          Case{Ctl::LinkChoice::OkWithoutChoice, SEL_TEST_AREA}}) {
        Ctl::SetLinkDialog([&c](CQuvaDoc&) {
            Ctl::LinkChoice choice;
            choice.result = c.result;
            return choice;
        });
        doc.SetSelTool(SEL_TEST_AREA);
        Down(5, 5);
        EXPECT_EQ(doc.SelTool(), c.tool);
    }
}

TEST(LinkedRect, ScalesTheInsideAreaToTheOutsideImage) {
    struct Case {
        RECT inside;
        double insideScale, activeScale;
        long w, h;
    };
    for (const Case& c :
         {Case{{0, 0, 40, 30}, 2.0, 1.0, 20, 15}, Case{{40, 30, 0, 0}, 2.0, 1.0, 20, 15},
          Case{{10, 10, 17, 12}, 3.0, 1.0, 2, 0}}) {
        // The size is scaled by activeScale / insideScale and the result is placed at (0, 0). 40 x
        // 30 at a ratio of 1/2 gives 20 x 15, and a reversed rectangle gives the same size. 7 x 2
        // at 1/3 gives 2.33 x 0.67, which truncates to 2 x 0.
        const auto r = Ctl::LinkedRect(c.inside, c.insideScale, c.activeScale);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->left, 0);
        EXPECT_EQ(r->top, 0);
        EXPECT_EQ(r->right, c.w);
        EXPECT_EQ(r->bottom, c.h);
    }
    // Without a metre scale on either image, or with no pixel count, nothing.
    for (const auto& [inside, active] :
         {std::pair{0.0, 1.0}, std::pair{2.0, 0.0}, std::pair{-1.0, 1.0}, std::pair{1e-300, 1e300}})
        EXPECT_FALSE(Ctl::LinkedRect({0, 0, 40, 30}, inside, active)) << inside << " " << active;
}

TEST_F(SelectionTools, DeleteOnABoxDeletesTheCapturedRois) {
    CxImage& image = *doc.m_image;
    // Only the first ROI is captured, so DeleteLast removes it and keeps the other.
    image.SetRoiCaptured(image.AddROI(RECT{5, 5, 15, 15}, false, 0.95), 1);
    image.AddROI(RECT{30, 30, 40, 40}, false, 0.95);
    doc.SetSelTool(SEL_RECT);
    Down(50, 50);
    Drag(50, 50);
    Drag(60, 60);
    ctl.DeleteLast();
    EXPECT_EQ(image.GetNumROI(), 1);
    EXPECT_TRUE(ctl.NoContextMenu());
    // The box keeps its five points and no context menu follows.
    EXPECT_EQ(sel.m_nPoints, 5);
}

TEST_F(SelectionTools, RightClickOfAToolWithoutPointsAllowsTheContextMenu) {
    doc.SetSelTool(SEL_RECT);
    // With no points, a right click clears the flag so the context menu can open.
    ctl.SetNoContextMenu(true);
    Right(5, 5);
    EXPECT_FALSE(ctl.NoContextMenu());
}

TEST_F(SelectionTools, TheMeterScaleRightClickOpensNoContextMenu) {
    // The click opens the scale dialog; the menu would follow it once closed.
    doc.SetSelTool(SEL_METER_SCALE);
    ASSERT_EQ(sel.m_nPoints, 0);
    ctl.SetNoContextMenu(false);
    Right(5, 5);
    EXPECT_TRUE(ctl.NoContextMenu());
}

TEST_F(SelectionTools, TextToolPlacesOnceWithAnUndoStep) {
    doc.SetSelTool(SEL_TEXT);
    // A single press places the text, ends the tool with SEL_DONE and records one undo step.
    Down(10, 10);
    EXPECT_EQ(doc.SelTool(), SEL_DONE);
    EXPECT_EQ(doc.m_undoPos, 1);
}

TEST_F(SelectionTools, NoImageNoAction) {
    doc.m_image.reset();
    // Without an image no button or move event on these tools stores any point.
    for (int tool : {SEL_CLOSED_LINE, SEL_OPEN_LINE, SEL_POINT, SEL_RECT, SEL_ROI_SELECT}) {
        doc.SetSelTool(tool);
        Down(1, 1);
        Drag(2, 2);
        Up(2, 2);
        Right(2, 2);
        EXPECT_EQ(sel.m_nPoints, 0);
    }
}

} // namespace

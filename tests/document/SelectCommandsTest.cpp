/*
 * Exercises CQuvaDoc's selection tools, command enabling, dialogs and tile selection against a 40
 * x 30 gradient picture. The fixture routes the fake windows' ROI-tool and mosaic-edit queries to
 * two member ints, so a test changes mode just by assigning roiToolOn or mosaicEditOn.
 * SelectionView exposes the document's selection state as sel, letting tests seed point counts,
 * corners and tile records and read back what commands wrote. Dialogs are lambdas that edit the
 * data and return true for OK or false for cancel. TearDown clears every hook so no test's lambda
 * reaches the next.
 */
#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "support/FakeAppWindows.h"
#include "support/SelectionView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Red rises by 3 per column and green by 5 per row, with blue fixed at 200, so each pixel's colour
// depends on its position; the uint8_t casts wrap, e.g. x = 319 gives 957, stored as 189.
std::unique_ptr<CxImage> Picture(std::uint32_t w, std::uint32_t h) {
    auto image = std::make_unique<CxImage>();
    image->Create(w, h, 24);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            image->SetPixelColor(long(x), long(y),
                                 RGBQUAD{std::uint8_t(x * 3), std::uint8_t(y * 5), 200, 0});
    return image;
}

class SelectCommands : public ::testing::Test {
protected:
    void SetUp() override {
        doc.SetImage(Picture(40, 30));
        // The lambdas capture this and read the members at call time, so assigning roiToolOn later
        // in a test takes effect without registering the hook again.
        FakeWindows().roiToolOn = [this] { return roiToolOn; };
        FakeWindows().mosaicEditOn = [this] { return mosaicEditOn; };
    }
    void TearDown() override {
        FakeWindows().roiToolOn = nullptr;
        FakeWindows().mosaicEditOn = nullptr;
        // The dialog hooks are static on CQuvaDoc and outlive the fixture, so they must be reset
        // here.
        CQuvaDoc::SetAxisDialog(nullptr);
        CQuvaDoc::SetTextDialog(nullptr);
        CQuvaDoc::SetGridDialog(nullptr);
    }

    CQuvaDoc doc;
    // view is built from doc and sel binds into view, so these three members must stay in this
    // declaration order.
    SelectionView view{doc};
    SelectionState& sel = view.state;
    // Starts with the ROI tool on and mosaic editing off, which leaves the Select commands
    // enabled.
    int roiToolOn = 1;
    int mosaicEditOn = 0;
};

TEST_F(SelectCommands, SelectCommandsSetTheirToolAndClearThePoints) {
    struct Case {
        int id;
        void (CQuvaDoc::*command)();
        int tool;
        bool keepsPoints;
    };
    // Each row pairs a command id with its handler, the tool it must set and whether it keeps the
    // points; only the ROI-move row keeps them.
    const Case cases[] = {
        {30940, &CQuvaDoc::OnSelectPoint, SEL_POINT, false},
        {30941, &CQuvaDoc::OnSelectOpenLine, SEL_OPEN_LINE, false},
        {30871, &CQuvaDoc::OnSelectClosedLine, SEL_CLOSED_LINE, false},
        {30959, &CQuvaDoc::OnSelectEllipse, SEL_ELLIPSE, false},
        {30916, &CQuvaDoc::OnSelectRect, SEL_RECT, false},
        {31352, &CQuvaDoc::OnSelectRoiMove, SEL_ROI_MOVE, true},
        {31048, &CQuvaDoc::OnSelectRoi, SEL_ROI_SELECT, false},
        {31062, &CQuvaDoc::OnSelectMeterScale, SEL_METER_SCALE, false},
        {31082, &CQuvaDoc::OnSelectTestArea, SEL_TEST_AREA, false},
        {30869, &CQuvaDoc::OnSelectNone, SEL_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Seeding 4 points before each command separates the commands that clear points from the
        // one that keeps them.
        sel.m_nPoints = 4;
        (doc.*c.command)();
        // Checking both the static id-to-tool lookup and the tool the handler set keeps the two
        // mappings from drifting apart.
        EXPECT_EQ(CQuvaDoc::SelToolOfCommand(c.id), c.tool);
        EXPECT_EQ(doc.SelTool(), c.tool);
        EXPECT_EQ(sel.m_nPoints, c.keepsPoints ? 4 : 0);
    }
}

TEST_F(SelectCommands, ZoomToolSwitchesBetweenZoomAndNoneKeepingThePoints) {
    doc.SetSelTool(SEL_RECT);
    sel.m_nPoints = 5;
    // From a non-zoom tool the first call selects zoom and the second switches to none; neither
    // call touches m_nPoints.
    doc.OnZoomTool();
    EXPECT_EQ(doc.SelTool(), SEL_ZOOM);
    doc.OnZoomTool();
    EXPECT_EQ(doc.SelTool(), SEL_NONE);
    EXPECT_EQ(sel.m_nPoints, 5);
}

TEST_F(SelectCommands, RoiToolCommandsFollowTheRoiAndMosaicModes) {
    doc.SetSelTool(SEL_OPEN_LINE);
    // 30941 is the open-line command in the table above; as the active tool it reports enabled,
    // checkSet and checked, while 30940 stays unchecked.
    CQuvaDoc::CommandState s = doc.SelectCommandState(30941);
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.checkSet && s.checked);
    EXPECT_FALSE(doc.SelectCommandState(30940).checked);

    // With the ROI tool off the drawing commands are disabled, but 30869, the OnSelectNone
    // command, stays enabled.
    roiToolOn = 0;
    EXPECT_FALSE(doc.SelectCommandState(30940).enabled);
    EXPECT_TRUE(doc.SelectCommandState(30869).enabled);

    // Mosaic editing disables every Select command, Disable selection too.
    roiToolOn = 1;
    mosaicEditOn = 1;
    for (int id : {30940, 30941, 30871, 30959, 30916, 31352, 31048, 31062, 30869})
        EXPECT_FALSE(doc.SelectCommandState(id).enabled) << id;
}

TEST_F(SelectCommands, TestAreaNeedsAGeoreferencedWallImage) {
    // The fixture image starts without a georeference, so the test-area command is disabled.
    EXPECT_FALSE(doc.SelectCommandState(31082).enabled);
    QUVA_DATA q;
    // The record is edited and stored on the image again before each query: meter scale and pixels
    // per metre alone do not enable it, adding wall side 2 does, and clearing meter scale disables
    // it again.
    q.SetMeterScale(1);
    q.SetPixelsPerMetre(20.0);
    doc.m_image->SetQUVAData(q);
    EXPECT_FALSE(doc.SelectCommandState(31082).enabled); // no wall side
    q.SetWallSide(2);
    doc.m_image->SetQUVAData(q);
    EXPECT_TRUE(doc.SelectCommandState(31082).enabled);
    q.SetWallSide(1);
    q.SetMeterScale(0);
    doc.m_image->SetQUVAData(q);
    EXPECT_FALSE(doc.SelectCommandState(31082).enabled);
}

TEST_F(SelectCommands, ZoomAndImageCommandsEnableByTheirLimits) {
    struct Case {
        int id;
        double zoom;
        bool enabled;
    };
    // Each pair brackets one limit from both sides: 30786 turns off at 16, 30787 is off at 0.125
    // but on at 0.13, 30788 is off only at exactly 1.0, and 30925 is off at 2.0.
    for (const Case& c :
         {Case{30786, 15.99, true}, Case{30786, 16.0, false}, Case{30787, 0.125, false},
          Case{30787, 0.13, true}, Case{30788, 1.0, false}, Case{30788, 1.0000001, true},
          Case{30925, 2.0, false}, Case{30925, 1.0, true}}) {
        doc.m_zoom = c.zoom;
        EXPECT_EQ(doc.SelectCommandState(c.id).enabled, c.enabled) << c.id << " " << c.zoom;
    }
    EXPECT_TRUE(doc.SelectCommandState(30672).enabled);
    EXPECT_FALSE(doc.SelectCommandState(31076).enabled); // not georeferenced
    EXPECT_FALSE(doc.SelectCommandState(31056).enabled); // neither mosaic nor camera file
    // With no image at all, 30672 is disabled as well.
    doc.m_image.reset();
    EXPECT_FALSE(doc.SelectCommandState(30672).enabled);
}

TEST_F(SelectCommands, CornersRoundTripThroughBothRecords) {
    const std::array<POINT, 4> corners = {POINT{3, 4}, POINT{35, 2}, POINT{5, 27}, POINT{38, 29}};
    sel.m_corners = corners;
    // Height 30 turns screen row y into record row 29 - y: corner (5, 27) becomes across.a[1] =
    // (5, 2), corner (35, 2) gives across.b[0].y = 27, and corner (38, 29) gives down.b[1].y = 0.
    sel.CornersToPosData(30);
    // Rows from the bottom in the records: 30 - 1 - y.
    const auto& across = sel.m_tilePos.cornerSet[0];
    const auto& down = sel.m_tilePos.cornerSet[1];
    EXPECT_EQ(across.mode, 2);
    EXPECT_EQ(down.mode, 2);
    EXPECT_EQ(across.a[1].x, 5);
    EXPECT_EQ(across.a[1].y, 2);
    EXPECT_EQ(across.b[0].x, 35);
    EXPECT_EQ(across.b[0].y, 27);
    EXPECT_EQ(down.a[1].x, 35);
    EXPECT_EQ(down.b[1].y, 0);
    EXPECT_EQ(sel.m_Perspective.horizontal.count, 2);
    EXPECT_EQ(sel.m_Perspective.vertical.end[0].x, 5);

    // Clearing the corners first proves PosDataToCorners rebuilds all four from the records,
    // undoing the row flip exactly.
    sel.m_corners = {};
    sel.PosDataToCorners(30);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sel.m_corners[i].x, corners[i].x) << i;
        EXPECT_EQ(sel.m_corners[i].y, corners[i].y) << i;
    }
}

TEST_F(SelectCommands, EditAxisStoresTheDialogResultInTheRecord) {
    QUVA_DATA q;
    q.SetRefLengthMetres(2.0);
    doc.m_image->SetQUVAData(q);
    sel.m_axisOrigin = {1, 2};
    sel.m_axisEnd1 = {10, 5};
    sel.m_axisEnd2 = {40, 45};
    sel.m_axisLength = 7.5;
    // No axis dialog is set yet, so EditAxis leaves meter scale at 0.
    doc.EditAxis(); // no dialog: nothing changes
    EXPECT_EQ(doc.m_image->GetQUVAData()->GetMeterScale(), 0);
    // The dialog receives the record's 2.0 m reference length and the selection's 7.5 axis length;
    // it writes new values and returns true to apply them.
    CQuvaDoc::SetAxisDialog([](CQuvaDoc::AxisDialogData& d) {
        EXPECT_EQ(d.metres, 2.0);
        EXPECT_EQ(d.axisValue, 7.5);
        d.pixels = 50.0;
        d.pixelsPerMetre = 25.0;
        d.scaleFlag = 1;
        d.axisValue = 0.0;
        return true;
    });
    doc.EditAxis();
    const QUVA_DATA* r = doc.m_image->GetQUVAData();
    // On OK the record takes the dialog's scale values, the second reference point from m_axisEnd2
    // (y 45) and the origin from the selection; the axis length is zeroed and the georeference is
    // switched on.
    EXPECT_EQ(r->GetMeterScale(), 1);
    EXPECT_NEAR(r->GetRefLengthPixels(), 50.0, 1e-9);
    EXPECT_NEAR(r->GetPixelsPerMetre(), 25.0, 1e-9);
    EXPECT_EQ(r->GetRefPoint2().y, 45);
    EXPECT_EQ(r->GetAxisOrigin().x, 1);
    EXPECT_EQ(sel.m_axisLength, 0.0);
    EXPECT_TRUE(doc.m_image->IsGeorefOn());

    // Cancel leaves document and record alone.
    CQuvaDoc::SetAxisDialog([](CQuvaDoc::AxisDialogData& d) {
        d.origin = {9, 9};
        return false;
    });
    doc.EditAxis();
    EXPECT_EQ(sel.m_axisOrigin.x, 1);
    EXPECT_EQ(r->GetAxisOrigin().x, 1);
}

TEST_F(SelectCommands, EditAxisWithoutRecordDoesNothing) {
    bool asked = false;
    // The lambda stores true and returns it, so asked becomes true on any call; the fixture image
    // has no record, so EditAxis must not reach the dialog.
    CQuvaDoc::SetAxisDialog([&](CQuvaDoc::AxisDialogData&) { return asked = true; });
    doc.EditAxis();
    EXPECT_FALSE(asked);
}

TEST_F(SelectCommands, PixelUnitKeepsTheOldScaleValues) {
    QUVA_DATA q;
    q.SetMeterScale(1);
    q.SetPixelsPerMetre(12.0);
    doc.m_image->SetQUVAData(q);
    // Choosing scale flag 0 turns meter scale off but keeps the stored 12 pixels per metre instead
    // of the dialog's 99.
    CQuvaDoc::SetAxisDialog([](CQuvaDoc::AxisDialogData& d) {
        d.scaleFlag = 0;
        d.pixelsPerMetre = 99.0;
        return true;
    });
    doc.EditAxis();
    EXPECT_EQ(doc.m_image->GetQUVAData()->GetMeterScale(), 0);
    EXPECT_EQ(doc.m_image->GetQUVAData()->GetPixelsPerMetre(), 12.0);
}

TEST_F(SelectCommands, TextAndGridDialogsApplyOnlyOnOk) {
    // m_TextInfo is application-wide, so its value is restored at the end for later tests.
    const auto before = theApp.m_TextInfo;
    // A cancelled text dialog leaves the tool at SEL_NONE; an accepted one selects SEL_TEXT and
    // copies the colour.
    CQuvaDoc::SetTextDialog([](tagCxTextInfo&) { return false; });
    doc.OnTextLabel();
    EXPECT_EQ(doc.SelTool(), SEL_NONE);
    CQuvaDoc::SetTextDialog([](tagCxTextInfo& t) {
        t.fcolor = 0x123456;
        return true;
    });
    doc.OnTextLabel();
    EXPECT_EQ(doc.SelTool(), SEL_TEXT);
    EXPECT_EQ(theApp.m_TextInfo.fcolor, 0x123456u);
    theApp.m_TextInfo = before;

    // on is an int16_t; reading -1 back through GridOn shows the sign is kept when widened.
    CQuvaDoc::SetGridDialog([](int& size, std::int16_t& on) {
        size = 24;
        on = -1;
        return true;
    });
    doc.OnSetupGrid();
    EXPECT_EQ(doc.GridSize(), 24);
    EXPECT_EQ(doc.GridOn(), -1); // widened with its sign
    // The cancelled dialog's size 8 is ignored, so the grid keeps 24.
    CQuvaDoc::SetGridDialog([](int& size, std::int16_t&) {
        size = 8;
        return false;
    });
    doc.OnSetupGrid();
    EXPECT_EQ(doc.GridSize(), 24);
}

TEST_F(SelectCommands, EllipseTransformKeepsTheCentreAndBlanksTheCorners) {
    // A 320 x 240 picture replaces the fixture's; the centre pixel is read before the transform
    // for comparison.
    doc.SetImage(Picture(320, 240));
    const RGBQUAD centre = doc.m_image->GetPixelColor(160, 120);
    // The transform records one undo step and keeps the width; at x = 319 the corners start with
    // red 189, so red 0 there shows they were blanked.
    doc.OnEllipseTransform();
    EXPECT_EQ(doc.m_undoPos, 1);
    ASSERT_EQ(doc.m_image->GetWidth(), 320u);
    const RGBQUAD c = doc.m_image->GetPixelColor(160, 120);
    EXPECT_EQ(c.rgbBlue, centre.rgbBlue);
    EXPECT_EQ(c.rgbGreen, centre.rgbGreen);
    for (auto [x, y] : {std::pair{0L, 0L}, {319L, 0L}, {0L, 239L}, {319L, 239L}}) {
        const RGBQUAD k = doc.m_image->GetPixelColor(x, y);
        EXPECT_EQ(k.rgbRed, 0) << x << "," << y;
    }
}

TEST_F(SelectCommands, SelectTileMovesTheCopyByTheTileOffset) {
    POS_DATA tile;
    tile.rcRect[2] = {0, 0, 50, 40};
    tile.ptCorner[4] = {50, 40};
    tile.index = 7;
    // The tile is copied into m_tilePos shifted by the offset: rect (0, 0, 50, 40) at (100, 20)
    // gets left 100 and bottom 60, and the corner x goes from 50 to 150; the source tile keeps
    // left 0.
    sel.SelectTile(&tile, POINT{100, 20});
    EXPECT_EQ(sel.m_tilePos.index, 7);
    EXPECT_EQ(sel.m_tilePos.rcRect[2].left, 100);
    EXPECT_EQ(sel.m_tilePos.rcRect[2].bottom, 60);
    EXPECT_EQ(sel.m_tilePos.ptCorner[4].x, 150);
    EXPECT_EQ(tile.rcRect[2].left, 0);
    // A null tile leaves the previous selection as it was.
    sel.SelectTile(nullptr, POINT{5, 5});
    EXPECT_EQ(sel.m_tilePos.rcRect[2].left, 100);
}

TEST_F(SelectCommands, MosaicFileSelectionCopiesThatTileOrKeepsTheSelection) {
    Mosaic m;
    // Two 50 x 40 files are added; file 1 has origin x 50, and its scale of 1.2 gives a frame from
    // 50 to 110 and a bottom of 48.
    for (const char* f : {"/m/a.sit", "/m/b.sit"})
        ASSERT_TRUE(m.AddFile(f, 0, 50, 40));
    // Scaled after it was rendered: selecting renders the copy again.
    m.GetFilePOSData(1)->scale = 1.2f;

    sel.SelectMosaicFile(&m, 1);
    EXPECT_EQ(sel.m_tilePos.index, 1);
    EXPECT_EQ(sel.m_tilePos.ptOrigin.x, 50);
    // Frame and outline where the tile lies in the mosaic.
    EXPECT_EQ(sel.m_tilePos.rcRect[POS_DATA::kFrame].left, 50);
    EXPECT_EQ(sel.m_tilePos.rcRect[POS_DATA::kFrame].right, 110);
    EXPECT_EQ(sel.m_tilePos.rcRect[POS_DATA::kFrame].bottom, 48);
    EXPECT_EQ(sel.m_tilePos.ptCorner[2].x, 110);
    // The copy is the document's own: the mosaic is not moved with it.
    sel.MoveSelectedTile(5, 5);
    EXPECT_EQ(m.GetFilePOSData(1)->rcRect[POS_DATA::kFrame].left, 0);

    // None of these changes the selection.
    sel.SelectMosaicFile(nullptr, 0);
    sel.SelectMosaicFile(&m, -1);
    sel.SelectMosaicFile(&m, 2);
    doc.SelectCurrentMosaicFile(&m); // no current tile yet
    doc.SelectCurrentMosaicFile(nullptr);
    EXPECT_EQ(sel.m_tilePos.rcRect[POS_DATA::kFrame].left, 55);

    // Once index 0 is current, SelectCurrentMosaicFile copies tile 0, whose frame ends at x 50.
    ASSERT_TRUE(m.SetCurrentIndex(0));
    doc.SelectCurrentMosaicFile(&m);
    EXPECT_EQ(sel.m_tilePos.index, 0);
    EXPECT_EQ(sel.m_tilePos.rcRect[POS_DATA::kFrame].right, 50);
}

} // namespace

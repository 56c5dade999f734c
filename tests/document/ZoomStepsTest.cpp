/*
 * Tests ZoomSteps' zoom-in and zoom-out tables and its scale-to-zoom conversion, then CQuvaDoc's
 * zoom commands on a 40 x 30 image. The document tests show that a step landing outside the
 * allowed zoom range is dropped and the zoom kept, and that each view command is enabled by the
 * current m_zoom. The fixture clears the fake windows' zoomScale hook after each test, since the
 * scale test sets it to report 1:2.
 */
#include "document/ZoomSteps.h"
#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "support/FakeAppWindows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct StepCase {
    double from;
    double to;
};

// The percentage is taken after adding 0.005, so values stored just off a
// step (0.1, 6.0) land where the table says and not one step away.
TEST(ZoomSteps, ZoomInFollowsThePercentTable) {
    // Past 6.0 the steps double from 6.01 (6.0 gives 12.02, then 24.06); below the table 0.05
    // gives 0.12.
    const StepCase cases[] = {
        {1.0, 1.25}, {1.25, 1.5}, {0.1, 0.25},  {0.2, 0.25},    {0.25, 0.5},  {0.5, 0.75},
        {0.75, 1.0}, {1.5, 1.75}, {1.75, 2.0},  {2.0, 2.5},     {2.5, 3.0},   {3.0, 4.0},
        {4.0, 5.0},  {5.0, 6.0},  {6.0, 12.02}, {12.02, 24.06}, {0.05, 0.12},
    };
    for (const StepCase& c : cases)
        EXPECT_DOUBLE_EQ(ZoomSteps::ZoomIn(c.from), c.to) << c.from;
}

TEST(ZoomSteps, ZoomOutStepsDownThroughTheTable) {
    // A value between steps falls to the step below (5.0001 to 5.0, 2.6 to 2.5); above the table
    // and below 0.25 the zoom is halved (20 to 10, 0.125 to 0.0625).
    const StepCase cases[] = {
        {1.0, 0.75},  {0.2, 0.125},  {12.02, 6.01},   {6.0, 5.0},    {5.0001, 5.0},
        {5.0, 4.0},   {2.5, 2.0},    {2.6, 2.5},      {1.0001, 1.0}, {0.75, 0.5},
        {0.26, 0.25}, {0.25, 0.125}, {0.125, 0.0625}, {20.0, 10.0},
    };
    for (const StepCase& c : cases)
        EXPECT_DOUBLE_EQ(ZoomSteps::ZoomOut(c.from), c.to) << c.from;
}

TEST(ZoomSteps, ScaleZoomNeedsAGeoreference) {
    // Scales of zero or below fall back to 1.0; otherwise the zoom is 3413.3333333333335 / scale x
    // ratio, so a scale equal to that constant at ratio 1 also gives 1.0.
    EXPECT_DOUBLE_EQ(ZoomSteps::ForScale(0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(ZoomSteps::ForScale(-5, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(ZoomSteps::ForScale(3413.3333333333335, 1.0), 1.0);
    // Kept as a 32-bit float, as the toolbar combo has always passed it.
    EXPECT_DOUBLE_EQ(ZoomSteps::ForScale(100.0, 1.0 / 50),
                     double(float(3413.3333333333335 / 100 / 50)));
}

class ZoomDoc : public ::testing::Test {
protected:
    void SetUp() override {
        auto image = std::make_unique<CxImage>();
        image->Create(40, 30, 24);
        m_doc.ReplaceImage(std::move(image), 4);
    }
    void TearDown() override { FakeWindows().zoomScale = nullptr; }
    CQuvaDoc m_doc;
};

TEST_F(ZoomDoc, ZoomInBeyondTheLimitKeepsTheZoom) {
    // 6.0 steps to 12.02, but the next step, 24.06, is dropped; likewise 0.2 goes to 0.125 and the
    // following 0.0625 is refused.
    m_doc.m_zoom = 6.0;
    m_doc.OnZoomIn();
    EXPECT_DOUBLE_EQ(m_doc.GetZoom(), 12.02);
    m_doc.OnZoomIn(); // 24.06 is past the largest zoom and is dropped
    EXPECT_DOUBLE_EQ(m_doc.GetZoom(), 12.02);
    m_doc.m_zoom = 0.2;
    m_doc.OnZoomOut();
    EXPECT_DOUBLE_EQ(m_doc.GetZoom(), 0.125);
    m_doc.OnZoomOut(); // 0.0625 is below the smallest
    EXPECT_DOUBLE_EQ(m_doc.GetZoom(), 0.125);
}

TEST_F(ZoomDoc, EnablingFollowsTheZoomAndTheSwitches) {
    struct Case {
        double zoom;
        int id;
        bool enabled;
    };
    // Same limits as the Select command ids: zoom in is off at 16, zoom out off at 0.125, normal
    // off at exactly 1.0, double off at 2.0, and scale zoom is off without a georeference.
    const Case cases[] = {
        {16.0, ViewCmd::kZoomIn, false},    {15.99, ViewCmd::kZoomIn, true},
        {0.125, ViewCmd::kZoomOut, false},  {0.126, ViewCmd::kZoomOut, true},
        {1.0, ViewCmd::kZoomNormal, false}, {1.0000001, ViewCmd::kZoomNormal, true},
        {2.0, ViewCmd::kZoomDouble, false}, {1.0, ViewCmd::kZoomDouble, true},
        {1.0, ViewCmd::kZoomScale, false},
    };
    for (const Case& c : cases) {
        m_doc.m_zoom = c.zoom;
        EXPECT_EQ(m_doc.IsViewCommandEnabled(c.id), c.enabled) << c.id << " at " << c.zoom;
    }
    // Dynamic zoom starts on and smooth image off, so one toggle of each flips both checks.
    m_doc.OnDynamicZoom();
    m_doc.OnSmoothImage();
    EXPECT_FALSE(m_doc.IsViewCommandChecked(ViewCmd::kDynamicZoom)); // starts on
    EXPECT_TRUE(m_doc.IsViewCommandChecked(ViewCmd::kSmoothImage));
    m_doc.OnZoomDouble();
    EXPECT_DOUBLE_EQ(m_doc.GetZoom(), 2.0);
    m_doc.OnZoomNormal();
    EXPECT_DOUBLE_EQ(m_doc.GetZoom(), 1.0);
}

TEST_F(ZoomDoc, ZoomScaleShowsAMetreAtTheDrawingScaleAndStopsDynamicZoom) {
    CxImage& image = *m_doc.GetImage();
    QUVA_DATA q;
    q.SetMeterScale(1);
    // Pixels per metre is a quarter of the ForScale constant; with the hook reporting 2 the zoom
    // becomes 2.0 and dynamic zoom is switched off.
    q.SetPixelsPerMetre(3413.3333333333335 / 4);
    image.SetQUVAData(q);
    ASSERT_TRUE(image.IsGeorefOn());
    EXPECT_TRUE(m_doc.IsViewCommandEnabled(ViewCmd::kZoomScale));
    FakeWindows().zoomScale = [] { return 2.0; }; // "1:2"
    m_doc.OnZoomScale();
    EXPECT_DOUBLE_EQ(m_doc.GetZoom(), 2.0);
    EXPECT_EQ(m_doc.m_dynamicZoom, 0);
}

} // namespace

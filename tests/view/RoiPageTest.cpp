/*
 * Tests for formatting rows of the ROI table and for the ROI page operations. The helpers build a
 * thermal image that reads 20 degrees everywhere and ROI elements with fixed statistics. The row
 * tests pass these to LenAreaText, FormatRoiRow and the text parsers and compare the exact
 * strings. The page tests run the roipage functions on a CxImage, some with a CQuvaDoc and
 * SelectionState, and then check the ROI list, the selection and the document's tool.
 */
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "view/RoiPageOps.h"
#include "view/RoiRowFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace roigrid;

namespace {
// A w x h thermal image: 20 degrees everywhere, with the given hot and cold pixels
// (x, row from the top).
std::unique_ptr<CxImage> Thermal(long w = 16, long h = 12) {
    // Every pixel is set to 20, so only the pixels a test changes become extremes. EXPECT_TRUE is
    // used because gtest's ASSERT_ macros can only appear in functions returning void.
    auto image = std::make_unique<CxImage>();
    EXPECT_TRUE(image->Create(std::uint32_t(w), std::uint32_t(h), 8));
    EXPECT_TRUE(image->CreateThermalLayer());
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            image->SetThermalValue(x, y, 20.0);
    return image;
}

// Rows are given from the top, as on screen; GetYFlip maps them to the row index the thermal layer
// uses.
void SetTop(CxImage& image, long x, long top, double t) {
    image.SetThermalValue(x, long(image.GetYFlip(std::uint32_t(top))), t);
}

// The statistics are mean 20, max 25, min 15 and deviation 2, with one point at (3, 4). m_emiss of
// -1 makes the row show the default emissivity passed to FormatRoiRow, which is 0.95 in
// RowInCelsiusAndFahrenheit.
ROI_ELEM Roi(int kind, double length, double area) {
    ROI_ELEM r;
    r.m_kind = std::int16_t(kind);
    r.m_points = {POINT{3, 4}};
    r.m_length = length;
    r.m_area = area;
    r.m_mean = 20;
    r.m_max = 25;
    r.m_min = 15;
    r.m_dev = 2;
    r.m_emiss = -1;
    return r;
}

// From the expected texts: {0, 2} shows Celsius with two decimals ("20.00") and {1, 1} shows
// Fahrenheit with one (" 68.0").
const DisplayUnits kCelsius2{0, 2};
const DisplayUnits kFahrenheit1{1, 1};
} // namespace

// Fewer decimals as the value grows: below 10 two, below 100 one, up to 9999 none, then "####".
// Lines show their length, and rectangles, polylines and ellipses show their area. A negative
// value, a point, or an image without georeference gives "".
TEST(RoiRowFormat, LengthOrAreaByMagnitude) {
    struct Case {
        int kind;
        double length, area;
        bool georef;
        const char* text;
    } cases[] = {
        {ROI_LINE, 9.99, -1, true, "9.99"},
        {ROI_LINE, 10, -1, true, "10.0"},
        {ROI_LINE, 99.9, -1, true, "99.9"},
        {ROI_LINE, 100, -1, true, "100"},
        {ROI_LINE, 9999, -1, true, "9999"},
        {ROI_LINE, 10000, -1, true, "####"},
        {ROI_LINE, -1, 50, true, ""},
        {ROI_RECT, 5, 12.5, true, "12.5"},
        {ROI_PLINE, 5, 0.5, true, "0.50"},
        {ROI_RECT, -1, -1, true, ""},
        {ROI_POINT, 3, 3, true, ""},
        {ROI_LINE, 5, -1, false, ""},
        {ROI_ELLIPSE, -1, 20000, true, "####"},
    };
    // The streamed kind, length and area identify the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(LenAreaText(Roi(c.kind, c.length, c.area), c.georef), c.text)
            << c.kind << " " << c.length << " " << c.area;
}

TEST(RoiRowFormat, RowInCelsiusAndFahrenheit) {
    ROI_ELEM r = Roi(ROI_RECT, -1, 2.0);
    r.m_color = 0x0000FF;
    r.m_text.fcolor = 0x00FF00;
    r.m_text.bcolor = 0x123456;
    r.m_text.SetText("west wall");
    r.m_captured = 1;
    // The number 7 is padded to four characters and the point (3, 4) fills the coordinate columns.
    // Emissivity falls back to 0.95, and an area of 2.0 is below 10, so it gets two decimals.
    const RowTexts c = FormatRoiRow(r, 7, kCelsius2, true, 0.95);
    const char* expected[kColumnCount] = {"   7",  "",     "  3",   "  4",      " ",
                                          "0.95",  "RECT", "20.00", "25.00",    "15.00",
                                          " 2.00", "2.00", "Txt",   "west wall"};
    for (int col = 0; col < kColumnCount; ++col)
        EXPECT_EQ(c.cells[std::size_t(col)].text, expected[col]) << col;
    // The colour cell's background is the ROI colour, and the label cell takes the text's fcolor
    // and bcolor.
    EXPECT_EQ(c.cells[kColColour].background, 0x0000FFu);
    EXPECT_EQ(c.cells[kColLabel].foreground, 0x00FF00u);
    EXPECT_EQ(c.cells[kColLabel].background, 0x123456u);
    EXPECT_TRUE(c.active);
    EXPECT_TRUE(c.captured);

    // Fahrenheit: temperatures converted, the deviation scaled like a difference.
    r.m_emiss = 0.5;
    // 20, 25 and 15 Celsius become 68, 77 and 59 Fahrenheit (x 1.8 + 32). The deviation 2 becomes
    // 3.6 with no offset. Emissivity now shows the ROI's own 0.5, and georef false empties the
    // length/area cell.
    const RowTexts f = FormatRoiRow(r, 1, kFahrenheit1, false, 0.95);
    EXPECT_EQ(f.cells[kColMean].text, " 68.0");
    EXPECT_EQ(f.cells[kColMax].text, " 77.0");
    EXPECT_EQ(f.cells[kColMin].text, " 59.0");
    EXPECT_EQ(f.cells[kColDev].text, "  3.6");
    EXPECT_EQ(f.cells[kColEmiss].text, "0.50");
    EXPECT_EQ(f.cells[kColLenArea].text, "");
}

TEST(RoiRowFormat, NumbersAndEmissivityTexts) {
    // A displayed number is 1-based: "   1" gives index 0. Empty text or "0" gives -1.
    EXPECT_EQ(RoiIndexFromNumberText("   1"), 0);
    EXPECT_EQ(RoiIndexFromNumberText("  12"), 11);
    EXPECT_EQ(RoiIndexFromNumberText(""), -1);
    EXPECT_EQ(RoiIndexFromNumberText("   0"), -1);
    // Accepted values lie in (0, 1]. A comma works as the decimal separator, and spaces and
    // exponents are allowed. Zero, negatives, values above 1, trailing junk, nan and inf are
    // refused.
    struct Case {
        const char* text;
        double value; // 0: refused
    } cases[] = {{"0.95", 0.95}, {" 1 ", 1.0}, {"0,8", 0.8}, {"1e-2", 0.01},
                 {"0", 0},       {"-0.5", 0},  {"1.01", 0},  {"abc", 0},
                 {"", 0},        {"0.9x", 0},  {"nan", 0},   {"inf", 0}};
    for (const Case& c : cases) {
        const auto e = ParseEmissivity(c.text);
        if (c.value == 0)
            EXPECT_FALSE(e) << c.text;
        else
            EXPECT_DOUBLE_EQ(e.value_or(-1), c.value) << c.text;
    }
    // The temperature in display units is appended to the prefix: 30 C is 86.0 F. A temperature of
    // -1000 gives the fixed invalid text whatever the prefix.
    EXPECT_EQ(PointNoteText("Max:", 30, kFahrenheit1), "Max: 86.0");
    EXPECT_EQ(PointNoteText("", -1000, kCelsius2), "non valido");
}

// The point tool adds one ROI per selection point (three here), each named with its temperature.
// The test-area tools reset the tool to SEL_NONE. Only the plain test area calls the build hook,
// and it expects the name "TA_5" while the count hook returns 4. Tool value 2 adds nothing but
// still clears the selection.
TEST(RoiPage, AddBySelectionTool) {
    struct Case {
        int tool;
        int added;
        int kind;
        const char* note;
        int toolAfter;
    } cases[] = {
        {SEL_RECT, 1, ROI_RECT, "", SEL_RECT},
        {SEL_ELLIPSE, 1, ROI_ELLIPSE, "", SEL_ELLIPSE},
        {SEL_OPEN_LINE, 1, ROI_LINE, "", SEL_OPEN_LINE},
        {SEL_POINT, 3, ROI_POINT, "20.00", SEL_POINT},
        {SEL_TEST_AREA, 1, ROI_TAREA, "TA_5", SEL_NONE},
        {SEL_TEST_AREA_LINKED, 1, ROI_TAREA, "north wall", SEL_NONE},
        {2, 0, 0, "", 2},
    };
    for (const Case& c : cases) {
        auto image = Thermal();
        CQuvaDoc doc;
        SelectionState sel;
        doc.SetSelTool(c.tool);
        sel.m_points[0] = {1, 1};
        sel.m_points[1] = {5, 2};
        sel.m_points[2] = {6, 8};
        sel.m_nPoints = 3;
        sel.m_rcBox = RECT{9, 7, 2, 2}; // dragged up and left
        sel.m_strLinkTA = "north wall";
        // A selected pixel, so the test can check the selection is invalidated afterwards.
        image->SelectionAddPixel(1, 1);
        int built = 0;
        // The first hook counts build calls; the second is the count hook returning 4.
        roipage::TestAreaHooks ta{[&built] { ++built; }, [] { return 4; }};
        roipage::NewRoiStyle style;
        style.colour = 0x00FF00;
        EXPECT_EQ(roipage::AddRoiFromSelection(doc, sel, *image, style, kCelsius2, ta), c.added)
            << c.tool;
        EXPECT_EQ(image->GetNumROI(), c.added);
        EXPECT_EQ(sel.m_nPoints, 0) << c.tool;
        EXPECT_FALSE(image->SelectionIsValid()) << c.tool;
        EXPECT_EQ(doc.SelTool(), c.toolAfter) << c.tool;
        EXPECT_EQ(built, c.tool == SEL_TEST_AREA ? 1 : 0);
        for (long i = 0; i < c.added; ++i) {
            const ROI_ELEM* r = image->GetROI(i);
            EXPECT_EQ(r->m_kind, c.kind) << c.tool;
            EXPECT_EQ(r->m_color, 0x00FF00u);
            EXPECT_EQ(r->GetName(), c.note) << c.tool;
            // The stored rectangle is normalised from the dragged {9, 7, 2, 2}: left is min(9, 2)
            // = 2 and bottom is max(7, 2) = 7.
            if (c.kind == ROI_RECT || c.kind == ROI_TAREA) {
                EXPECT_EQ(r->m_rect.left, 2);
                EXPECT_EQ(r->m_rect.bottom, 7);
            }
        }
    }
}

TEST(RoiPage, DeletesCapturedRoisKeepingTheOthersInOrder) {
    auto image = Thermal();
    for (int i = 1; i <= 5; ++i) {
        POINT p{i, i};
        const long k = image->AddROI(1, &p);
        image->SetROINote(k, std::to_string(i).c_str());
    }
    // Indices 1 and 3 hold the notes "2" and "4". Deleting them leaves "1", "3" and "5" in their
    // original order, and a second call finds nothing captured.
    image->SetRoiCaptured(1, 1);
    image->SetRoiCaptured(3, 1);
    EXPECT_EQ(roipage::DeleteCapturedRois(*image), 2);
    ASSERT_EQ(image->GetNumROI(), 3);
    EXPECT_EQ(image->GetROI(0)->GetName(), "1");
    EXPECT_EQ(image->GetROI(1)->GetName(), "3");
    EXPECT_EQ(image->GetROI(2)->GetName(), "5");
    EXPECT_EQ(roipage::DeleteCapturedRois(*image), 0);
}

TEST(RoiPage, ExtremePointsTrackTheImageAndWriteTheDisplayUnit) {
    auto image = Thermal();
    SetTop(*image, 4, 2, 50.0);
    SetTop(*image, 9, 10, -5.0);
    roipage::NewRoiStyle style;
    // 50 C is 122.0 F and -5 C is 23.0 F. The value is padded to five characters, hence "min:
    // 23.0". The points keep top-based rows, and m_tracking is 1 for the maximum and -1 for the
    // minimum.
    const long hot = roipage::AddMaxPoint(*image, style, kFahrenheit1);
    const long cold = roipage::AddMinPoint(*image, style, kFahrenheit1);
    ASSERT_EQ(hot, 0);
    ASSERT_EQ(cold, 1);
    EXPECT_EQ(image->GetROI(hot)->m_points[0].x, 4);
    EXPECT_EQ(image->GetROI(hot)->m_points[0].y, 2);
    EXPECT_EQ(image->GetROI(hot)->m_tracking, 1);
    EXPECT_EQ(image->GetROI(hot)->GetName(), "Max:122.0");
    EXPECT_EQ(image->GetROI(cold)->m_points[0].x, 9);
    EXPECT_EQ(image->GetROI(cold)->m_points[0].y, 10);
    EXPECT_EQ(image->GetROI(cold)->m_tracking, -1);
    EXPECT_EQ(image->GetROI(cold)->GetName(), "min: 23.0");

    // A fixed point and a point of the user's keep their places and labels.
    POINT p{0, 0};
    const long fixed = image->AddROI(1, &p);
    image->SetROINote(fixed, "door:");

    // The hot spot moves: the tracking point follows on the live refresh.
    SetTop(*image, 4, 2, 20.0);
    SetTop(*image, 12, 6, 60.0);
    // The refresh moves the maximum-tracking point to the new hottest pixel (12, 6) and rewrites
    // every note in Celsius. The user point keeps its position, and its note prefix gets the
    // current value appended.
    roipage::UpdatePointNotes(*image, kCelsius2);
    EXPECT_EQ(image->GetROI(hot)->m_points[0].x, 12);
    EXPECT_EQ(image->GetROI(hot)->m_points[0].y, 6);
    EXPECT_EQ(image->GetROI(hot)->GetName(), "Max:60.00");
    EXPECT_EQ(image->GetROI(cold)->GetName(), "Min:-5.00");
    EXPECT_EQ(image->GetROI(fixed)->m_points[0].x, 0);
    EXPECT_EQ(image->GetROI(fixed)->GetName(), "door:20.00");
}

TEST(RoiPage, SelectionPointsNeedCapturedRois) {
    auto image = Thermal();
    roipage::NewRoiStyle style;
    // Nothing captured: the maximum complains, the minimum stays silent.
    EXPECT_EQ(roipage::AddSelectionMaxPoint(*image, style, kCelsius2),
              roipage::SelectionPoint::NoSelection);
    EXPECT_EQ(roipage::AddSelectionMinPoint(*image, style, kCelsius2),
              roipage::SelectionPoint::NothingCaptured);
    EXPECT_EQ(image->GetNumROI(), 0);

    SetTop(*image, 3, 3, 40.0);  // inside the rectangle
    SetTop(*image, 14, 1, 90.0); // hotter, outside it
    SetTop(*image, 5, 4, 10.0);
    // The search is limited to the captured rectangle, so 40 at (3, 3) wins over the hotter 90 at
    // (14, 1) outside it. Both added points have m_tracking 0 and carry the "ROI" prefix.
    const long rect = image->AddROI(RECT{2, 2, 6, 6}, false, -1.0);
    image->SetRoiCaptured(rect, 1);
    EXPECT_EQ(roipage::AddSelectionMaxPoint(*image, style, kCelsius2),
              roipage::SelectionPoint::Added);
    EXPECT_EQ(roipage::AddSelectionMinPoint(*image, style, kCelsius2),
              roipage::SelectionPoint::Added);
    ASSERT_EQ(image->GetNumROI(), 3);
    EXPECT_EQ(image->GetROI(1)->m_points[0].x, 3);
    EXPECT_EQ(image->GetROI(1)->GetName(), "ROI Max:40.00");
    EXPECT_EQ(image->GetROI(1)->m_tracking, 0);
    EXPECT_EQ(image->GetROI(2)->m_points[0].x, 5);
    EXPECT_EQ(image->GetROI(2)->GetName(), "ROI min:10.00");
}

TEST(RoiPage, EmissivityEditsOutsideTheRangeAreRefused) {
    auto image = Thermal();
    POINT p{2, 2};
    const long i = image->AddROI(1, &p);
    // Each refused text leaves m_emiss at its initial -1.
    for (const char* bad : {"0", "1.2", "-1", "x", ""}) {
        EXPECT_FALSE(roipage::EditEmissivity(*image, i, bad, kCelsius2)) << bad;
        EXPECT_LT(image->GetROI(i)->m_emiss, 0.0) << bad;
    }
    EXPECT_TRUE(roipage::EditEmissivity(*image, i, "0.9", kCelsius2));
    EXPECT_DOUBLE_EQ(image->GetROI(i)->m_emiss, 0.9);
    // Index 5 has no ROI, so the edit fails.
    EXPECT_FALSE(roipage::EditEmissivity(*image, 5, "0.9", kCelsius2));
}

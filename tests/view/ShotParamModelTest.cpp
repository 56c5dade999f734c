/*
 * Tests the model behind the emissivity and background dialog, driving it the way the palette bar
 * does. Each test builds an image and opens a ShotParamModel on it with Opened. It then checks the
 * typed text with IsValid and ReadForOk, may swap in the camera's recorded values with
 * ToggleRestore, and recalculates one image with RecalcOne or several with RecalcAll. Progress and
 * log lines come back through a Sink, which Recorder captures. The thermal unit lives on the
 * global theApp, so the fixture resets it to 0 before and after each test.
 */
#include "view/ShotParamModel.h"
#include "app/core/BaseApp.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "support/CameraFiles.h"
#include "view/RoiRowFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// A 4 x 4 thermal image from 20 to 35 °C shot with emissivity 0.95 and a
// 20.5 °C background; the camera recorded 0.98 and 25 °C.
std::unique_ptr<CxImage> Thermal(double recordedEmissivity = 0.98) {
    // Pixel i sits at column i % 4 and row i / 4 with the value 20 + i, so (1, 0) holds 21 and (3,
    // 3) holds 35. The QUVA block and SetComputedWith both get 0.95 and 20.5. The TSETUP block
    // gets the recorded values, and these are what restore later shows.
    auto img = std::make_unique<CxImage>();
    EXPECT_TRUE(img->Create(4, 4, 8, kFormatIr));
    for (int i = 0; i < 16; ++i)
        img->SetThermalValue(i % 4, i / 4, 20.0 + i);
    QUVA_DATA& q = *img->GetQUVAData();
    q.SetEmissivity(0.95);
    q.SetAmbientTemp(20.5);
    img->SetComputedWith(0.95, 20.5);
    img->GetTSETUPData()->SetEmissivity(recordedEmissivity);
    img->GetTSETUPData()->SetAmbientTemp(25);
    return img;
}

// A camera file as it opens.
std::unique_ptr<CxImage> Camera(const char* name) {
    auto img = std::make_unique<CxImage>();
    EXPECT_TRUE(img->Load((ThermalDir() / "flir" / name).string(), kFormatJpg))
        << img->GetLastError();
    return img;
}

// What the view's read-out shows at a pixel (rows from the top).
double ReadOut(const CxImage& img, long x, long yTop) {
    // Callers count rows from the top, as the view does. GetYFlip turns that row into the image's
    // own row order.
    return img.GetThermalValue(x, img.GetYFlip(static_cast<std::uint32_t>(yTop)));
}

struct Stats {
    // Max and min start far outside any reading, so the first pixel replaces both.
    double mean = 0, max = -1e9, min = 1e9;
};
// The pixels of a box, corners included, straight from the image.
Stats BoxStats(const CxImage& img, const RECT& b) {
    Stats s;
    double sum = 0;
    long n = 0;
    // Both bounds are inclusive, so RECT{20, 20, 60, 50} covers 41 by 31 pixels.
    for (long y = b.top; y <= b.bottom; ++y)
        for (long x = b.left; x <= b.right; ++x) {
            const double t = ReadOut(img, x, y);
            sum += t;
            ++n;
            s.max = std::max(s.max, t);
            s.min = std::min(s.min, t);
        }
    s.mean = sum / static_cast<double>(n);
    return s;
}

void ExpectBox(const ROI_ELEM& roi, const Stats& s) {
    EXPECT_NEAR(roi.m_mean, s.mean, 0.01);
    EXPECT_NEAR(roi.m_max, s.max, 0.01);
    EXPECT_NEAR(roi.m_min, s.min, 0.01);
}

// A point ROI with its value as its note, as the ROI page adds it.
long AddPoint(CxImage& img, long x, long y) {
    const POINT p{x, y};
    const long i = img.AddROI(1, &p);
    // The note is formatted from the ROI's own m_max, so later checks can compare the name with
    // the same formatting of the recalculated value.
    img.SetROINote(
        i, roigrid::PointNoteText("", img.GetROI(i)->m_max, roigrid::CurrentUnits()).c_str());
    return i;
}

class ShotParams : public ::testing::Test {
protected:
    // theApp is shared by every test, and a test that switches to unit 1 must not leak that unit
    // into the next test.
    void SetUp() override { theApp.SetThermalUnit(0); }
    void TearDown() override { theApp.SetThermalUnit(0); }

    // A dialog opened on the image as the palette bar opens it.
    ShotParamModel Opened(CxImage& img, ShotParamModel::Edits* edits = nullptr) {
        ShotParamModel m;
        // The fields are set before Open, as the palette bar sets them. RecalcOne later converts
        // the 22 to 30 range with the new emissivity and background.
        m.m_emissivity = img.GetEmissivity();
        m.m_background = img.GetTBackGround();
        m.m_rangeMin = 22.0;
        m.m_rangeMax = 30.0;
        const ShotParamModel::Edits e = m.Open(&img);
        if (edits)
            *edits = e;
        return m;
    }
};

TEST_F(ShotParams, ValidityOfTypedValues) {
    struct Case {
        int unit;
        const char* emissivity;
        const char* background;
        bool valid;
    };
    // Unit 0 accepts backgrounds from -15 to 50 and unit 1 from 5 to 122, which is the same span:
    // -15 * 1.8 + 32 = 5 and 50 * 1.8 + 32 = 122. Emissivity runs from 0.01 to 1.00 in both units.
    // Each pair of cases straddles one bound.
    const Case cases[] = {
        {0, "0.01", "20", true},   {0, "1.00", "20", true},  {0, "0.009", "20", false},
        {0, "1.01", "20", false},  {0, "0.95", "-15", true}, {0, "0.95", "50", true},
        {0, "0.95", "-16", false}, {0, "0.95", "51", false}, {1, "0.95", "5", true},
        {1, "0.95", "122", true},  {1, "0.95", "4", false},  {1, "0.95", "123", false},
    };
    auto img = Thermal();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.unit << " " << c.emissivity << " " << c.background);
        theApp.SetThermalUnit(c.unit);
        ShotParamModel m = Opened(*img);
        EXPECT_EQ(m.IsValid(c.emissivity, c.background), c.valid);
        // ReadForOk must agree with IsValid: valid text gives Run, and invalid text gives any
        // other result.
        const auto check = m.ReadForOk(c.emissivity, c.background);
        if (c.valid)
            EXPECT_EQ(check, ShotParamModel::OkCheck::Run);
        else
            EXPECT_NE(check, ShotParamModel::OkCheck::Run);
    }
}

TEST_F(ShotParams, UntouchedDialogStaysDisabledAndKeepsTheExactValue) {
    auto img = Thermal();
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        theApp.SetThermalUnit(unit);
        ShotParamModel::Edits e;
        ShotParamModel m = Opened(*img, &e);
        EXPECT_EQ(e.emissivity, "0.95");
        // The 20.5 background shows as whole degrees: 20 in unit 0, and 69 in unit 1 because 20.5
        // * 1.8 + 32 = 68.9.
        EXPECT_EQ(e.background, unit == 0 ? "  20" : "  69");
        // Text equal to what Open wrote counts as untouched. OK then stays disabled, ReadForOk
        // returns Unchanged, and m_background keeps the exact 20.5 rather than the shown 20.
        EXPECT_FALSE(m.IsValid(e.emissivity, e.background));
        EXPECT_EQ(m.ReadForOk(e.emissivity, e.background), ShotParamModel::OkCheck::Unchanged);
        EXPECT_EQ(m.m_background, 20.5);
        // Setting m_applyAll makes the same untouched text valid.
        m.m_applyAll = true;
        EXPECT_TRUE(m.IsValid(e.emissivity, e.background));
    }
}

TEST_F(ShotParams, RangeMessages) {
    auto img = Thermal();
    ShotParamModel m = Opened(*img);
    EXPECT_EQ(m.ReadForOk("0.95", "60"), ShotParamModel::OkCheck::BackgroundOutOfRange);
    EXPECT_EQ(m.m_background, 60.0); // the typed values become the dialog's
    // The message is resource string 326 followed by the bounds in the current unit, each padded
    // to a width of four.
    EXPECT_EQ(ShotParamModel::BackgroundRangeMessage(),
              theApp.LoadResString(326) + " [ -15-  50] °C");
    EXPECT_EQ(m.ReadForOk("1.01", "20"), ShotParamModel::OkCheck::EmissivityOutOfRange);
    EXPECT_EQ(ShotParamModel::EmissivityRangeMessage(), theApp.LoadResString(327));
    theApp.SetThermalUnit(1);
    EXPECT_EQ(ShotParamModel::BackgroundRangeMessage(),
              theApp.LoadResString(326) + " [   5- 122] °F");
}

TEST_F(ShotParams, RestoreShowsTheRecordedValuesAndBack) {
    auto img = Thermal();
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        theApp.SetThermalUnit(unit);
        ShotParamModel m = Opened(*img);
        ShotParamModel::Edits e;
        // ToggleRestore(true) fills the edits with the recorded 0.98 and 25, shown as 77 in unit 1
        // (25 * 1.8 + 32), and disables them. Turning it off puts back what Open showed and
        // enables the edits again.
        ASSERT_TRUE(m.ToggleRestore(true, img.get(), e));
        EXPECT_TRUE(m.m_restore);
        EXPECT_EQ(e.emissivity, "0.98");
        EXPECT_EQ(e.background, unit == 0 ? "  25" : "  77");
        EXPECT_FALSE(e.enabled);
        EXPECT_TRUE(m.IsValid(e.emissivity, e.background));
        ASSERT_TRUE(m.ToggleRestore(false, img.get(), e));
        EXPECT_FALSE(m.m_restore);
        EXPECT_EQ(e.emissivity, "0.95");
        EXPECT_EQ(e.background, unit == 0 ? "  20" : "  69");
        EXPECT_TRUE(e.enabled);
    }
    ShotParamModel m = Opened(*img);
    ShotParamModel::Edits e{"x", "y", true};
    // Without an image, ToggleRestore fails and leaves the edits as they were.
    EXPECT_FALSE(m.ToggleRestore(true, nullptr, e));
    EXPECT_EQ(e.emissivity, "x");
}

// Collects each log line and progress value that the model reports through its Sink.
struct Recorder {
    std::vector<std::string> log;
    std::vector<int> progress;
    ShotParamModel::Sink Sink() {
        return {[this](const std::string& l) { log.push_back(l); },
                [this](int p) { progress.push_back(p); }};
    }
};

TEST_F(ShotParams, OneImageRecalculatesAndConvertsTheRange) {
    auto img = Thermal();
    ShotParamModel m = Opened(*img);
    ASSERT_EQ(m.ReadForOk("0.80", "10"), ShotParamModel::OkCheck::Run);
    // The expected values come from the image's own conversion and are taken before the
    // recalculation changes the image.
    const double lo = img->Temp2NewTemp_ET(22.0, 0.8, 10.0);
    const double hi = img->Temp2NewTemp_ET(30.0, 0.8, 10.0);
    const double pixel = img->Temp2NewTemp_ET(img->GetThermalValue(1, 0), 0.8, 10.0);
    int views = 0;
    Recorder r;
    // A target carries the image, the name used in log lines, a busy flag and a callback that
    // refreshes views; that callback must run exactly once.
    EXPECT_TRUE(m.RecalcOne({img.get(), "a.sit", false, [&] { ++views; }}, r.Sink()));
    EXPECT_EQ(img->GetEmissivity(), 0.8);
    EXPECT_NEAR(img->GetThermalValue(1, 0), pixel, 1e-3);
    EXPECT_NEAR(img->GetQUVAData()->GetRangeMin(), lo, 1e-9);
    EXPECT_NEAR(img->GetQUVAData()->GetRangeMax(), hi, 1e-9);
    EXPECT_EQ(views, 1);
    // One image reports progress at 0, 50 and 100. The log opens with resource string 325 on a
    // line of its own.
    EXPECT_EQ(r.progress, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(r.log.front(), theApp.LoadResString(325) + "\n");
}

TEST_F(ShotParams, RoisFollowTheTemperaturesAfterEveryRecalculation) {
    // A point where the camera's software reads 32.49 °C, a rectangle, and a
    // rectangle with an emissivity of its own.
    auto img = Camera("test_image.jpg");
    auto reference = Camera("test_image.jpg"); // never recalculated
    const RECT box{70, 50, 90, 65}, own{10, 10, 40, 30};
    const long point = AddPoint(*img, 80, 60);
    // The last argument is the ROI's emissivity: -1.0 for the plain rectangle and 0.70 for the one
    // with an emissivity of its own.
    const long rect = img->AddROI(box, false, -1.0);
    const long ownRect = img->AddROI(own, false, 0.70);
    ASSERT_NEAR(img->GetROI(point)->m_max, 32.49, 0.01);

    // The ROI with its own emissivity reads what the whole image reads when
    // recalculated at that emissivity, whatever the image's own emissivity.
    const auto expectOwn = [&](double background) {
        // The comparison image is a copy of the untouched camera file recalculated at 0.70 and the
        // given background. It therefore does not depend on what the test image has been through.
        CxImage at(*reference, true, false, false);
        ASSERT_TRUE(at.MakeTempC(0.70, background));
        ExpectBox(*img->GetROI(ownRect), BoxStats(at, own));
    };
    const auto expectAll = [&](double background) {
        const ROI_ELEM& p = *img->GetROI(point);
        // The point ROI must match the pixel under it, and its name must be the note text of its
        // new value.
        EXPECT_NEAR(p.m_max, ReadOut(*img, 80, 60), 0.01);
        EXPECT_EQ(p.GetName(), roigrid::PointNoteText("", p.m_max, roigrid::CurrentUnits()));
        ExpectBox(*img->GetROI(rect), BoxStats(*img, box));
        expectOwn(background);
    };
    const double recordedBackground = img->GetTBackGround();
    Recorder r;

    // One image: 0.95 -> 0.80.
    ShotParamModel m = Opened(*img);
    ASSERT_EQ(m.ReadForOk("0.80", "7"), ShotParamModel::OkCheck::Run);
    ASSERT_TRUE(m.RecalcOne({img.get(), "test_image.jpg", false, {}}, r.Sink()));
    // Going from 0.95 to 0.80 must move the point from 32.49 to above 36, so a ROI left at its old
    // value fails the next checks.
    EXPECT_GT(ReadOut(*img, 80, 60), 36.0);
    expectAll(7.0);

    // Restore: the camera's values again.
    ShotParamModel restore = Opened(*img);
    ShotParamModel::Edits e;
    ASSERT_TRUE(restore.ToggleRestore(true, img.get(), e));
    // Restore puts the recorded values into the edits, so ReadForOk treats them as typed text and
    // returns Run.
    ASSERT_EQ(restore.ReadForOk(e.emissivity, e.background), ShotParamModel::OkCheck::Run);
    ASSERT_TRUE(restore.RecalcOne({img.get(), "test_image.jpg", false, {}}, r.Sink()));
    // Back at the recorded values, the point must read 32.49 again, as it did when the file was
    // opened.
    EXPECT_NEAR(img->GetROI(point)->m_max, 32.49, 0.01);
    expectAll(recordedBackground);

    // Every open image, each with its own ROIs.
    auto other = Camera("FLIR_E40.jpg");
    const long p1 = AddPoint(*other, 10, 10);
    const long p2 = AddPoint(*other, 150, 110);
    const long r3 = other->AddROI(RECT{20, 20, 60, 50}, false, -1.0);
    // The model is opened on img only, yet RecalcAll applies the typed values to both targets and
    // returns 2, the number of images recalculated.
    ShotParamModel all = Opened(*img);
    all.m_applyAll = true;
    ASSERT_EQ(all.ReadForOk("0.85", "12"), ShotParamModel::OkCheck::Run);
    ASSERT_EQ(all.RecalcAll({{img.get(), "a", false, {}}, {other.get(), "b", false, {}}}, r.Sink()),
              2);
    expectAll(12.0);
    EXPECT_NEAR(other->GetROI(p1)->m_max, ReadOut(*other, 10, 10), 0.01);
    EXPECT_NEAR(other->GetROI(p2)->m_max, ReadOut(*other, 150, 110), 0.01);
    ExpectBox(*other->GetROI(r3), BoxStats(*other, RECT{20, 20, 60, 50}));
}

TEST_F(ShotParams, AllImagesReachOneHundredAndSkipBusyAndRefusedOnes) {
    std::vector<std::unique_ptr<CxImage>> images;
    std::vector<ShotParamModel::Target> targets;
    for (int i = 0; i < 10; ++i) {
        images.push_back(Thermal());
        targets.push_back({images.back().get(), "img" + std::to_string(i), false, {}});
    }
    // All ten untouched images must take 0.90. Progress must end at 100, and its tenth entry must
    // already be 100.
    ShotParamModel m = Opened(*images.front());
    m.m_applyAll = true;
    ASSERT_EQ(m.ReadForOk("0.90", "20"), ShotParamModel::OkCheck::Run);
    Recorder r;
    EXPECT_EQ(m.RecalcAll(targets, r.Sink()), 10);
    EXPECT_EQ(r.progress.back(), 100);
    EXPECT_EQ(r.progress[9], 100);
    for (const auto& img : images)
        EXPECT_EQ(img->GetEmissivity(), 0.9);

    // Restore: an image whose recorded emissivity the library refuses, and
    // a busy one, are logged and not counted.
    auto refused = Thermal(0.0);
    auto busy = Thermal();
    auto good = Thermal();
    ShotParamModel again = Opened(*good);
    Recorder r2;
    ShotParamModel::Edits e;
    ASSERT_TRUE(again.ToggleRestore(true, good.get(), e));
    // The refused image and the busy one both keep 0.95, and each gets a log line that starts with
    // its name. Only good.sit counts toward the returned 1, and progress reports just 10 and 100.
    const int done = again.RecalcAll({{refused.get(), "refused.sit", false, {}},
                                      {busy.get(), "busy.sit", true, {}},
                                      {good.get(), "good.sit", false, {}}},
                                     r2.Sink());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(good->GetEmissivity(), 0.98);
    EXPECT_EQ(refused->GetEmissivity(), 0.95);
    EXPECT_EQ(busy->GetEmissivity(), 0.95);
    EXPECT_EQ(r2.progress, (std::vector<int>{10, 100}));
    // The log lines are joined first so that one search can span line breaks.
    std::string log;
    for (const auto& l : r2.log)
        log += l;
    EXPECT_NE(log.find("refused.sit: " + theApp.LoadResString(206) + ": "), std::string::npos)
        << log;
    EXPECT_NE(log.find("busy.sit: busy"), std::string::npos) << log;
}

} // namespace

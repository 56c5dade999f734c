#include "palette/PaletteBarModel.h"
#include "app/core/BaseApp.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/ClosingDocument.h"
#include "document/Project.h"
#include "palette/RangeSliderModel.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "support/DocumentFixture.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <optional>

namespace {

// A 4 x 4 thermal image from lo to hi with its statistics, a display range
// and a camera set-up (measuring -20..120, display 15..40).
void FillThermal(CxImage& img, double lo, double hi) {
    ASSERT_TRUE(img.Create(4, 4, 8, kFormatIr));
    for (int i = 0; i < 16; ++i)
        img.SetThermalValue(i % 4, i / 4, lo + (hi - lo) * i / 15.0);
    ASSERT_TRUE(img.CalcThermalStat());
    QUVA_DATA& q = *img.GetQUVAData();
    q.SetEmissivity(0.95);
    q.SetAmbientTemp(20);
    q.SetScaleMin(0);
    q.SetScaleMax(100);
    q.SetRangeMin(60);
    q.SetRangeMax(80);
    TSETUP_DATA& t = *img.GetTSETUPData();
    t.SetRangeMin(-20);
    t.SetRangeMax(120);
    t.SetDisplayMin(15);
    t.SetDisplayMax(40);
}

class BarModel : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.SetThermalUnit(0);
        dllVar.decimals = 2;
        FillThermal(image, 20.3, 35.7);
        model.targets = [this](bool all) {
            std::vector<PaletteBarModel::Target> out{{&image, [this] { ++viewUpdates; }}};
            if (all && other)
                out.push_back({other, nullptr});
            return out;
        };
        slider.notify = [this](int code) { model.OnRangeChanged(code); };
    }
    void TearDown() override {
        theApp.SetThermalUnit(0);
        theApp.m_project.reset();
    }
    std::pair<double, double> SliderRange() const {
        double a = 0, b = 0;
        slider.GetRange(a, b);
        return {a, b};
    }

    CxImage image;
    CxImage* other = nullptr;
    int viewUpdates = 0;
    RangeSliderModel slider;
    PaletteBarModel model{slider};
};

} // namespace

TEST_F(BarModel, LoadingCopiesTheRecordAndProgramsTheSlider) {
    ASSERT_TRUE(model.LoadFromImage(&image, false));
    EXPECT_DOUBLE_EQ(model.Tmin(), 60);
    EXPECT_DOUBLE_EQ(model.Tmax(), 80);
    EXPECT_EQ(SliderRange(), (std::pair<double, double>{60, 80}));
    EXPECT_NEAR(model.ImageMin(), 20.3, 1e-5);
    EXPECT_NEAR(model.ImageMax(), 35.7, 1e-5);
    // The same image again is only refreshed; forced, it is reloaded.
    EXPECT_FALSE(model.LoadFromImage(&image, false));
    EXPECT_TRUE(model.LoadFromImage(&image, true));
    EXPECT_FALSE(model.LoadFromImage(nullptr, false));
    EXPECT_FALSE(model.HasImage());
}

TEST_F(BarModel, AutomaticRangeFromAStaleSliderEndsOnTheImage) {
    // The slider sits at 60-80, outside the new scale 18-38: programming the
    // scale first must not leave 38-38 behind.
    ASSERT_TRUE(model.LoadFromImage(&image, false));
    model.AutoRange(true);
    EXPECT_NEAR(model.Tmin(), 20.3, 1e-5);
    EXPECT_NEAR(model.Tmax(), 35.7, 1e-5);
    EXPECT_DOUBLE_EQ(model.ScaleMax(), 38);
    EXPECT_DOUBLE_EQ(model.ScaleMin(), 18);
    const auto [lo, hi] = SliderRange();
    EXPECT_NEAR(lo, 20.3, 1e-5);
    EXPECT_NEAR(hi, 35.7, 1e-5);
    EXPECT_TRUE(model.m_bAutoChecked);
}

TEST_F(BarModel, AutomaticRangeMarginIsAtLeastOneDegree) {
    struct Case {
        double lo, hi, scaleMin, scaleMax;
    } cases[] = {{20.3, 35.7, 18, 38}, {20, 24, 19, 25}, {-10, 70, -20, 80}};
    for (const Case& c : cases) {
        CxImage img;
        FillThermal(img, c.lo, c.hi);
        model.LoadFromImage(&img, true);
        model.AutoRange(true);
        EXPECT_DOUBLE_EQ(model.ScaleMin(), c.scaleMin) << c.lo;
        EXPECT_DOUBLE_EQ(model.ScaleMax(), c.scaleMax) << c.lo;
    }
    // Unchecking does nothing to the range.
    const double tmin = model.Tmin();
    model.AutoRange(false);
    EXPECT_EQ(model.Tmin(), tmin);
}

TEST_F(BarModel, CameraRangeAndTheGainChoiceHoldInBothUnits) {
    for (int unit : {0, 1}) {
        theApp.SetThermalUnit(unit);
        FillThermal(image, 20.3, 35.7);
        ASSERT_TRUE(model.LoadFromImage(&image, true));
        model.CameraRange(true);
        EXPECT_NEAR(model.ScaleMin(), theApp.CelsiusToUnit(-20), 1e-9) << unit;
        EXPECT_NEAR(model.ScaleMax(), theApp.CelsiusToUnit(120), 1e-9);
        EXPECT_NEAR(model.Tmin(), theApp.CelsiusToUnit(15), 1e-9);
        EXPECT_NEAR(model.Tmax(), theApp.CelsiusToUnit(40), 1e-9);
        EXPECT_TRUE(model.m_bCameraChecked);
        // Applied with the camera's display range: the library's mode 2,
        // even though 15 °C went through Fahrenheit and back.
        EXPECT_EQ(image.GetQUVAData()->GetGainMode(), 2) << unit;
    }
}

TEST_F(BarModel, GainChoiceFollowsTheRange) {
    struct Case {
        double tmin, tmax; // Celsius
        int mode;
    } cases[] = {
        {20.3, 35.7, 1}, // the image's own range
        {15, 40, 2},     // camera display range
        {-20, 120, 3},   // camera measuring range
        {22, 30, 0},     // anything else
    };
    for (int unit : {0, 1}) {
        theApp.SetThermalUnit(unit);
        for (const Case& c : cases) {
            FillThermal(image, 20.3, 35.7);
            ASSERT_TRUE(model.LoadFromImage(&image, true));
            // The image statistics as floats: take the bar's own view of them.
            const double tmin = c.mode == 1 ? model.ImageMin() : theApp.CelsiusToUnit(c.tmin);
            const double tmax = c.mode == 1 ? model.ImageMax() : theApp.CelsiusToUnit(c.tmax);
            model.Record().SetRangeMin(tmin);
            model.Record().SetRangeMax(tmax);
            EXPECT_EQ(model.ApplyToImage(image), c.mode) << unit << " " << c.tmin;
            // Nothing changed: no second rendering.
            EXPECT_EQ(model.ApplyToImage(image), -1);
        }
    }
}

// A record no bar has shown (a converted camera file) holds 0 at both ends of
// its scale: the bar's scale becomes the image's own temperatures, widened to
// the display range, while the image's record stays as read.
TEST_F(BarModel, ARecordWithoutAScaleTakesTheImagesTemperatures) {
    for (int unit : {0, 1}) {
        theApp.SetThermalUnit(unit);
        for (const auto& [lo, hi] : {std::pair{3.0, 5.98}, std::pair{-12.0, -3.0}}) {
            SCOPED_TRACE(::testing::Message() << unit << " " << lo << ".." << hi);
            FillThermal(image, lo, hi);
            QUVA_DATA& q = *image.GetQUVAData();
            q.SetScaleMin(0);
            q.SetScaleMax(0);
            q.SetRangeMin(lo);
            q.SetRangeMax(hi);
            ASSERT_TRUE(model.LoadFromImage(&image, true));
            EXPECT_NEAR(model.ScaleMin(), theApp.CelsiusToUnit(lo), 1e-5);
            EXPECT_NEAR(model.ScaleMax(), theApp.CelsiusToUnit(hi), 1e-5);
            EXPECT_EQ(q.GetScaleMin(), 0);
            EXPECT_EQ(q.GetScaleMax(), 0);
            // A display range narrower than the image: the scale still
            // reaches every temperature of the image.
            q.SetScaleMin(0);
            q.SetScaleMax(0);
            q.SetRangeMin(lo + 1);
            q.SetRangeMax(hi - 1);
            ASSERT_TRUE(model.LoadFromImage(&image, true));
            EXPECT_NEAR(model.ScaleMin(), theApp.CelsiusToUnit(lo), 1e-5);
            EXPECT_NEAR(model.ScaleMax(), theApp.CelsiusToUnit(hi), 1e-5);
        }
    }
}

TEST_F(BarModel, TypedRangeAndItsRefusals) {
    ASSERT_TRUE(model.LoadFromImage(&image, false));
    EXPECT_TRUE(model.TypedRange("40", " 25.5"));
    EXPECT_DOUBLE_EQ(model.Tmin(), 25.5);
    EXPECT_DOUBLE_EQ(model.Tmax(), 40);
    EXPECT_FALSE(model.TypedRange("", "10"));
    EXPECT_DOUBLE_EQ(model.Tmin(), 25.5);
    // A minimum above the maximum: the slider keeps its range and gives it back.
    EXPECT_TRUE(model.TypedRange("10", "30"));
    EXPECT_DOUBLE_EQ(model.Tmin(), 25.5);
    EXPECT_DOUBLE_EQ(model.Tmax(), 40);
}

TEST_F(BarModel, ScaleRangeRefusesPairsOutsideOrInverted) {
    ASSERT_TRUE(model.LoadFromImage(&image, false));
    model.AutoRange(true);                     // scale 18..38
    EXPECT_FALSE(model.SetScaleRange(60, 50)); // 50 not below 38
    EXPECT_FALSE(model.SetScaleRange(10, 5));  // 10 not above 18
    EXPECT_FALSE(model.SetScaleRange(25, 30)); // inverted
    EXPECT_DOUBLE_EQ(model.ScaleMin(), 18);
    EXPECT_TRUE(model.SetScaleRange(50, 0));
    EXPECT_DOUBLE_EQ(model.ScaleMax(), 50);
    EXPECT_DOUBLE_EQ(model.ScaleMin(), 0);
    double a = 0, b = 0;
    slider.GetExtent(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 50);
    model.m_bReady = false;
    EXPECT_FALSE(model.SetScaleRange(60, -10));
}

TEST_F(BarModel, ScanClimbsThroughTheImageAndWraps) {
    FillThermal(image, 15, 40);
    ASSERT_TRUE(model.LoadFromImage(&image, true));
    model.TypedRange("30", "20");
    model.SetScanSpeed("1");
    model.StartScan();
    std::vector<std::pair<double, double>> seen;
    for (int i = 0; i < 37; ++i) {
        model.ScanStep();
        seen.emplace_back(model.Tmin(), model.Tmax());
    }
    EXPECT_EQ(seen.front(), (std::pair<double, double>{5, 15}));
    EXPECT_EQ(seen[1], (std::pair<double, double>{6, 16}));
    EXPECT_EQ(seen[35], (std::pair<double, double>{40, 50}));
    EXPECT_EQ(seen[36], (std::pair<double, double>{5, 15}));
}

TEST_F(BarModel, TextsUseTheDecimalsAndTheUnit) {
    ASSERT_TRUE(model.LoadFromImage(&image, false));
    model.TypedRange("35.5", "20.25");
    dllVar.decimals = 1;
    EXPECT_EQ(model.RangeText(), "Tmax: 35.5\nTmin: 20.2\nRange: 15.2\n");
    dllVar.decimals = 2;
    EXPECT_EQ(model.RangeText(), "Tmax:35.50\nTmin:20.25\nRange:15.25\n");
    dllVar.decimals = 0;
    EXPECT_EQ(model.RangeText(), "Tmax:  36\nTmin:  20\nRange:  15\n");
    dllVar.decimals = 2;

    // The deviation is a difference: scaled by 1.8 in Fahrenheit, no +32.
    const double devC = image.GetQUVAData()->GetTempDev();
    theApp.SetThermalUnit(1);
    ASSERT_TRUE(model.LoadFromImage(&image, true));
    EXPECT_NEAR(model.Record().GetTempDev(), devC * 1.8, 1e-9);
    const std::string text = model.ImageText("IR_1");
    EXPECT_NE(text.find("\nIR_1\n"), std::string::npos);
    EXPECT_NE(text.find("°F"), std::string::npos);
    EXPECT_NE(text.find("Emiss:0.95\n"), std::string::npos);
    EXPECT_NE(text.find("Tbg: 68 °F"), std::string::npos);
}

// After a change of unit the bar reloads, forced or not, and shows what a bar
// loaded in the new unit shows; the range applied unchanged from its edits
// leaves the image's record as it was.
TEST_F(BarModel, AChangeOfUnitShowsEveryFigureInTheNewUnitAndKeepsTheRange) {
    const struct {
        int from, to;
        bool force;
        int decimals;
        const char *maxText, *minText, *rangeText;
    } cases[] = {
        {0, 1, false, 2, "93.99", "62.11", "Tmax:93.99\nTmin:62.11\nRange:31.88\n"},
        {0, 1, true, 2, "93.99", "62.11", "Tmax:93.99\nTmin:62.11\nRange:31.88\n"},
        {1, 0, false, 2, "34.44", "16.73", "Tmax:34.44\nTmin:16.73\nRange:17.71\n"},
        {1, 0, true, 2, "34.44", "16.73", "Tmax:34.44\nTmin:16.73\nRange:17.71\n"},
        // Edits rounded to whole degrees still stand for the range they show.
        {0, 1, false, 0, "94", "62", "Tmax:  94\nTmin:  62\nRange:  32\n"},
        {1, 0, false, 0, "34", "17", "Tmax:  34\nTmin:  17\nRange:  18\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << "->" << c.to << " force " << c.force
                                          << " decimals " << c.decimals);
        dllVar.decimals = c.decimals;
        theApp.SetThermalUnit(c.from);
        FillThermal(image, 20.3, 35.7);
        QUVA_DATA& q = *image.GetQUVAData();
        q.SetRangeMin(16.73);
        q.SetRangeMax(34.44);
        image.SetThermalUnit(c.from);
        ASSERT_TRUE(model.LoadFromImage(&image, true));

        // As the configuration dialog does: the unit, then each image's.
        theApp.SetThermalUnit(c.to);
        image.SetThermalUnit(c.to);
        const QUVA_DATA before = q;
        EXPECT_TRUE(model.LoadFromImage(&image, c.force));
        EXPECT_EQ(model.TypedMaxText(), c.maxText);
        EXPECT_EQ(model.TypedMinText(), c.minText);
        EXPECT_EQ(model.RangeText(), c.rangeText);
        const double u = c.to != 0 ? 1.8 : 1.0;
        const QUVA_DATA& r = model.Record();
        EXPECT_NEAR(r.GetRangeSpan(), (34.44 - 16.73) * u, 1e-9);
        EXPECT_NEAR(model.ScaleMax(), theApp.CelsiusToUnit(q.GetScaleMax()), 1e-9);
        EXPECT_NEAR(model.ScaleMin(), theApp.CelsiusToUnit(q.GetScaleMin()), 1e-9);
        EXPECT_NEAR(model.ImageMax(), theApp.CelsiusToUnit(q.GetTempMax()), 1e-9);
        EXPECT_NEAR(r.GetTempMean(), theApp.CelsiusToUnit(q.GetTempMean()), 1e-9);
        // A deviation takes the unit's scale, not its offset.
        EXPECT_NEAR(r.GetTempDev(), q.GetTempDev() * u, 1e-9);
        EXPECT_NEAR(r.GetAmbientTemp(), theApp.CelsiusToUnit(20), 1e-9);
        double lo = 0, hi = 0;
        slider.GetRange(lo, hi);
        EXPECT_NEAR(lo, theApp.CelsiusToUnit(16.73), 1e-9);
        EXPECT_NEAR(hi, theApp.CelsiusToUnit(34.44), 1e-9);

        // Every text as a bar that first met the image in the new unit.
        RangeSliderModel freshSlider;
        PaletteBarModel fresh{freshSlider};
        fresh.targets = nullptr;
        freshSlider.notify = [&](int code) { fresh.OnRangeChanged(code); };
        ASSERT_TRUE(fresh.LoadFromImage(&image, true));
        EXPECT_EQ(model.ImageText("IR_1"), fresh.ImageText("IR_1"));
        EXPECT_EQ(model.RangeText(), fresh.RangeText());
        EXPECT_EQ(model.TypedMaxText(), fresh.TypedMaxText());

        // Filter on the edits as they are changes nothing in the image.
        EXPECT_TRUE(model.TypedRange(model.TypedMaxText(), model.TypedMinText()));
        EXPECT_NEAR(q.GetRangeMin(), 16.73, 0.01);
        EXPECT_NEAR(q.GetRangeMax(), 34.44, 0.01);
        EXPECT_TRUE(q == before);
        // Nor does a reload that finds the unit it loaded in.
        EXPECT_FALSE(model.LoadFromImage(&image, false));
    }
}

TEST_F(BarModel, ANewImageAtTheAddressOfTheOldIsLoaded) {
    std::optional<CxImage> slot;
    slot.emplace();
    FillThermal(*slot, 20, 30);
    ASSERT_TRUE(model.LoadFromImage(&*slot, false));
    slot.reset();
    slot.emplace();
    FillThermal(*slot, 50, 90);
    EXPECT_TRUE(model.LoadFromImage(&*slot, false));
    EXPECT_NEAR(model.ImageMax(), 90, 1e-5);
}

TEST_F(BarModel, ApplyToAllSavesTheProjectOnceAndReportsFailure) {
    const auto dir = std::filesystem::temp_directory_path() / "orx_palette_bar_project";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    theApp.m_project = std::make_shared<Project>();
    theApp.m_project->New();
    ASSERT_TRUE(theApp.m_project->Save((dir / "p.prj").string()));
    std::filesystem::remove(dir / "p.prj");

    CxImage second;
    FillThermal(second, 10, 20);
    other = &second;
    model.m_bApplyAll = true;
    int changes = 0;
    model.projectChanged = [&] { ++changes; };
    ASSERT_TRUE(model.LoadFromImage(&image, false));
    EXPECT_FALSE(model.ProjectSaveDue()) << "loading is not a change of the user";

    for (int i = 0; i < 5; ++i)
        model.TypedRange(std::to_string(40 + i), "25");
    EXPECT_EQ(changes, 5);
    EXPECT_FALSE(std::filesystem::exists(dir / "p.prj")) << "no save on every change";
    EXPECT_DOUBLE_EQ(theApp.m_project->GetQuvaData().GetRangeMax(), 44);
    EXPECT_DOUBLE_EQ(second.GetQUVAData()->GetRangeMax(), 44);
    EXPECT_EQ(model.FlushProjectSave(), PaletteBarModel::SaveResult::Saved);
    EXPECT_TRUE(std::filesystem::exists(dir / "p.prj"));
    EXPECT_EQ(model.FlushProjectSave(), PaletteBarModel::SaveResult::Nothing);

    // The same settings again change nothing and save nothing.
    model.ApplyPalette();
    EXPECT_FALSE(model.ProjectSaveDue());

    std::filesystem::remove_all(dir);
    model.TypedRange("45", "25");
    EXPECT_EQ(model.FlushProjectSave(), PaletteBarModel::SaveResult::Failed);
}

TEST_F(BarModel, WithoutApplyToAllOnlyTheActiveImageChanges) {
    theApp.m_project = std::make_shared<Project>();
    theApp.m_project->New();
    const QUVA_DATA before = theApp.m_project->GetQuvaData();
    CxImage second;
    FillThermal(second, 10, 20);
    other = &second;
    ASSERT_TRUE(model.LoadFromImage(&image, false));
    model.TypedRange("33", "22");
    EXPECT_DOUBLE_EQ(image.GetQUVAData()->GetRangeMax(), 33);
    EXPECT_DOUBLE_EQ(second.GetQUVAData()->GetRangeMax(), 80);
    EXPECT_TRUE(theApp.m_project->GetQuvaData() == before);
    EXPECT_FALSE(model.ProjectSaveDue());
    EXPECT_GT(viewUpdates, 0);
}

TEST_F(BarModel, ScaleShowsZonesAtTheirCelsiusPlaceInEitherUnit) {
    ThermPal pal = image.GetThermPal();
    std::array<RGBQUAD, 256> grey;
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    pal.SetPalette(grey);
    pal.SetIsoOn(true);
    pal.SetMode(ThermPal::kModeCustom);
    pal.SetZone(0, ThermZone{true, 0, 65.0f, 70.0f, RGBQUAD{255, 0, 0, 0}});
    pal.SetNumSeg(1);
    image.SetThermPal(pal);
    // The display range is 60-80 C: the zone covers entries 64 to 127.
    const auto want = pal.RenderIsoPalette(60, 80);
    ASSERT_EQ(want[64], (RGBQUAD{255, 0, 0, 0}));
    ASSERT_EQ(want[128], (RGBQUAD{128, 128, 128, 0}));
    for (int unit : {0, 1}) {
        theApp.SetThermalUnit(unit);
        ASSERT_TRUE(model.LoadFromImage(&image, true));
        EXPECT_EQ(model.ScaleColours(), want) << "unit " << unit;
        model.ApplyPalette();
        EXPECT_EQ(model.ScaleColours(), want) << "unit " << unit;
    }
}

// The thumbs set the blend range, which a drawing of the blend takes; the
// picture stays the thermogram rendered whole.
TEST_F(BarModel, BlendThumbsSetTheImagesBlendRangeAndLeaveItsPictureWhole) {
    // 20.3 .. 35.7 over 16 pixels, a photograph as large behind it.
    Fusion::Picture photo;
    photo.width = 4;
    photo.height = 4;
    photo.bgr.assign(4 * 4 * 3, 90);
    image.GetFusionData()->SetBase(photo);
    image.SetMixDisplayOn(true);
    ASSERT_TRUE(model.LoadFromImage(&image, true));
    // Nothing set yet: the image's own range stands for the blend range.
    double lo = 0, hi = 0;
    slider.GetBlendRange(lo, hi);
    EXPECT_NEAR(lo, 20.3, 1e-4);
    EXPECT_NEAR(hi, 35.7, 1e-4);

    // The thumbs in Fahrenheit land in the image in Celsius.
    for (int unit : {0, 1}) {
        theApp.SetThermalUnit(unit);
        ASSERT_TRUE(model.LoadFromImage(&image, true));
        slider.SetRange(theApp.CelsiusToUnit(20), theApp.CelsiusToUnit(40));
        slider.SetBlendRange(theApp.CelsiusToUnit(25), theApp.CelsiusToUnit(30));
        model.OnRangeChanged(6);
        image.GetMixRange(lo, hi);
        EXPECT_NEAR(lo, 25, 1e-9) << unit;
        EXPECT_NEAR(hi, 30, 1e-9) << unit;
        CxImage off(image);
        off.SetMixDisplayOn(false);
        ASSERT_TRUE(off.MakeThermalGain(0, false));
        CxImage drawn(image);
        ASSERT_TRUE(drawn.MarkMixSeeThrough());
        int clear = 0;
        for (int i = 0; i < 16; ++i) {
            const double t = image.GetThermalValue(i % 4, i / 4);
            const int index = image.GetPixelIndex(i % 4, i / 4);
            EXPECT_EQ(index, off.GetPixelIndex(i % 4, i / 4)) << t;
            const bool covered = t >= 25 && t <= 30;
            clear += !covered;
            EXPECT_EQ(drawn.GetPixelIndex(i % 4, i / 4), covered ? std::max(index, 1) : 0) << t;
        }
        EXPECT_GT(clear, 0);
        EXPECT_LT(clear, 16);
    }
    // Without a photograph the thumbs leave the image alone.
    CxImage plain;
    FillThermal(plain, 20.3, 35.7);
    ASSERT_TRUE(model.LoadFromImage(&plain, true));
    slider.SetBlendRange(26, 27);
    model.OnRangeChanged(6);
    model.ApplyToImage(plain);
    plain.GetMixRange(lo, hi);
    EXPECT_NEAR(lo, 20.3, 1e-4);
}

namespace {

std::array<RGBQUAD, 256> PictureColours(const CxImage& image) {
    std::array<RGBQUAD, 256> out{};
    for (int i = 0; i < 256; ++i)
        out[std::size_t(i)] = image.GetPaletteColor(std::uint8_t(i));
    return out;
}

// What an image shows over its display range: its thermal palette rendered.
std::array<RGBQUAD, 256> Rendered(const CxImage& image) {
    const QUVA_DATA& q = *image.GetQUVAData();
    return image.GetThermPal().RenderIsoPalette(q.GetRangeMin(), q.GetRangeMax());
}

// A camera JPEG opened the way the program opens it, the bar at its side.
class ChosenPalette : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        theApp.SetThermalUnit(0);
        std::filesystem::copy_file(ORX_TESTDATA_DIR "/thermal/flir/test_image.jpg", Jpg());
        slider.notify = [this](int code) { model.OnRangeChanged(code); };
        model.targets = [this](bool) {
            std::vector<PaletteBarModel::Target> out;
            if (m_doc)
                out.push_back({m_doc->GetImage(), nullptr});
            return out;
        };
        // Neither colour runs the same way back: a reversed table differs.
        for (int i = 0; i < 256; ++i)
            rainbow[std::size_t(i)] = RGBQUAD{128, std::uint8_t(255 - i), std::uint8_t(i), 0};
    }
    void TearDown() override {
        m_doc = nullptr;
        DocumentFixture::TearDown();
        theApp.m_project.reset();
        theApp.SetThermalUnit(0);
    }
    std::string Jpg() const { return Dir("IR_0001.jpg"); }
    CQuvaDoc* Open(const std::string& path) {
        m_doc = m_template.OpenDocumentFile(path, false);
        EXPECT_NE(m_doc, nullptr) << path;
        // The test has no palette files: what opening said is not the test's.
        boxes.texts.clear();
        if (m_doc)
            model.LoadFromImage(m_doc->GetImage(), true);
        return m_doc;
    }

    Boxes boxes;
    RangeSliderModel slider;
    PaletteBarModel model{slider};
    std::array<RGBQUAD, 256> rainbow{};
    CQuvaDoc* m_doc = nullptr;
};

} // namespace

// The palette picked in the bar, reversed or with an isotherm, is the one
// the picture, its scale and the bar show when the window is opened again,
// and the one a flipped copy is drawn in, there and after a new range.
TEST_F(ChosenPalette, ComesBackAsShownAfterAReopenAndInAFlippedCopy) {
    const struct {
        const char* what;
        bool reverse;
        bool iso;
        bool closeAsking; // as the window's close button does, else as the program's own close
    } cases[] = {{"plain", false, false, false},
                 {"reversed", true, false, true},
                 {"isotherm", false, true, false}};
    // The image is in the project: its pane draws it from the analysis file,
    // and is redrawn when a close writes that file, not otherwise.
    theApp.m_project = std::make_shared<Project>();
    ASSERT_TRUE(theApp.m_project->AddFile(Jpg()));
    int paneRefreshes = 0;
    FakeWindows().refreshProjectPane = [&] { ++paneRefreshes; };
    ASSERT_NE(Open(Jpg()), nullptr);
    m_doc->OnCloseDocument();
    EXPECT_EQ(paneRefreshes, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Dir("IR_0001.zyk"));
        ASSERT_NE(Open(Jpg()), nullptr);
        model.m_bReverse = c.reverse;
        model.m_bIso = c.iso;
        if (c.iso) {
            // A white zone over the middle of the image's temperatures.
            const double lo = model.ImageMin(), hi = model.ImageMax();
            ThermPal& pal = model.Palette();
            pal.SetMode(ThermPal::kModeCustom);
            pal.SetZone(0, ThermZone{true, 0, float(lo + (hi - lo) * 0.4),
                                     float(lo + (hi - lo) * 0.6), RGBQUAD{255, 255, 255, 0}});
            pal.SetNumSeg(1);
        }
        model.SelectPalette(rainbow, "rainbow");
        const auto shown = PictureColours(*m_doc->GetImage());
        ASSERT_EQ(shown, model.ScaleColours());
        paneRefreshes = 0;
        if (c.closeAsking)
            EXPECT_TRUE(CloseAllDocuments(std::vector<ClosingDocument*>{m_doc}));
        else
            m_doc->OnCloseDocument();
        m_doc = nullptr;
        EXPECT_EQ(paneRefreshes, 1);
        // The analysis file's display record names and holds it as its
        // palette block does: any reader of either finds it.
        CxImage onDisk;
        ASSERT_TRUE(onDisk.Load(Jpg()));
        ASSERT_TRUE(onDisk.LoadZYK(Jpg(), true, false)) << onDisk.GetLastError();
        EXPECT_EQ(onDisk.GetQUVAData()->GetPaletteName(), "rainbow");
        EXPECT_EQ(onDisk.GetQUVAData()->GetPalette(), rainbow);
        EXPECT_EQ(onDisk.GetThermPal().GetPalette(), rainbow);

        CQuvaDoc* again = Open(Jpg());
        ASSERT_NE(again, nullptr);
        CxImage& image = *again->GetImage();
        EXPECT_EQ(PictureColours(image), shown);
        EXPECT_EQ(model.ScaleColours(), shown);
        EXPECT_EQ(model.m_paletteName, "rainbow");
        EXPECT_EQ(model.m_bReverse, c.reverse);
        EXPECT_EQ(model.m_bIso, c.iso);
        EXPECT_EQ(image.GetQUVAData()->GetPaletteName(), "rainbow");
        EXPECT_EQ(image.GetQUVAData()->GetPalette(), rainbow);

        CQuvaDoc* copy = again->OnFlipXCopy();
        ASSERT_NE(copy, nullptr);
        CxImage& flipped = *copy->GetImage();
        EXPECT_EQ(flipped.GetThermPal().GetPaletteName(), "rainbow");
        EXPECT_EQ(flipped.GetThermPal().GetPalette(), rainbow);
        EXPECT_EQ(flipped.GetThermPal().IsReverseOn(), c.reverse);
        EXPECT_EQ(flipped.GetQUVAData()->GetPalette(), rainbow);
        EXPECT_EQ(PictureColours(flipped), Rendered(flipped));
        ASSERT_TRUE(flipped.MakeThermalGain(1, true));
        EXPECT_EQ(PictureColours(flipped), Rendered(flipped));
        // The copy's file, opened again, shows the same.
        const std::string copyPath = copy->GetPathName();
        copy->OnCloseDocument();
        CQuvaDoc* copyAgain = Open(copyPath);
        ASSERT_NE(copyAgain, nullptr);
        EXPECT_EQ(model.m_paletteName, "rainbow");
        EXPECT_EQ(copyAgain->GetImage()->GetThermPal().GetPalette(), rainbow);
        EXPECT_EQ(PictureColours(*copyAgain->GetImage()), model.ScaleColours());
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
        m_doc = nullptr;
        for (const auto& e : std::filesystem::directory_iterator(Dir()))
            if (e.path().filename().string().starts_with("IR_0001_"))
                std::filesystem::remove(e.path());
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// A window marked changed by an image step, its palette picked since:
// whichever answer its close is given, a close or a change of image that
// writes the analysis file redraws the project pane once, and one called
// off redraws nothing.
TEST_F(ChosenPalette, EveryCloseThatWritesTheAnalysisRedrawsThePaneOnce) {
    const struct {
        const char* what;
        int answer;  // to "Save changes?"
        bool change; // the project pane's move to the next image, not a close
        int refreshes;
    } cases[] = {{"yes", IDYES, false, 1},
                 {"no", IDNO, false, 1},
                 {"cancel", IDCANCEL, false, 0},
                 {"yes, next image", IDYES, true, 1},
                 {"no, next image", IDNO, true, 1}};
    theApp.m_project = std::make_shared<Project>();
    ASSERT_TRUE(theApp.m_project->AddFile(Jpg()));
    int paneRefreshes = 0;
    FakeWindows().refreshProjectPane = [&] { ++paneRefreshes; };
    const std::string other = Dir("other.jpg");
    std::filesystem::copy_file(Jpg(), other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Dir("IR_0001.zyk"));
        ASSERT_NE(Open(Jpg()), nullptr);
        // An undo marks the window changed as any image step does.
        m_doc->SaveUndo();
        m_doc->OnEditUndo();
        ASSERT_TRUE(m_doc->IsModified());
        model.SelectPalette(rainbow, "rainbow");
        paneRefreshes = 0;
        Boxes answers({c.answer, Boxes::kEnter, Boxes::kEnter});
        if (c.change) {
            ASSERT_TRUE(AskToSaveDocument(*m_doc));
            ASSERT_EQ(answers.texts.size(), 1u) << answers.texts.back();
            ASSERT_TRUE(m_doc->OnChangeDocument(other));
            EXPECT_EQ(paneRefreshes, c.refreshes);
            // The image now shown closes with nothing written.
            paneRefreshes = 0;
            m_doc->OnCloseDocument();
            EXPECT_EQ(paneRefreshes, 0);
        } else {
            EXPECT_EQ(CloseAllDocuments(std::vector<ClosingDocument*>{m_doc}),
                      c.answer != IDCANCEL);
            ASSERT_EQ(answers.texts.size(), 1u) << answers.texts.back();
            EXPECT_EQ(paneRefreshes, c.refreshes);
            if (c.answer == IDCANCEL) {
                EXPECT_FALSE(std::filesystem::exists(Dir("IR_0001.zyk")));
                m_doc->SetModifiedFlag(false);
                m_doc->OnCloseDocument();
                EXPECT_EQ(paneRefreshes, 1);
            }
        }
        m_doc = nullptr;
        CxImage onDisk;
        ASSERT_TRUE(onDisk.Load(Jpg()));
        ASSERT_TRUE(onDisk.LoadZYK(Jpg(), true, false)) << onDisk.GetLastError();
        EXPECT_EQ(onDisk.GetThermPal().GetPaletteName(), "rainbow");
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
    }
}

// An analysis file written while the bar left the display record behind:
// the record names the image's first palette, the palette block the one
// chosen since. It opens in the block's palette, the one the bar names, and
// its record follows.
TEST_F(ChosenPalette, AnAnalysisFileWhoseRecordLagsOpensInThePaletteTheBarNames) {
    ASSERT_NE(Open(Jpg()), nullptr);
    CxImage& first = *m_doc->GetImage();
    std::array<RGBQUAD, 256> stale;
    stale.fill(RGBQUAD{0, 200, 0, 0});
    first.GetQUVAData()->SetPalette(stale);
    first.GetQUVAData()->SetPaletteName("palette_01");
    ThermPal pal = first.GetThermPal();
    pal.SetPalette(rainbow);
    pal.SetPaletteName("rainbow");
    pal.SetReverseOn(true);
    first.SetThermPal(pal);
    ASSERT_TRUE(first.SaveZYK(Jpg())) << first.GetLastError();
    m_template.RemoveDocument(m_doc);

    ASSERT_NE(Open(Jpg()), nullptr);
    CxImage& image = *m_doc->GetImage();
    EXPECT_EQ(model.m_paletteName, "rainbow");
    EXPECT_TRUE(model.m_bReverse);
    EXPECT_EQ(image.GetThermPal().GetPalette(), rainbow);
    EXPECT_EQ(PictureColours(image), Rendered(image));
    EXPECT_EQ(PictureColours(image), model.ScaleColours());
    EXPECT_EQ(PictureColours(image)[0], rainbow[255]);
    EXPECT_EQ(image.GetQUVAData()->GetPaletteName(), "rainbow");
    EXPECT_EQ(image.GetQUVAData()->GetPalette(), rainbow);
}

// A range set in Celsius, the unit switched while the image is open and the
// range applied again from the edits as they show it: the analysis file keeps
// the same temperatures, there and back.
TEST_F(ChosenPalette, ARangeAppliedUnchangedAfterAChangeOfUnitIsKeptOverAReopen) {
    ASSERT_NE(Open(Jpg()), nullptr);
    ASSERT_TRUE(model.TypedRange("34.44", "16.73"));
    m_doc->OnCloseDocument();
    for (int unit : {1, 0}) {
        SCOPED_TRACE(unit);
        ASSERT_NE(Open(Jpg()), nullptr);
        CxImage& image = *m_doc->GetImage();
        EXPECT_NEAR(image.GetQUVAData()->GetRangeMin(), 16.73, 1e-9);
        EXPECT_NEAR(image.GetQUVAData()->GetRangeMax(), 34.44, 1e-9);
        theApp.SetThermalUnit(unit);
        image.SetThermalUnit(unit);
        // The bar's next paint, then Filter.
        model.LoadFromImage(&image, false);
        EXPECT_NEAR(model.Tmin(), theApp.CelsiusToUnit(16.73), 1e-9);
        ASSERT_TRUE(model.TypedRange(model.TypedMaxText(), model.TypedMinText()));
        m_doc->OnCloseDocument();
        m_doc = nullptr;
    }
    ASSERT_NE(Open(Jpg()), nullptr);
    EXPECT_NEAR(m_doc->GetImage()->GetQUVAData()->GetRangeMin(), 16.73, 0.01);
    EXPECT_NEAR(m_doc->GetImage()->GetQUVAData()->GetRangeMax(), 34.44, 0.01);
    EXPECT_NEAR(model.Tmin(), 16.73, 0.01);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

/*
 * Tests the palette bar and its parts through their Qt widgets: the slider-edit dialog's range
 * texts, the palette strip's row order, the range slider's drag codes, and the DlgPalette bar with
 * and without an open thermal document. The PaletteBarWidget fixture points the fake application
 * windows' active document at its own doc pointer. A test opens a document by filling doc, and
 * drops it with doc.reset() followed by RefreshFromActiveDoc. The last tests check pixel by pixel
 * that the scale's colour at a temperature matches the image pixel's colour, before and after a
 * typed range, in both thermal units.
 */
#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "palette/CDlgSliEdit.h"
#include "palette/CPalWnd.h"
#include "palette/CRangeSlider.h"
#include "palette/CTemPalWnd.h"
#include "palette/DlgPalette.h"
#include "palette/SliEditModel.h"
#include "platform/thalix/CxImage.h"

#include "support/FakeAppWindows.h"
#include "support/QtApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

TEST(SliEdit, BestRangeAndTexts) {
    // Each case gives the image's maximum and minimum, the range BestRange must settle on, and the
    // texts shown for it. 20.3 to 35.7 widens to 18 to 38 and 20 to 24 to 19 to 25; the maximum
    // text keeps one decimal, the minimum none.
    struct Case {
        double imgMax, imgMin, max, min;
        const char *maxText, *minText;
    } cases[] = {{35.7, 20.3, 38, 18, "38.0", "18"}, {24, 20, 25, 19, "25.0", "19"}};
    for (const Case& c : cases) {
        SliEditModel m;
        m.SetRange(100, 0, c.imgMax, c.imgMin);
        m.BestRange();
        EXPECT_DOUBLE_EQ(m.m_max, c.max);
        EXPECT_DOUBLE_EQ(m.m_min, c.min);
        EXPECT_EQ(m.MaxText(), c.maxText);
        EXPECT_EQ(m.MinText(), c.minText);
    }
}

TEST(SliEdit, ShowingValuesNeverRoundsThemAndTypingSetsThem) {
    // Widgets need the QApplication that TestApp provides before they are built.
    TestApp();
    CDlgSliEdit dlg;
    // Max 38.44 shows as 38.4 and min 18.4 as 18, the same one-decimal and whole-number split as
    // BestRange's texts.
    dlg.SetRange(38.44, 18.4, 35.7, 20.3);
    EXPECT_EQ(dlg.MaxEdit()->text(), QStringLiteral("38.4"));
    EXPECT_EQ(dlg.MinEdit()->text(), QStringLiteral("18"));
    // The shown text is rounded; the values keep what the bar gave.
    EXPECT_DOUBLE_EQ(dlg.Values().m_max, 38.44);
    EXPECT_DOUBLE_EQ(dlg.Values().m_min, 18.4);
    // Setting the text the way typing would feeds straight into Values().
    dlg.MinEdit()->setText(QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(dlg.Values().m_min, 12.5);
}

TEST(PalWnd, RowsRunFromIndexZeroAtTheBottom) {
    // RowIndex(i, n) gives the strip row of colour i out of n, counting from the bottom. With two
    // colours, colour 1 lands on the top row 255, so the rows spread over 0 to 255 whatever the
    // count.
    EXPECT_EQ(CPalWnd::RowIndex(0, 256), 0);
    EXPECT_EQ(CPalWnd::RowIndex(255, 256), 255);
    EXPECT_EQ(CPalWnd::RowIndex(1, 2), 255);
    EXPECT_EQ(CPalWnd::RowIndex(0, 1), 0); // no division by zero

    TestApp();
    CPalWnd strip;
    strip.resize(10, 256);
    strip.ClearPalette();
    EXPECT_FALSE(strip.HasPalette()); // blank until a palette comes
    // Each entry's red byte is its index (RGBQUAD is blue, green, red, reserved), so a pixel's red
    // value names the palette entry it shows.
    std::array<RGBQUAD, 256> pal{};
    for (int i = 0; i < 256; ++i)
        pal[std::size_t(i)] = {0, 0, static_cast<std::uint8_t>(i), 0};
    strip.SetPalette(pal.data());
    const QImage img = strip.Strip().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(qRed(img.pixel(5, 255)), 0);   // bottom row
    EXPECT_EQ(qRed(img.pixel(5, 0)), 255);   // top row
    // Image row 100 from the top is strip row 255 - 100 = 155 from the bottom, so its red must be
    // 155.
    EXPECT_EQ(qRed(img.pixel(5, 100)), 155); // each colour on one row
}

TEST(RangeSliderWidget, ReportsDragsAsCodes) {
    TestApp();
    CRangeSlider slider;
    slider.resize(24, 236);
    slider.SetExtent(0, 100);
    slider.SetRange(40, 60);
    std::vector<int> codes;
    QObject::connect(&slider, &CRangeSlider::rangeChanged, [&](int c) { codes.push_back(c); });
    // Laying the model out at the widget's 24 x 236 size gives FirstThumb real coordinates before
    // the press.
    slider.Model().Layout(24, 236);
    const auto r = slider.Model().FirstThumb();
    slider.Model().Press(5, (r.top + r.bottom) / 2);
    slider.Model().Move(5, 10);
    slider.Model().Release();
    ASSERT_GE(codes.size(), 2u);
    // Code 0 comes from dragging the first thumb and 6 from the release, as the model tests also
    // expect.
    EXPECT_EQ(codes.front(), 0);
    EXPECT_EQ(codes.back(), 6);
    slider.grab(); // paints without a crash
}

class PaletteBarWidget : public ::testing::Test {
protected:
    // Every bar test starts in unit 0, with fake windows whose active document is whatever doc
    // holds, nullptr until a test opens one.
    void SetUp() override {
        TestApp();
        theApp.SetThermalUnit(0);
        FakeWindows() = {};
        FakeWindows().activeDocument = [this] { return doc.get(); };
    }
    // Clearing the fake windows drops the lambda that captures this, so nothing reaches the
    // fixture after it is destroyed.
    void TearDown() override { FakeWindows() = {}; }
    std::unique_ptr<CQuvaDoc> doc;
};

TEST_F(PaletteBarWidget, WithoutADocumentEverythingButTheListIsOff) {
    DlgPalette bar;
    bar.resize(bar.BarWidth(), 620);
    bar.RefreshFromActiveDoc();
    EXPECT_EQ(bar.RangeText(), QStringLiteral("Tmax:\nTmin:\nRange:\n"));
    EXPECT_TRUE(bar.ImageText().isEmpty());
    EXPECT_TRUE(bar.Control(DlgPalette::IdCombo)->isEnabled());
    EXPECT_TRUE(bar.Control(DlgPalette::IdEditor)->isEnabled());
    for (int id : {DlgPalette::IdApply, DlgPalette::IdAutoRange, DlgPalette::IdSlider,
                   DlgPalette::IdFilter, DlgPalette::IdApplyAll})
        EXPECT_FALSE(bar.Control(id)->isEnabled()) << id;
    // Without a document the slider keeps an extent of -100 to 100.
    double a = 0, b = 0;
    bar.Slider()->Model().GetExtent(a, b);
    EXPECT_EQ(a, -100);
    EXPECT_EQ(b, 100);
    EXPECT_EQ(bar.BarWidth(), 260);
}

TEST_F(PaletteBarWidget, ShowsALoadedImage) {
    doc = std::make_unique<CQuvaDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(ORX_TESTDATA_DIR "/thermal/flir/IR_2412.jpg"));
    CxImage* image = doc->GetImage();
    ASSERT_TRUE(image && image->IsThermalImage());

    DlgPalette bar;
    bar.resize(bar.BarWidth(), 620);
    bar.RefreshFromActiveDoc();
    EXPECT_TRUE(bar.Model().HasImage());
    EXPECT_TRUE(bar.Control(DlgPalette::IdAutoRange)->isEnabled());
    EXPECT_TRUE(bar.RangeText().startsWith(QStringLiteral("Tmax:")));
    EXPECT_GT(bar.RangeText().size(), QStringLiteral("Tmax:\nTmin:\nRange:\n").size());
    EXPECT_TRUE(bar.ImageText().contains(QStringLiteral("Emiss:")));

    auto* autoBox = qobject_cast<QCheckBox*>(bar.Control(DlgPalette::IdAutoRange));
    // Clicking the auto-range box sets the bar's Tmax to the image maximum and writes it into the
    // image record's range maximum.
    autoBox->click();
    EXPECT_DOUBLE_EQ(bar.Model().Tmax(), bar.Model().ImageMax());
    EXPECT_NEAR(image->GetQUVAData()->GetRangeMax(), image->GetQUVAData()->GetTempMax(), 1e-6);
    EXPECT_TRUE(autoBox->isChecked());

    // The scale draws the image's palette and an axis over its range.
    const QImage shot = bar.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QImage scale = bar.Scale()->grab().toImage();
    int coloured = 0;
    // Column 20 is sampled every 10 px, leaving 40 px at each end; more than ten non-white samples
    // mean the palette was drawn.
    for (int y = 40; y < scale.height() - 40; y += 10) {
        const QColor c = scale.pixelColor(20, y);
        if (c != Qt::white)
            ++coloured;
    }
    EXPECT_GT(coloured, 10);

    // The document goes: the scale no longer reads its record.
    doc.reset();
    bar.RefreshFromActiveDoc();
    EXPECT_FALSE(bar.Model().HasImage());
    bar.Scale()->grab();
}

TEST_F(PaletteBarWidget, TypedRangeButtonNeedsBothEditsAndSpeedEditSetsTheScanStep) {
    doc = std::make_unique<CQuvaDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(ORX_TESTDATA_DIR "/thermal/flir/IR_2412.jpg"));
    DlgPalette bar;
    bar.resize(bar.BarWidth(), 620);
    bar.RefreshFromActiveDoc();
    auto* maxEdit = qobject_cast<QLineEdit*>(bar.Control(DlgPalette::IdMax));
    auto* minEdit = qobject_cast<QLineEdit*>(bar.Control(DlgPalette::IdMin));
    QWidget* filter = bar.Control(DlgPalette::IdFilter);
    // The filter button is on when both edits hold text, and off when either is empty.
    const struct {
        const char *max, *min;
        bool enabled;
    } cases[] = {{"30", "", false}, {"30", "20", true}, {"", "20", false}, {"31", "19", true}};
    for (const auto& c : cases) {
        maxEdit->setText(QString::fromLatin1(c.max));
        minEdit->setText(QString::fromLatin1(c.min));
        EXPECT_EQ(filter->isEnabled(), c.enabled) << c.max << "/" << c.min;
    }

    auto* speed = qobject_cast<QSpinBox*>(bar.Control(DlgPalette::IdSpeed));
    ASSERT_NE(speed, nullptr);
    // Choosing the value the box does not hold makes setValue a real change, so its signal fires
    // and reaches the model's scan speed.
    speed->setValue(speed->value() == 3 ? 4 : 3);
    EXPECT_DOUBLE_EQ(bar.Model().m_scanSpeed, speed->value());

    // Without an image the edits are off, and texts in them enable nothing.
    doc.reset();
    bar.RefreshFromActiveDoc();
    // Typing after the document is gone must not turn the filter button back on.
    maxEdit->setText(QStringLiteral("30"));
    minEdit->setText(QStringLiteral("20"));
    EXPECT_FALSE(filter->isEnabled());
}

namespace {

// Where the scale puts a temperature (display unit) on its band column: the
// axis of the drawn range over the bands' height.
int ScaleY(const QImage& scale, double t, double min, double max) {
    // Bands fill the scale's height less 60 px, with 30 px below them. A 572 px scale gives 2 px
    // bands with the bottom at 542; for 18 to 25, k = 7 / 512 degrees a pixel, so 21.5 maps to 542
    // - 256 = 286.
    const float bandHeight = float(scale.height() - 60) / 256.0f;
    const int bottom = 30 + int(256 * bandHeight);
    const double k = (max - min) / (256 * bandHeight);
    return bottom - int((t - min) / k);
}

// Every sampled pixel inside the drawn range has the colour the scale shows
// at its temperature, give or take the rounding of the band edges.
void ExpectScaleMatchesPicture(DlgPalette& bar, const CxImage& image, const char* when) {
    const QImage scale = bar.Scale()->grab().toImage();
    // The record is reached through const_cast because image comes in as a const reference. min
    // and max are its range turned into the display unit, the unit ScaleY's axis uses.
    const QUVA_DATA* q = const_cast<CxImage&>(image).GetQUVAData();
    const double min = theApp.CelsiusToUnit(q->GetRangeMin());
    const double max = theApp.CelsiusToUnit(q->GetRangeMax());
    ASSERT_LT(min, max) << when;
    // Pixels within two bands' width of either end are skipped, so rounding at the end bands
    // cannot fail the comparison.
    const double margin = 2 * (max - min) / 256;
    int checked = 0, wrong = 0;
    for (long y = 3; y < long(image.GetHeight()); y += 17) {
        for (long x = 5; x < long(image.GetWidth()); x += 23) {
            const double t = theApp.CelsiusToUnit(image.GetThermalValue(x, y));
            if (!(t > min + margin && t < max - margin))
                continue;
            const RGBQUAD c = image.GetPixelColor(x, y);
            const QColor pixel(c.rgbRed, c.rgbGreen, c.rgbBlue);
            const int at = ScaleY(scale, t, min, max);
            bool found = false;
            // A match within two pixels of the computed row counts, which allows for band-edge
            // rounding.
            for (int dy = -2; dy <= 2; ++dy)
                found = found || scale.pixelColor(20, at + dy) == pixel;
            ++checked;
            // Only the first three mismatches are reported in detail; wrong still counts them all.
            if (!found && ++wrong <= 3)
                ADD_FAILURE() << when << ": pixel " << x << "," << y << " at " << t << " is "
                              << pixel.name().toStdString() << ", the scale shows "
                              << scale.pixelColor(20, at).name().toStdString();
        }
    }
    // At least 50 sampled pixels must fall inside the range for the comparison to mean anything.
    EXPECT_GT(checked, 50) << when;
    EXPECT_EQ(wrong, 0) << when << " of " << checked;
}

} // namespace

TEST_F(PaletteBarWidget, ScaleAndPictureAgreeBeforeAndAfterATypedRange) {
    // Both cases type the same range: in unit 1, 77 and 64.4 are the 25 and 18 degrees Celsius
    // that the record is checked against below.
    const struct {
        int unit;
        const char *max, *min;
    } cases[] = {{0, "25", "18"}, {1, "77", "64.4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        theApp.SetThermalUnit(c.unit);
        doc = std::make_unique<CQuvaDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(ORX_TESTDATA_DIR "/thermal/flir/IR_2412.jpg"));
        CxImage* image = doc->GetImage();
        ASSERT_TRUE(image && image->IsThermalImage());
        image->MakeThermalGain(1, true);
        DlgPalette bar;
        bar.resize(bar.BarWidth(), 620);
        bar.RefreshFromActiveDoc();
        ExpectScaleMatchesPicture(bar, *image, "automatic range");

        qobject_cast<QLineEdit*>(bar.Control(DlgPalette::IdMax))->setText(c.max);
        qobject_cast<QLineEdit*>(bar.Control(DlgPalette::IdMin))->setText(c.min);
        qobject_cast<QAbstractButton*>(bar.Control(DlgPalette::IdFilter))->click();
        ExpectScaleMatchesPicture(bar, *image, "typed range");
        // The record keeps the typed range after the scale painted: exported
        // pictures draw their scale from it.
        EXPECT_NEAR(image->GetQUVAData()->GetRangeMin(), 18.0, 1e-6);
        EXPECT_NEAR(image->GetQUVAData()->GetRangeMax(), 25.0, 1e-6);
        doc.reset();
        bar.RefreshFromActiveDoc();
    }
    // The thermal unit belongs to the application, so it goes back to 0 for the tests that follow.
    theApp.SetThermalUnit(0);
}

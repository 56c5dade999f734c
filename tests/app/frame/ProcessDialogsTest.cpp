/*
 * Checks the image-processing dialogs by driving their widgets directly. For DlgOptions,
 * OnInitDialog maps a FormatOptions onto radio buttons and edits, and OnOK maps them back,
 * validating the edits and showing a message box when an edit is refused. The other dialogs
 * (rotate, resample, colour depth, JPEG) are created with their inputs and their defaults are
 * checked. A few widgets are then changed, and the Choice value each dialog hands back is
 * compared, sometimes after ProcessChoices turns it into numeric parameters.
 */
#include "FrameTestSupport.h"
#include "app/frame/DlgDecBpp.h"
#include "app/frame/DlgIncBpp.h"
#include "app/frame/DlgJpeg.h"
#include "app/frame/DlgOptions.h"
#include "app/frame/DlgResample.h"
#include "app/frame/DlgRotate.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

TEST(DlgOptionsTest, OpeningAndOkMapEveryValue) {
    TestApp();
    // Describes one round trip: the options going in, the buttons and Optimized box expected
    // checked after opening, and the options expected after OK.
    struct Case {
        FormatOptions in;
        int tiffButton, gifButton, pngButton, jpegButton;
        bool optimized;
        FormatOptions out; // after OK without touching anything
    };
    // Fields of FormatOptions are positional; the first one is the TIFF value, which is also what
    // SCOPED_TRACE prints.
    const Case cases[] = {
        // Fax opens from 3 and comes back as 4.
        {{3, 1, 16, 1, 75, 300, 200},
         DlgOptions::kTiffFax,
         DlgOptions::kGifNone,
         DlgOptions::kPngInterlaced,
         DlgOptions::kJpegProgressive,
         false,
         {4, 1, 16, 1, 75, 300, 200}},
        // Unknown values open on the defaults and come back as 0; stray JPEG bits are lost.
        {{99, 7, 8 | 2 | 64, 5, 200, 0, 10000},
         DlgOptions::kTiffAuto,
         DlgOptions::kGifLzw,
         DlgOptions::kPngPlain,
         DlgOptions::kJpegBaseline,
         true,
         {0, 0, 8, 0, 200, 0, 10000}},
        {{32773, 2, 24, 0, 1, 72, 72},
         DlgOptions::kTiffPackbits,
         DlgOptions::kGifRle,
         DlgOptions::kPngPlain,
         DlgOptions::kJpegProgressive,
         true,
         {32773, 2, 24, 0, 1, 72, 72}},
        {{5, 0, 0, 0, 90, 96, 96},
         DlgOptions::kTiffLzw,
         DlgOptions::kGifLzw,
         DlgOptions::kPngPlain,
         DlgOptions::kJpegBaseline,
         false,
         {5, 0, 0, 0, 90, 96, 96}},
        {{7, 0, 0, 0, 90, 96, 96},
         DlgOptions::kTiffJpeg,
         DlgOptions::kGifLzw,
         DlgOptions::kPngPlain,
         DlgOptions::kJpegBaseline,
         false,
         {7, 0, 0, 0, 90, 96, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.tiff);
        DlgOptions dlg;
        dlg.m_options = c.in;
        // OnInitDialog has to run before the buttons are read, because it is what moves m_options
        // onto the widgets.
        dlg.OnInitDialog();
        for (int id : {c.tiffButton, c.gifButton, c.pngButton, c.jpegButton})
            EXPECT_TRUE(dlg.Button(id)->isChecked()) << id;
        EXPECT_EQ(dlg.Optimized()->isChecked(), c.optimized);
        // OK with no edits must succeed here, because every case uses quality and DPI values that
        // pass validation.
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.m_options, c.out);
    }
    // Every TIFF button stands for its value.
    const std::pair<int, int> tiff[] = {
        {DlgOptions::kTiffAuto, 0},        {DlgOptions::kTiffNone, 1}, {DlgOptions::kTiffRle, 2},
        {DlgOptions::kTiffFax, 4},         {DlgOptions::kTiffLzw, 5},  {DlgOptions::kTiffJpeg, 7},
        {DlgOptions::kTiffPackbits, 32773}};
    // Maps each button to its value and back, so the two mappings must be exact inverses over all
    // seven TIFF choices.
    for (const auto& [button, value] : tiff) {
        EXPECT_EQ(DlgOptions::TiffValue(button), value);
        EXPECT_EQ(DlgOptions::TiffButton(value), button);
    }
}

TEST(DlgOptionsTest, BadEditsKeepTheDialogOpen) {
    TestApp();
    struct Case {
        int edit;
        const char* text;
        bool ok;
    };
    // From these cases, quality accepts 200 but refuses 0, 256 and non-digits; DPI accepts 10000
    // with surrounding spaces but refuses 10001, -1 and an empty edit.
    const Case cases[] = {
        {DlgOptions::kQuality, "0", false},   {DlgOptions::kQuality, "200", true},
        {DlgOptions::kQuality, "256", false}, {DlgOptions::kQuality, "12a", false},
        {DlgOptions::kXDpi, "10001", false},  {DlgOptions::kXDpi, " 10000 ", true},
        {DlgOptions::kYDpi, "-1", false},     {DlgOptions::kYDpi, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " " + c.text);
        // A new recorder for each case, so the box count checks this case alone: one box on
        // refusal, none on success.
        MessageBoxRecorder boxes;
        DlgOptions dlg;
        dlg.m_options = FormatOptions{0, 0, 0, 0, 90, 96, 96};
        dlg.OnInitDialog();
        dlg.Button(DlgOptions::kTiffRle)->setChecked(true);
        dlg.Edit(c.edit)->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dlg.OnOK(), c.ok);
        EXPECT_EQ(boxes.texts.size(), c.ok ? 0u : 1u);
        // Radio values are stored before the edits are checked.
        EXPECT_EQ(dlg.m_options.tiff, 2);
        if (!c.ok) {
            // A refused edit leaves quality at its opening value of 90, so nothing from the bad
            // text is stored.
            EXPECT_EQ(dlg.m_options.quality, 90);
        }
    }
}

TEST(ProcessDialogsTest, OpenWithTheirDefaultsAndHandBackTheirValues) {
    TestApp();
    DlgRotate rotate;
    EXPECT_EQ(rotate.Angle()->value(), 90.0);
    EXPECT_EQ(rotate.Interpolation()->currentIndex(), 1);
    EXPECT_EQ(rotate.Overflow()->currentIndex(), 0);
    EXPECT_TRUE(rotate.KeepSize()->isChecked());
    rotate.Angle()->setValue(12.3456);
    rotate.Overflow()->setCurrentIndex(6);
    const RotateChoice r = rotate.Choice();
    // The angle is scaled by 1000 and truncated: 12.3456 x 1000 = 12345.6 becomes 12345, not the
    // rounded 12346.
    EXPECT_EQ(ProcessChoices::RotateParams(r, {})[0], 12345);
    EXPECT_EQ(r.overflow, 6);

    DlgResample resample(ProcessChoices::ResampleDefaults(320, 240));
    EXPECT_TRUE(resample.FactorMode()->isChecked());
    EXPECT_EQ(resample.NewHeight()->value(), 75);
    EXPECT_EQ(resample.Interpolation()->currentIndex(), 2);
    // A factor of -1.5 gives a width of 480, which is 320 x 1.5, so the negative sign does not
    // shrink the image here.
    resample.Factor()->setValue(-1.5);
    EXPECT_EQ(ProcessChoices::ResampleParams(resample.Choice(), 320, 240, {})[0], 480);

    DlgDecBpp dec(4, 256);
    EXPECT_EQ(dec.Bits()->currentText(), "4");
    EXPECT_TRUE(dec.Optimized()->isChecked());
    // Opening at 4 bits gives 16 colours, that is 2 to the power 4, until a limit is set.
    EXPECT_EQ(dec.Choice().maxColors, 16);
    dec.Bits()->setCurrentIndex(2);
    // With the limit checked, the spin box value of 40 overrides the colour count the bit depth
    // gives, while bits reads 8 from combo index 2.
    dec.Limit()->setChecked(true);
    dec.MaxColors()->setValue(40);
    EXPECT_EQ(dec.Choice().maxColors, 40);
    EXPECT_EQ(dec.Choice().bits, 8);

    DlgIncBpp inc(24);
    EXPECT_EQ(inc.Bits(), 24);
    inc.BitsBox()->setCurrentIndex(0);
    // Index 0 of the bits combo stands for 4 bits, though the dialog opened at 24.
    EXPECT_EQ(inc.Bits(), 4);

    DlgJpeg jpeg(50);
    EXPECT_EQ(jpeg.Choice().level, 50);
    EXPECT_FALSE(jpeg.Choice().jpeg2000);
    jpeg.Jpeg2000()->setChecked(true);
    EXPECT_TRUE(jpeg.Choice().jpeg2000);
}

} // namespace

/*
 * Drives the Qt blend dialog DlgMixImg, and the palette bar DlgPalette that opens it. It works on
 * a thermal JPEG opened as a CQuvaDoc, with fake application windows whose active document is the
 * fixture's. The dialog edits its own copy of the image (Working): slider and range edits mark a
 * refresh that OnTimer renders once. OnSave moves the blend into the real image, while reject
 * leaves that image alone. Message boxes are answered by Boxes, modal dialogs by DialogAnswerer,
 * and the photograph file picker is replaced through SetVisiblePicker or pickVisibleFile.
 */
#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "palette/CRangeSlider.h"
#include "palette/CTemPalWnd.h"
#include "palette/DlgMixImg.h"
#include "palette/DlgPalette.h"
#include "palette/MixImgModel.h"
#include "platform/thalix/CxImage.h"
#include "view/CImagePreview.h"

#include "support/DialogAnswerer.h"
#include "support/FakeAppWindows.h"
#include "support/MessageBoxes.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/TwoColourPhoto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class MixDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        theApp.SetThermalUnit(0);
        FakeWindows() = {};
        // The lambda reads doc whenever it is called, so swapping doc later changes the active
        // document the palette bar sees.
        FakeWindows().activeDocument = [this] { return doc.get(); };
        doc = std::make_unique<CQuvaDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(ORX_TESTDATA_DIR "/thermal/flir/ax8.jpg"));
        image = doc->GetImage();
        ASSERT_TRUE(image && image->IsThermalImage() && image->IsWithJpg());
    }
    void TearDown() override {
        FakeWindows() = {};
        // Clears the picker so one test's choice cannot reach the next.
        DlgMixImg::SetVisiblePicker({});
    }
    // Shown (which sets the dialog up) without running its event loop.
    void Open(DlgMixImg& dialog) {
        dialog.SetImage(image, doc.get());
        dialog.show();
        QApplication::processEvents();
    }
    std::unique_ptr<CQuvaDoc> doc;
    CxImage* image = nullptr;
    TempDir dir;
};

TEST_F(MixDialog, StoredPhotographStartsFittedAndCancelLeavesTheImageAlone) {
    // Recorded before the dialog opens, so reject can be compared with the image as it was.
    const Fusion::Geometry before = image->GetFusionData()->GetGeometry();
    const bool displayBefore = image->IsMixDisplayOn();
    const std::uint64_t changesBefore = image->GetMixChanges();
    DlgMixImg dialog;
    Open(dialog);
    CxImage* work = dialog.Working();
    ASSERT_NE(work, nullptr);
    ASSERT_NE(work, image);
    // The photograph covers the grid: the sliders show the fitted scale.
    const RECT r = work->GetMixRectOrg();
    // The fitted scale is the larger of width / right and height / bottom; the slider shows its
    // position, and the copy gets ScaleAt of that position rather than the exact ratio.
    const double sx = double(work->GetWidth()) / r.right, sy = double(work->GetHeight()) / r.bottom;
    const int size = mixmodel::SizePosition(std::max(sx, sy));
    EXPECT_EQ(dialog.SizeSlider()->value(), size);
    // The first refresh applies the sliders: the value their position gives.
    EXPECT_DOUBLE_EQ(work->GetMixScale(), mixmodel::ScaleAt(size));
    EXPECT_EQ(dialog.RatioSlider()->value(), mixmodel::RatioPosition(1.0));
    EXPECT_EQ(dialog.RotationSlider()->value(), 0);
    EXPECT_TRUE(dialog.Button(1557)->isEnabled());
    EXPECT_FALSE(dialog.Button(1556)->isEnabled()) << "nothing linked to delete";
    EXPECT_EQ(dialog.windowTitle().toStdString(),
              "Background IR image (" + doc->GetFileTitle() + ")");
    EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("NP[0] P[0,0] Off[0,0]")))
        << dialog.StatusText().toStdString();

    // Edits on the copy only.
    dialog.RotationSlider()->setValue(-500);
    dialog.OnTimer();
    EXPECT_NE(work->GetMixRot(), 0.0f);
    dialog.reject();
    EXPECT_EQ(image->GetFusionData()->GetGeometry().rotation, before.rotation);
    EXPECT_EQ(image->IsMixDisplayOn(), displayBefore);
    (void)changesBefore;
}

TEST_F(MixDialog, SaveMovesTheBlendIntoTheImageAndKeepsItsDisplaySettings) {
    QUVA_DATA* q = image->GetQUVAData();
    ASSERT_NE(q, nullptr);
    const double rangeMin = q->GetRangeMin();
    DlgMixImg dialog;
    Open(dialog);
    dialog.RotationSlider()->setValue(400);
    dialog.TminEdit()->setText(QStringLiteral("25.5"));
    dialog.TmaxEdit()->setText(QStringLiteral("30"));
    // The typed values become the blend range, and the tick renders with the new rotation.
    dialog.OnApplyRange();
    dialog.OnTimer();
    // The dialog's display range changes stay in the dialog.
    dialog.Working()->GetQUVAData()->SetRangeMin(rangeMin - 5);
    // OnSave accepts and copies rotation, blend range and display-on into the image, but not the
    // copy's changed range minimum.
    dialog.OnSave();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(image->GetMixRot(), mixmodel::RotationAt(400));
    double lo = 0, hi = 0;
    image->GetMixRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 25.5);
    EXPECT_DOUBLE_EQ(hi, 30.0);
    EXPECT_TRUE(image->IsMixDisplayOn());
    EXPECT_EQ(image->GetQUVAData()->GetRangeMin(), rangeMin);
    EXPECT_TRUE(image->IsWithJpg());
}

TEST_F(MixDialog, OneSliderStepRendersOnceAtTheNextTick) {
    DlgMixImg dialog;
    Open(dialog);
    // A first tick renders whatever opening left due, giving a baseline count.
    dialog.OnTimer();
    const int renders = dialog.Renders();
    dialog.SizeSlider()->setValue(dialog.SizeSlider()->value() + 1);
    EXPECT_TRUE(dialog.RefreshDue());
    EXPECT_EQ(dialog.Renders(), renders) << "a drag only marks the refresh";
    dialog.OnTimer();
    EXPECT_EQ(dialog.Renders(), renders + 1);
    EXPECT_FALSE(dialog.RefreshDue());
    // Nothing is due, so another tick renders nothing.
    dialog.OnTimer();
    EXPECT_EQ(dialog.Renders(), renders + 1);
}

TEST_F(MixDialog, LinkThroughTheBrowserFitsAndNoKeepsTheLink) {
    // A photograph exactly as large as the image: scale and ratio 1.
    const std::string path =
        WriteTwoColourPhoto((dir / "vis.bmp").string(), image->GetWidth(), image->GetHeight());
    ASSERT_FALSE(path.empty());
    int asked = 0;
    // Counting calls shows the link asks the picker exactly once.
    DlgMixImg::SetVisiblePicker([&] {
        ++asked;
        return path;
    });
    DlgMixImg dialog;
    Open(dialog);
    // Moved off zero so the fit made on linking is seen to reset it.
    dialog.Working()->SetMixOffset(POINT{4, 4});
    dialog.OnLinkFile();
    EXPECT_EQ(asked, 1);
    CxImage* work = dialog.Working();
    EXPECT_TRUE(work->IsWithMixBase());
    // 500 is the position for scale 1 and ratio 1, a photograph the image's own size.
    EXPECT_EQ(dialog.SizeSlider()->value(), 500);
    EXPECT_EQ(dialog.RatioSlider()->value(), 500);
    EXPECT_EQ(work->GetMixOffset().x, 0);
    EXPECT_TRUE(dialog.StatusText().startsWith(
        QStringLiteral("NP[0] P[0,0] Off[0,0] Scala:1.00 XY:1.00 Rot:0.00")))
        << dialog.StatusText().toStdString();
    EXPECT_TRUE(dialog.Button(1556)->isEnabled());

    // IDNO and Enter each keep the link after exactly one message box; each pass gets a fresh
    // Boxes answering with that key.
    for (const int keep : {int(IDNO), Boxes::kEnter}) {
        Boxes kept({keep});
        dialog.OnDeleteLink();
        ASSERT_EQ(kept.texts.size(), 1u);
        EXPECT_TRUE(work->IsWithMixBase());
    }
    {
        // IDYES removes the link and disables button 1556, while button 1557 stays enabled.
        Boxes yes({IDYES});
        dialog.OnDeleteLink();
        EXPECT_FALSE(work->IsWithMixBase());
        EXPECT_FALSE(dialog.Button(1556)->isEnabled());
        // The stored photograph is there still.
        EXPECT_TRUE(dialog.Button(1557)->isEnabled());
    }
    // A browser closed without a pick links nothing.
    dialog.pickVisibleFile = [] { return std::string(); };
    dialog.OnLinkFile();
    EXPECT_FALSE(work->IsWithMixBase());
}

TEST_F(MixDialog, TypedBlendRangeIsReadWithoutTheLocaleAndBadOnesAreRestored) {
    DlgMixImg dialog;
    Open(dialog);
    double lo0 = 0, hi0 = 0;
    dialog.Working()->GetMixRange(lo0, hi0);
    const QString shownLow = dialog.TminEdit()->text();
    struct Case {
        const char *low, *high;
    } bad[] = {{"20,5", "30"}, {"abc", "30"}, {"", "30"}, {"40", "30"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.low);
        Boxes boxes;
        dialog.TminEdit()->setText(QString::fromLatin1(c.low));
        dialog.TmaxEdit()->setText(QString::fromLatin1(c.high));
        dialog.OnApplyRange();
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(dialog.TminEdit()->text(), shownLow);
        double lo = 0, hi = 0;
        dialog.Working()->GetMixRange(lo, hi);
        EXPECT_EQ(lo, lo0);
        EXPECT_EQ(hi, hi0);
    }
    // A valid pair reaches both the working copy and the range slider, and marks a refresh.
    dialog.TminEdit()->setText(QStringLiteral("21.25"));
    dialog.TmaxEdit()->setText(QStringLiteral("22.5"));
    dialog.OnApplyRange();
    double lo = 0, hi = 0;
    dialog.Working()->GetMixRange(lo, hi);
    EXPECT_EQ(lo, 21.25);
    EXPECT_EQ(hi, 22.5);
    dialog.RangeSlider()->GetBlendRange(lo, hi);
    EXPECT_EQ(lo, 21.25);
    EXPECT_TRUE(dialog.RefreshDue());
}

TEST_F(MixDialog, ABusyDocumentIsRefusedAndANonThermalImageGivesNoWorkingCopy) {
    DlgMixImg dialog;
    dialog.SetImage(image, doc.get());
    // A joinable worker thread on the document makes DoModal show one message and return Rejected.
    doc->m_hWorker = std::thread([] {});
    {
        Boxes boxes;
        EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], theApp.LoadResString(63016));
    }
    // A still-joinable std::thread calls std::terminate when destroyed, so it is joined here.
    doc->m_hWorker.join();

    CxImage picture;
    // A plain 24-bit picture, not thermal: the dialog makes no working copy, keeps button 1557
    // disabled, and OnCenter must cope without one.
    ASSERT_TRUE(picture.Create(8, 8, 24));
    DlgMixImg plain;
    plain.SetImage(&picture);
    plain.show();
    QApplication::processEvents();
    EXPECT_EQ(plain.Working(), nullptr);
    EXPECT_FALSE(plain.Button(1557)->isEnabled());
    plain.OnCenter(); // does nothing, and safely
}

TEST_F(MixDialog, PaletteBarRunsTheDialogAndTakesTheResultOnlyOnOk) {
    DlgPalette bar;
    bar.resize(bar.BarWidth(), 620);
    // Reads the active document through the fake windows.
    bar.RefreshFromActiveDoc();
    ASSERT_TRUE(bar.Control(DlgPalette::IdEditBackground)->isEnabled());
    // The stored photograph is a background: the on/off box is there.
    EXPECT_TRUE(bar.Control(DlgPalette::IdBackground)->isEnabled());

    // Blend display on and off from the box.
    const bool on = image->IsMixDisplayOn();
    // OnBackground flips the image's blend display; the colour control's enabled state follows the
    // new value, the opposite of on.
    bar.OnBackground();
    EXPECT_NE(image->IsMixDisplayOn(), on);
    EXPECT_EQ(bar.Control(DlgPalette::IdBackgroundColour)->isEnabled(), !on);
    bar.OnBackground();
    EXPECT_EQ(image->IsMixDisplayOn(), on);

    // Builds what DialogAnswerer does to the dialog OnEditBackground opens: set rotation 300,
    // render, then save or cancel.
    const auto answer = [](bool save) {
        return [save](DlgMixImg& dialog) {
            dialog.RotationSlider()->setValue(300);
            dialog.OnTimer();
            if (save)
                dialog.OnSave();
            else
                dialog.reject();
        };
    };
    const float rotation = image->GetMixRot();
    {
        DialogAnswerer<DlgMixImg> cancel(answer(false));
        bar.OnEditBackground();
    }
    // Cancelled: the image keeps its rotation.
    EXPECT_EQ(image->GetMixRot(), rotation);

    {
        DialogAnswerer<DlgMixImg> save(answer(true));
        bar.OnEditBackground();
    }
    EXPECT_FLOAT_EQ(image->GetMixRot(), mixmodel::RotationAt(300));
    EXPECT_TRUE(image->IsMixDisplayOn());
    // The bar follows: the box is ticked, the type button usable.
    EXPECT_TRUE(bar.Control(DlgPalette::IdBackground)->isEnabled());
    EXPECT_TRUE(bar.Control(DlgPalette::IdBackgroundColour)->isEnabled());
}

// The bar's blend controls say whether the active image has a photograph to
// blend: the box ticked and the scale's band shown with the blend on, both
// gone at once when the link is deleted or another image without one shows.
TEST_F(MixDialog, WithoutAPhotographTheBarKeepsItsBlendControlsOff) {
    // A second document whose thermal picture, 20 + x per pixel, has no photograph.
    auto plain = std::make_unique<CQuvaDoc>();
    auto picture = std::make_unique<CxImage>();
    ASSERT_TRUE(picture->Create(16, 12, 8, kFormatIr));
    for (long y = 0; y < 12; ++y)
        for (long x = 0; x < 16; ++x)
            picture->SetThermalValue(x, y, 20.0 + x);
    ASSERT_TRUE(picture->MakeThermalGain(1, true));
    // Kept before ownership moves into the document, so the picture can still be checked
    // afterwards.
    CxImage* bare = picture.get();
    plain->m_image = std::move(picture);
    DlgPalette bar;
    bar.resize(bar.BarWidth(), 620);
    auto* box = static_cast<QAbstractButton*>(bar.Control(DlgPalette::IdBackground));
    const auto expectBlendControls = [&](bool shown, const char* when) {
        EXPECT_EQ(box->isChecked(), shown) << when;
        EXPECT_EQ(box->isEnabled(), shown) << when;
        EXPECT_EQ(bar.Control(DlgPalette::IdBackgroundColour)->isEnabled(), shown) << when;
        EXPECT_EQ(bar.Scale()->IsBlendShown(), shown) << when;
        EXPECT_TRUE(bar.Control(DlgPalette::IdEditBackground)->isEnabled()) << when;
    };

    // An image with its photograph shown, then one without any.
    image->SetMixDisplayOn(true);
    bar.RefreshFromActiveDoc();
    expectBlendControls(true, "stored photograph shown");
    // doc now holds the plain document, so the active document changes and the bar must turn its
    // blend controls off.
    doc.swap(plain);
    bar.RefreshFromActiveDoc();
    expectBlendControls(false, "an image without a photograph");

    // A photograph linked to it, shown, and the link deleted.
    image = bare;
    const std::string photo =
        WriteTwoColourPhoto((dir / "vis.bmp").string(), bare->GetWidth(), bare->GetHeight());
    ASSERT_FALSE(photo.empty());
    DlgMixImg::SetVisiblePicker([photo] { return photo; });
    {
        // Clicks 1555 then 1 on the dialog the bar opens; the checks after show this linked the
        // photograph and turned display on.
        DialogAnswerer<DlgMixImg> link([](DlgMixImg& d) {
            d.Button(1555)->click();
            d.Button(1)->click();
        });
        bar.OnEditBackground();
    }
    ASSERT_TRUE(bare->IsWithMixBase());
    ASSERT_TRUE(bare->IsMixDisplayOn());
    expectBlendControls(true, "linked");
    {
        Boxes yes({IDYES});
        // With IDYES queued, clicking 1556 then 1 deletes the link after one message box.
        DialogAnswerer<DlgMixImg> unlink([](DlgMixImg& d) {
            d.Button(1556)->click();
            d.Button(1)->click();
        });
        bar.OnEditBackground();
        EXPECT_EQ(yes.texts.size(), 1u);
    }
    ASSERT_FALSE(bare->IsWithBackGround());
    expectBlendControls(false, "link deleted");
    // Puts the fixture's original document back into doc before both documents are destroyed.
    doc.swap(plain);
}

} // namespace

// Under a real X server (xvfb-run): the surface is drawn with OpenGL.
#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/PictureExport.h"
#include "palette/C3dView.h"
#include "palette/CDlg3D_IR.h"
#include "platform/thalix/CxImage.h"
#include "support/FakeAppWindows.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A 64 x 48 thermogram: a warm spot on a ramp, a grey palette.
std::unique_ptr<CxImage> Thermogram() {
    auto image = std::make_unique<CxImage>();
    EXPECT_TRUE(image->Create(64, 48, 8));
    // Entry i has red and blue i and green 255 - i, so the palette runs from pure green at 0 to
    // magenta at 255.
    std::vector<RGBQUAD> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[std::size_t(i)] = RGBQUAD{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i), 0};
    image->SetPalette(grey.data(), 256);
    EXPECT_TRUE(image->CreateThermalLayer());
    for (long y = 0; y < 48; ++y)
        for (long x = 0; x < 64; ++x) {
            // Temperature is 10 plus x / 4, plus 15 within 8 pixels of (30, 20): (0, 0) gets 10,
            // (63, 47) gets 25.75, and (37, 20) inside the spot gets 34.25, the highest value.
            const double hot = std::hypot(double(x - 30), double(y - 20)) < 8 ? 15.0 : 0.0;
            image->SetThermalValue(x, y, 10.0 + double(x) / 4.0 + hot);
        }
    image->MakeThermalGain(1, true);
    return image;
}

// Counts pixels whose summed channel distance from (224, 231, 240) is above 12: (230, 231, 240) is
// 6 away and not counted, (224, 231, 253) is 13 away and counted.
int DifferentFromBackground(CxImage& picture) {
    int count = 0;
    for (long y = 0; y < long(picture.GetHeight()); ++y)
        for (long x = 0; x < long(picture.GetWidth()); ++x) {
            const RGBQUAD c = picture.GetPixelColor(x, y);
            count +=
                std::abs(c.rgbRed - 224) + std::abs(c.rgbGreen - 231) + std::abs(c.rgbBlue - 240) >
                12;
        }
    return count;
}

// A thermogram in a document of its own, the active one.
class View3dGl : public ::testing::Test {
protected:
    void SetUp() override {
        // theApp gets this fixture's template so the new document belongs to it, and the
        // active-document hook hands that document to any code that asks the fake windows for it.
        TestApp();
        theApp.m_pDocTemplate = &docs;
        doc = docs.CreateNewDocument();
        doc->SetImage(Thermogram());
        FakeWindows().activeDocument = [this] { return doc; };
    }
    void TearDown() override {
        FakeWindows().activeDocument = {};
        // Emptying from the back also takes the picture document that OnPicture adds in the first
        // test; the pointer is cleared because the template is a member that dies with the
        // fixture.
        while (!docs.GetDocuments().empty())
            docs.RemoveDocument(docs.GetDocuments().back());
        theApp.m_pDocTemplate = nullptr;
    }

    TempDir dir;
    CMultiDocTemplate docs{85};
    CQuvaDoc* doc = nullptr;
};

TEST_F(View3dGl, TheSurfaceIsBuiltCapturedAndOpenedAsAPicture) {
    const std::string savedFolder = theApp.m_expFolder;
    theApp.m_expFolder = dir.Folder();
    doc->SetPathName(dir.Folder() + "shot.sit", false);

    CDlg3D_IR window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("3D view (-)"));
    EXPECT_FALSE(window.Button(1505)->isEnabled());
    // Called while newPictureDoc is still unset.
    window.OnPicture(); // nothing before the first build
    // Routes the picture to the real export, so OnPicture below adds a document to the template;
    // the legend test swaps in a hook that only records the range.
    window.newPictureDoc = [](CxImage* picture, const std::string& title, double tMin, double tMax,
                              const RGBQUAD* palette) {
        picture_export::New3DPictureDoc(*picture, title, tMin, tMax, palette);
    };
    window.resize(601, 420);
    window.show();
    // Building and capturing need the window exposed on the X server; if it never is, the test
    // stops here.
    ASSERT_TRUE(
        WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    window.OnBuild();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("3D view (shot.sit)"));
    C3dView* view = window.View();
    ASSERT_TRUE(view->HasSurface());
    // The mesh has half the image's 64 columns and 48 rows.
    EXPECT_EQ(view->Mesh().columns, 32);
    EXPECT_EQ(view->Mesh().rows, 24);
    const int height = window.HeightSlider()->value();
    EXPECT_TRUE(height == 80 || height == 81) << height;
    EXPECT_TRUE(window.Button(1505)->isEnabled());
    // Closer: the small surface fills much of the view.
    window.DistanceSlider()->setValue(120);
    // Slider value 120 becomes a translation of -120 along Z.
    EXPECT_EQ(view->GetTranslationZ(), -120.0f);
    QApplication::processEvents();

    CxImage shot;
    ASSERT_TRUE(view->CaptureImage(shot));
    // The snapshot width is the view width rounded down to a multiple of 4, so 563 gives 560; for
    // a 560 x 400 shot more than 11200 pixels must differ from the background.
    EXPECT_EQ(int(shot.GetWidth()), view->width() - view->width() % 4);
    EXPECT_EQ(shot.GetBpp(), 24u);
    EXPECT_GT(DifferentFromBackground(shot), int(shot.GetWidth() * shot.GetHeight() / 20));

    // The height slider at 100 lays the surface flat; the picture changes.
    window.HeightSlider()->setValue(100);
    // Slider 100 gives no height and slider 0 the largest, 100 / Factor(); with a factor of 4 that
    // would be 25.
    EXPECT_EQ(view->GetHeightScale(), 0.0f);
    window.HeightSlider()->setValue(0);
    EXPECT_NEAR(view->GetHeightScale(), 5.0f * 20.0f / window.Factor(), 1e-3);

    // The wheel turns the surface; with row 2 chosen the slider follows.
    window.Quantity()->setCurrentIndex(2);
    // An angle delta of (0, 120) is one wheel notch; it is sent straight to the view, and the
    // slider of the chosen row follows it.
    QWheelEvent wheel(QPointF(20, 20), view->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ(window.QuantitySlider()->value(), -24);
    window.Quantity()->setCurrentIndex(0);
    // Row 0's slider shows another value, -30, while the rotation about Z keeps the -24 that row 2
    // showed, so row 2 drives that rotation.
    EXPECT_EQ(window.QuantitySlider()->value(), -30);
    EXPECT_EQ(view->GetRotationZ(), -24.0f);

    window.OnPicture();
    // OnPicture added a second document through newPictureDoc.
    ASSERT_EQ(docs.GetDocuments().size(), 2u);
    const CxImage* picture = docs.GetDocuments().back()->GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->GetWidth(), shot.GetWidth()); // the legend at the right

    window.close();
    theApp.m_expFolder = savedFolder;
}

// On a small screen a long file name widens the window for its title, but
// the view and the snapshot it gives keep their size.
TEST_F(View3dGl, SmallScreenALongTitleLeavesTheSnapshotsSize) {
    FitTextsOnShow();
    // A name of 50 'n' characters makes the title wider than the window opened at.
    doc->SetPathName(dir.Folder() + std::string(50, 'n') + ".sit", false);
    CDlg3D_IR window;
    window.show();
    ASSERT_TRUE(
        WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    C3dView* view = window.View();
    const QSize viewSize = view->size();
    // The width is read before the build because the build sets the title.
    const int opened = window.width();
    window.OnBuild();
    QApplication::processEvents();
    ASSERT_TRUE(window.windowTitle().contains(QString(50, QLatin1Char('n'))));
    EXPECT_GT(window.width(), opened);
    EXPECT_EQ(view->size(), viewSize);
    CxImage shot;
    ASSERT_TRUE(view->CaptureImage(shot));
    EXPECT_EQ(int(shot.GetWidth()), viewSize.width() - viewSize.width() % 4);
    window.close();
}

TEST_F(View3dGl, TheLegendShowsTheDisplayRangeNotTheScaleExtent) {
    // Rendered for 14..18 °C inside a scale that runs from 5 to 40 °C.
    ASSERT_TRUE(doc->m_image->MakeTDib(14.0, 18.0, true));
    doc->m_image->GetQUVAData()->SetScaleMin(5.0);
    doc->m_image->GetQUVAData()->SetScaleMax(40.0);
    doc->SetPathName(dir.Folder() + "narrow.sit", false);

    CDlg3D_IR window;
    // Both start at 0, so the checks fail if OnPicture never calls the hook.
    double legendMin = 0, legendMax = 0;
    window.newPictureDoc = [&](CxImage*, const std::string&, double tMin, double tMax,
                               const RGBQUAD*) {
        legendMin = tMin;
        legendMax = tMax;
    };
    window.resize(601, 420);
    window.show();
    ASSERT_TRUE(
        WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    window.OnBuild();
    ASSERT_TRUE(window.View()->HasSurface());
    window.OnPicture();
    EXPECT_DOUBLE_EQ(legendMin, 14.0);
    EXPECT_DOUBLE_EQ(legendMax, 18.0);

    window.close();
}

} // namespace

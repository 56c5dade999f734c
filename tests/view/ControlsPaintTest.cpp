#include "ViewTestApp.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"
#include "view/CGraphCtrl.h"
#include "view/CImagePreview.h"

#include "support/QtApp.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(GraphCtrl, PaintsEveryModeBeforeAndAfterARange) {
    TestApp();
    CGraphCtrl graph;
    graph.resize(355, 180);
    for (int mode : {GraphModel::kBars, GraphModel::kCurve, GraphModel::kDiagram}) {
        graph.SetMode(mode);
        // No range yet and every value 0: a plain frame, and the paint returns.
        const QImage before = graph.grab().toImage();
        EXPECT_EQ(before.pixelColor(5, 5), QColor(224, 231, 240)) << mode;
        graph.SetRange(0, 99);
        graph.SetCount(1200);
        for (int i = 0; i < 1200; ++i)
            graph.SetValue(i, i % 100);
        graph.SetMarker(600, 1);
        EXPECT_FALSE(graph.grab().toImage().isNull()) << mode;
    }
    // A curve at the top of the range is drawn in blue inside the plot.
    graph.SetMode(GraphModel::kCurve);
    graph.SetCount(10);
    for (int i = 0; i < 10; ++i)
        graph.SetValue(i, 100);
    const QImage curve = graph.grab().toImage();
    EXPECT_EQ(curve.pixelColor(200, 14), QColor(10, 10, 255));
}

TEST(ImagePreview, PaintsTheImageCentredAndReportsClicks) {
    TestApp();
    CxImage image;
    ASSERT_TRUE(image.Create(40, 10, 24));
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 40; ++x)
            image.SetPixelColor(x, y, RGBQUAD{0, 0, 255, 0}); // red
    CImagePreview preview;
    preview.resize(200, 100);
    preview.SetImage(&image, RECT{0, 0, 40, 10}, RECT{0, 0, 40, 10});
    const QImage shot = preview.grab().toImage();
    // 40 x 10 in 200 x 100: scale 5, bands of 25 above and below.
    EXPECT_EQ(shot.pixelColor(100, 10), QColor(224, 231, 240));
    EXPECT_EQ(shot.pixelColor(100, 50), QColor(255, 0, 0));
    EXPECT_EQ(preview.Model().m_sizeText, "(40x10x24)");
    EXPECT_FLOAT_EQ(float(preview.GetScale()), 5.0f);

    preview.SetDrawMode(ImagePreviewModel::kDrawZoom);
    QSignalSpy spy(&preview, &CImagePreview::notify);
    QTest::mouseClick(&preview, Qt::RightButton, {}, QPoint(100, 50));
    ASSERT_EQ(spy.count(), 1);
    const auto n = spy.at(0).at(0).value<PreviewNotify>();
    EXPECT_EQ(n.code, PreviewNotify::kZoom);

    // Nothing to show: the background colour only.
    preview.SetImage(nullptr, RECT{}, RECT{});
    EXPECT_EQ(preview.grab().toImage().pixelColor(100, 50), QColor(224, 231, 240));
    EXPECT_TRUE(preview.Model().m_empty);
}

TEST(ImagePreview, BlendShowsThePhotographOnlyOutsideTheBlendRangeAndDragsItsOffset) {
    TestApp();
    // Temperatures 10 .. 49 from left to right; a green photograph as large.
    CxImage image;
    ASSERT_TRUE(image.Create(40, 20, 8, kFormatIr));
    for (long y = 0; y < 20; ++y)
        for (long x = 0; x < 40; ++x)
            image.SetThermalValue(x, y, 10.0 + x);
    image.SetGrayPalette();
    CxImage photo;
    ASSERT_TRUE(photo.Create(40, 20, 24));
    for (long y = 0; y < 20; ++y)
        for (long x = 0; x < 40; ++x)
            photo.SetPixelColor(x, y, RGBQUAD{0, 255, 0, 0});
    const std::string path = testing::TempDir() + "/blend_photo.bmp";
    ASSERT_TRUE(photo.Save(path, kFormatBmp));
    ASSERT_TRUE(image.AddMixFile(path));
    image.SetMixRange(10.0, 30.0);

    CImagePreview preview;
    preview.resize(200, 100);
    preview.SetMixImage(&image);
    preview.SetRange(10.0, 49.0);
    const std::unique_ptr<CxImage> pic = preview.BuildPicture();
    ASSERT_TRUE(pic->IsValid());
    // The holes are drawn: the picture is the thermogram whole, and neither
    // picture takes a transparent colour.
    EXPECT_EQ(pic->GetTransIndex(), -1);
    EXPECT_EQ(image.GetTransIndex(), -1);
    EXPECT_EQ(pic->GetPixelIndex(0, 5), 0) << "the coldest display temperature";
    EXPECT_EQ(pic->GetPixelIndex(39, 5), 255);

    // 40 x 20 in 200 x 100: scale 5. Green shows from column 21 (31 degrees)
    // on; the coldest column, inside the range, is the grey of entry 1.
    QImage shot = preview.grab().toImage();
    for (int column : {21, 35, 39})
        EXPECT_EQ(shot.pixelColor(column * 5 + 2, 50), QColor(0, 255, 0)) << column;
    for (int column : {1, 10, 20})
        EXPECT_NE(shot.pixelColor(column * 5 + 2, 50), QColor(0, 255, 0)) << column;
    EXPECT_EQ(shot.pixelColor(2, 50), QColor(1, 1, 1));

    // A drag in move mode shifts the photograph by as many image pixels.
    preview.SetDrawMode(ImagePreviewModel::kDrawOffset);
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(50, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 40), QPointF(80, 40), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(80, 40));
    EXPECT_EQ(image.GetMixOffset().x, 6);
    EXPECT_EQ(image.GetMixOffset().y, -2);

    // A reference point is kept on the photograph and crossed where it lies.
    image.SetMixOffset(POINT{0, 0});
    preview.SetMixImage(&image);
    preview.SetDrawMode(ImagePreviewModel::kDrawRefPoints);
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(preview.GetPointCount(), 1);
    image.SetMixOffset(POINT{-4, 0});
    shot = preview.grab().toImage();
    // The point (21, 11) of the photograph now lies at grid column 17.
    EXPECT_EQ(shot.pixelColor(17 * 5 + 10, 11 * 5), QColor(255, 255, 255));
}

TEST(BlendPlacement, StoredPhotographLandsWhereQPainterPutsItWithTheSameTransform) {
    TestApp();
    CxImage image;
    ASSERT_TRUE(image.Load(ORX_TESTDATA_DIR "/thermal/flir/ax8.jpg"));
    CxImage photo;
    ASSERT_TRUE(image.GetVisible(photo));
    // Scaled, stretched, turned and shifted over the 80 x 60 grid.
    image.SetMixScale(0.3);
    image.SetMixDefXY(1.1);
    image.SetMixRot(0.25f);
    image.SetMixOffset(POINT{5, -3});
    ASSERT_TRUE(image.RenderMix(2));
    CxImage bg;
    ASSERT_TRUE(image.GetImgBackGround(bg));
    const QImage ours = ImageToQImage(bg);

    const Fusion::Affine f =
        Fusion::Placement(image.GetFusionData()->GetGeometry(), image.GetWidth(), image.GetHeight(),
                          photo.GetWidth(), photo.GetHeight());
    QImage reference(ours.size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(QTransform(f.a, f.c, f.b, f.d, f.tx, f.ty));
        p.drawImage(0, 0, ImageToQImage(photo));
    }
    // Pixels near the photograph's edge are left out: there the two blend
    // with black differently.
    double sum = 0;
    long n = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            double u = 0, v = 0;
            Fusion::Affine back;
            ASSERT_TRUE(f.Inverse(back));
            back.Apply(x + 0.5, y + 0.5, u, v);
            if (u < 2 || v < 2 || u > photo.GetWidth() - 2 || v > photo.GetHeight() - 2)
                continue;
            const QColor a = ours.pixelColor(x, y), b = reference.pixelColor(x, y);
            sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
            n += 3;
        }
    ASSERT_GT(n, 3 * 80 * 60 / 2);
    EXPECT_LT(sum / double(n), 4.0) << "mean difference per channel";
}

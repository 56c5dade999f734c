#include "ViewTestApp.h"
#include "platform/thalix/CxImage.h"
#include "view/CGraphCtrl.h"
#include "view/CImagePreview.h"

#include "support/QtApp.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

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

#include "FrameTestSupport.h"
#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/ExportCommands.h"
#include "platform/thalix/CxImage.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(PictureExports, GrabTakesTheWidgetsPixelsTopRowFirst) {
    TestApp();
    QWidget w;
    w.setFixedSize(30, 20);
    w.setAutoFillBackground(true);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(200, 10, 30));
    w.setPalette(pal);
    CxImage image;
    CMainFrame::GrabWindow(&w, &image);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 30u);
    EXPECT_EQ(image.GetHeight(), 20u);
    const RGBQUAD c = image.GetPixelColor(3, 3);
    EXPECT_EQ(c.rgbRed, 200);
    EXPECT_EQ(c.rgbGreen, 10);
    EXPECT_EQ(c.rgbBlue, 30);

    CxImage none;
    CMainFrame::GrabWindow(nullptr, &none);
    EXPECT_FALSE(none.IsValid());
}

TEST(PictureExports, ConvertAndExportCommandsAreDisabledWithoutAThermalImage) {
    TestApp();
    CMainFrame frame;
    RegisterExportCommands(frame.Commands(), frame);
    for (int id : {30987, 31001, 30986, 31388, 30995, 30993, 30999, 30994, 31391, 30992, 30990,
                   30997, 30991, 31392, 30937, 31119}) {
        EXPECT_TRUE(frame.Commands().HasHandler(id)) << id;
        EXPECT_FALSE(frame.Commands().Query(id).enabled) << id;
        EXPECT_FALSE(frame.Commands().Execute(id)) << id;
    }
    EXPECT_TRUE(theApp.m_windowHooks.promptTxtFileName);
    EXPECT_TRUE(theApp.m_windowHooks.promptDxfFileName);
    theApp.m_windowHooks.promptTxtFileName = {};
    theApp.m_windowHooks.promptDxfFileName = {};
}

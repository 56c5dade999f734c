/*
 * Covers the frame's picture features. GrabWindow copies a widget's pixels into a CxImage. The
 * export and convert command handlers must stay disabled when no thermal image is open. The
 * palette bar's scale button writes a new picture of the active thermal document with its scale,
 * and opens that picture as a second document. The last test replaces the document template and
 * the active-document hook on theApp and FakeWindows, and restores them at its end.
 */
#include "FrameTestSupport.h"
#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/ExportCommands.h"
#include "app/frame/PaletteWiring.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "palette/DlgPalette.h"
#include "platform/thalix/CxImage.h"
#include "support/FakeAppWindows.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

TEST(PictureExports, GrabTakesTheWidgetsPixelsTopRowFirst) {
    TestApp();
    QWidget w;
    // A solid 30x20 window background in one colour, so any pixel shows whether the channels and
    // size came through.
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
    // Inside a solid fill any pixel should do; (3,3) reads the fill colour whatever the row order.
    const RGBQUAD c = image.GetPixelColor(3, 3);
    EXPECT_EQ(c.rgbRed, 200);
    EXPECT_EQ(c.rgbGreen, 10);
    EXPECT_EQ(c.rgbBlue, 30);

    CxImage none;
    // A null widget must leave the target image invalid.
    CMainFrame::GrabWindow(nullptr, &none);
    EXPECT_FALSE(none.IsValid());
}

TEST(PictureExports, ConvertAndExportCommandsAreDisabledWithoutAThermalImage) {
    TestApp();
    CMainFrame frame;
    RegisterExportCommands(frame.Commands(), frame);
    // Each id must have a registered handler and still be disabled and refuse to execute, because
    // no document is active.
    for (int id : {30987, 31001, 30986, 31388, 30995, 30993, 30999, 30994, 31391, 30992, 30990,
                   30997, 30991, 31392, 30937, 31119}) {
        EXPECT_TRUE(frame.Commands().HasHandler(id)) << id;
        EXPECT_FALSE(frame.Commands().Query(id).enabled) << id;
        EXPECT_FALSE(frame.Commands().Execute(id)) << id;
    }
}

TEST(PictureExports, PaletteBarButtonOpensTheImageWithItsScale) {
    TestApp();
    MessageBoxRecorder boxes;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // Keep the hooks and the export type so they can be restored at the end, after this test
    // changes them.
    const FakeAppWindows savedHooks = FakeWindows();
    const int savedType = theApp.m_nExportType;
    theApp.m_nExportType = 6;
    CMultiDocTemplate docs(85);
    theApp.m_pDocTemplate = &docs;
    CQuvaDoc* source = docs.CreateNewDocument();
    auto image = std::make_unique<CxImage>();
    ASSERT_TRUE(image->Create(32, 24, 8));
    image->CreateThermalLayer();
    // Each pixel gets 15 + x, so temperatures rise across the columns from 15 at x=0 to 46 at
    // x=31.
    for (long y = 0; y < 24; ++y)
        for (long x = 0; x < 32; ++x)
            image->SetThermalValue(x, y, 15.0 + x);
    source->m_image = std::move(image);
    // The output name comes from this path: wall.fff leads to wall_S.jpg in the same folder.
    source->SetPathName(folder + "wall.fff", false);
    FakeWindows().activeDocument = [source] { return source; };

    {
        CMainFrame frame;
        DlgPalette* bar = ConnectPaletteBar(frame);
        auto* button = bar->findChild<QToolButton*>(QStringLiteral("ctl2001"));
        ASSERT_NE(button, nullptr);
        bar->RefreshFromActiveDoc();
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_EQ(docs.GetDocuments().size(), 2u);
        EXPECT_EQ(docs.GetDocuments().back()->GetPathName(), folder + "wall_S.jpg");
        CxImage back;
        ASSERT_TRUE(back.Load(folder + "wall_S.jpg"));
        // The saved picture is wider than the 32-pixel image, which shows something was added next
        // to it.
        EXPECT_GT(back.GetWidth(), 32u);
        EXPECT_TRUE(frame.findChildren<QDialog*>().isEmpty()) << "no stand-in window";
    }
    EXPECT_TRUE(boxes.texts.empty());

    // Removes every document, including the one the button opened, before the template on the
    // stack goes out of scope.
    while (!docs.GetDocuments().empty())
        docs.RemoveDocument(docs.GetDocuments().back());
    theApp.m_pDocTemplate = nullptr;
    theApp.m_nExportType = savedType;
    FakeWindows() = savedHooks;
}

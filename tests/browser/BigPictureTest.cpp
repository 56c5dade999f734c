#include "BrowserTestSupport.h"
#include "app/core/BaseApp.h"
#include "browser/DlgGetFile.h"
#include "browser/PreviewThread.h"
#include "browser/ThumbnailThread.h"
#include "support/BigPictures.h"
#include "support/HeapPeak.h"
#include "support/QtApp.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace browsertest;

namespace {

constexpr std::int64_t kWorkBytes = 64ll << 20;

struct BigFile {
    const char* name;
    int type;
    std::uint32_t size;
};

// A 16384 x 16384 TIFF of under a megabyte, and a large PNG and JPEG.
const BigFile kBigFiles[] = {
    {"huge.tif", kFormatTif, 16384},
    {"large.png", kFormatPng, 6144},
    {"large.jpg", kFormatJpg, 6144},
};

void Write(const TempFolder& dir, const BigFile& f) {
    const std::string path = dir / f.name;
    bool ok = false;
    if (f.type == kFormatTif)
        ok = bigpic::WriteTiff(path, f.size, f.size);
    else if (f.type == kFormatPng)
        ok = bigpic::WritePng(path, f.size, f.size);
    else
        ok = bigpic::WriteJpeg(path, f.size, f.size);
    ASSERT_TRUE(ok) << f.name;
}

// The picture's quadrants where a fitted square picture lies in it.
void ExpectQuadrants(const QImage& image, QRect square, int tolerance) {
    for (const bool right : {false, true}) {
        for (const bool bottom : {false, true}) {
            const QPoint at(square.left() + square.width() * (right ? 3 : 1) / 4,
                            square.top() + square.height() * (bottom ? 3 : 1) / 4);
            const bigpic::Rgb want = bigpic::Quadrant(right, bottom);
            const QRgb got = image.pixel(at);
            EXPECT_NEAR(qRed(got), want.r, tolerance) << right << bottom;
            EXPECT_NEAR(qGreen(got), want.g, tolerance) << right << bottom;
            EXPECT_NEAR(qBlue(got), want.b, tolerance) << right << bottom;
        }
    }
}

std::int64_t Bytes(const QImage& image) {
    return image.sizeInBytes();
}

} // namespace

// Thumbnails and previews of huge pictures are read small: the reader holds
// a few rows besides its result, never the whole picture.
TEST(BigPicture, ThumbnailsAndPreviewsTakeTheirOwnSizePlusTheWorkLimit) {
    TempFolder dir;
    for (const BigFile& f : kBigFiles) {
        SCOPED_TRACE(f.name);
        Write(dir, f);
        QImage thumb;
        std::int64_t thumbPeak = 0;
        {
            HeapPeak heap;
            thumb = MakeThumbnail(dir / f.name, ThumbSettings{});
            thumbPeak = heap.Peak();
        }
        ASSERT_EQ(thumb.size(), QSize(100, 75));
        // A square picture fits 75 x 75 in the middle.
        ExpectQuadrants(thumb, QRect(12, 0, 75, 75), f.type == kFormatJpg ? 8 : 1);

        PreviewRequest request;
        request.path = dir / f.name;
        request.type = f.type;
        request.settings.width = 1024;
        request.settings.height = 768;
        PreviewPicture preview;
        std::int64_t previewPeak = 0;
        {
            HeapPeak heap;
            CxImage image;
            preview = MakePreview(request, image);
            previewPeak = heap.Peak();
        }
        EXPECT_EQ(preview.width, f.size);
        EXPECT_EQ(preview.height, f.size);
        ASSERT_FALSE(preview.picture.isNull());
        // Read to cover the box, a whole factor smaller than the file.
        EXPECT_GE(preview.picture.height(), 768);
        EXPECT_LE(preview.picture.height(), 2 * 1024);
        ExpectQuadrants(preview.picture, preview.picture.rect(), f.type == kFormatJpg ? 8 : 1);

        if (HeapPeak::Measurable()) {
            EXPECT_LE(thumbPeak, Bytes(thumb) + kWorkBytes);
            EXPECT_LE(previewPeak, Bytes(preview.picture) + kWorkBytes);
        }
        // Without an allocation counter the result's size still tells.
        EXPECT_LE(Bytes(thumb) + Bytes(preview.picture), kWorkBytes);
    }
}

namespace {

class BigBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        theApp.m_imgFolder = dir.Folder();
    }
    TempFolder dir;
};

} // namespace

// The dialog asks for a picture and goes on: what the user picks is named at
// once, the picture comes from the preview's worker, and only the file
// picked last is shown, under its own name.
TEST_F(BigBrowser, ThePreviewIsReadOffTheDialogAndNamesTheFileItShows) {
    // Large enough that reading it whole would be felt.
    Write(dir, BigFile{"huge.tif", kFormatTif, 8192});
    dir.Picture("small.png", kFormatPng, 64, 48);
    DlgGetFile dlg;
    QSignalSpy shown(&dlg, &DlgGetFile::previewShown);
    dlg.OnInitDialog();
    dlg.m_previewThread.Hold(true);
    dlg.SetTypeTab(0);
    ASSERT_EQ(dlg.m_fileNames, (std::vector<std::string>{"huge.tif", "small.png"}));
    // Picked, named, and nothing of another file on show while it is read.
    EXPECT_EQ(dlg.InfoText(), "huge.tif");
    EXPECT_TRUE(dlg.m_preview->Image().isNull());
    EXPECT_EQ(shown.count(), 0);

    // Another pick while the first is still waiting: its name shows at once.
    dlg.SetCurrentItem(1);
    EXPECT_EQ(dlg.InfoText(), "small.png");
    dlg.m_previewThread.Hold(false);
    ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
    QApplication::processEvents();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), 1);
    EXPECT_EQ(dlg.m_preview->Image().size(), QSize(64, 48));
    EXPECT_TRUE(dlg.InfoText().startsWith("small.png: ")) << dlg.InfoText().toStdString();
    EXPECT_TRUE(dlg.InfoText().endsWith("(64x48) "));

    // Back to the huge one: read small, captioned with its own size.
    dlg.SetCurrentItem(0);
    EXPECT_EQ(dlg.InfoText(), "huge.tif");
    ASSERT_TRUE(WaitUntil([&] { return shown.count() == 2; }));
    EXPECT_EQ(shown.at(1).at(0).toInt(), 0);
    EXPECT_TRUE(dlg.InfoText().startsWith("huge.tif: ")) << dlg.InfoText().toStdString();
    EXPECT_TRUE(dlg.InfoText().endsWith("(8192x8192) "));
    EXPECT_LE(dlg.m_preview->Image().width(), 2048);
    ExpectQuadrants(dlg.m_preview->Image(), dlg.m_preview->Image().rect(), 1);

    // The thumbnails come too, the huge one among them.
    ASSERT_TRUE(WaitUntil([&] { return dlg.m_list->count() == 2 && !dlg.ThumbsRunning(); }));
    ExpectQuadrants(dlg.m_list->item(0)->icon().pixmap(100, 75).toImage(), QRect(12, 0, 75, 75), 1);
}

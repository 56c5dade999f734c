#include "view/ImagePreviewModel.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

namespace {
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

TEST(ImagePreviewModel, LayoutCentresThePicture) {
    struct Case {
        int w, h, imageW, imageH;
        RECT image, band1, band2;
        float scale;
    } cases[] = {
        // Twice as wide as the client's shape: bands above and below.
        {200, 100, 400, 100, {0, 25, 200, 75}, {0, 0, 200, 25}, {0, 75, 200, 100}, 0.5f},
        // Tall: bands left and right.
        {200, 100, 100, 200, {75, 0, 125, 100}, {0, 0, 75, 100}, {125, 0, 200, 100}, 0.5f},
        // Same shape: no bands.
        {320, 240, 160, 120, {0, 0, 320, 240}, {0, 0, 320, 0}, {0, 240, 320, 240}, 2.0f},
    };
    for (const Case& c : cases) {
        ImagePreviewModel m;
        m.CalcLayout(c.w, c.h, c.imageW, c.imageH);
        EXPECT_TRUE(Same(m.m_imageRect, c.image)) << c.imageW << "x" << c.imageH;
        EXPECT_TRUE(Same(m.m_band1, c.band1)) << c.imageW << "x" << c.imageH;
        EXPECT_TRUE(Same(m.m_band2, c.band2)) << c.imageW << "x" << c.imageH;
        EXPECT_FLOAT_EQ(m.m_scale, c.scale);
    }
}

TEST(ImagePreviewModel, MappingsBetweenClientAndImage) {
    ImagePreviewModel m;
    // Before any paint there is no mapping: nothing divides by a zero scale.
    EXPECT_FALSE(m.ClientToImage(10, 10));
    EXPECT_FALSE(m.LButtonDown(10, 10));
    m.CalcLayout(200, 100, 400, 100); // scale 0.5, offset (0, 25)
    const auto p = m.ClientToImage(101, 30);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 202);
    EXPECT_EQ(p->y, 10);
    const POINT back = m.ImageToClient(202, 10);
    EXPECT_EQ(back.x, 101);
    EXPECT_EQ(back.y, 30);
    // Above the picture: negative rows, truncated toward zero.
    EXPECT_EQ(m.ClientToImage(0, 20)->y, -10);
    // A picture of no size gives no mapping.
    m.CalcLayout(200, 100, 0, 0);
    EXPECT_FALSE(m.HasLayout());
}

TEST(ImagePreviewModel, ZoomRectangleEditing) {
    CxImage image;
    ImagePreviewModel m;
    m.SetImage(&image, RECT{10, 10, 50, 50}, RECT{0, 0, 400, 100});
    m.SetDrawMode(ImagePreviewModel::kDrawZoom);
    m.CalcLayout(400, 100, 400, 100); // one client pixel per image pixel
    EXPECT_EQ(m.m_zoomIndex, 0);

    // A drag beyond the picture is clipped to it.
    m.LButtonDown(300, 50);
    m.MouseMove(600, 300, true);
    auto n = m.LButtonUp(600, 300);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->code, PreviewNotify::kZoom);
    EXPECT_TRUE(Same(n->rect, RECT{300, 50, 400, 100}));
    EXPECT_TRUE(Same(m.m_shownZoom, RECT{300, 50, 400, 100}));

    // Smaller than 20 x 20: the whole picture.
    m.LButtonDown(100, 10);
    n = m.LButtonUp(130, 25);
    ASSERT_TRUE(n);
    EXPECT_TRUE(Same(n->rect, RECT{0, 0, 400, 100}));

    // A right click resets it and reports a zero rectangle.
    n = m.RButtonDown(5, 5);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->code, PreviewNotify::kZoom);
    EXPECT_TRUE(Same(n->rect, RECT{0, 0, 0, 0}));
    EXPECT_TRUE(Same(m.m_zoom, RECT{0, 0, 400, 100}));
}

TEST(ImagePreviewModel, ReferencePointsAndPointerTemperatures) {
    CxImage image;
    ASSERT_TRUE(image.Create(40, 20, 8));
    ASSERT_TRUE(image.CreateThermalLayer());
    image.SetThermalValue(3, image.GetYFlip(2), 31.5); // x 3, row 2 from the top
    ImagePreviewModel m;
    m.SetMixImage(&image);
    m.SetDrawMode(ImagePreviewModel::kDrawRefPoints);
    m.CalcLayout(40, 20, 40, 20);
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(m.LButtonDown(i, i));
    EXPECT_EQ(m.GetPointCount(), 10); // the eleventh click adds nothing
    EXPECT_EQ(m.m_refPoints.points[0].x, 1);
    EXPECT_EQ(m.m_refPoints.points[0].y, 1);
    m.RButtonDown(0, 0);
    EXPECT_EQ(m.GetPointCount(), 9);

    auto n = m.MouseMove(3, 2, true);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->code, PreviewNotify::kMoved);
    EXPECT_DOUBLE_EQ(n->temperature, 31.5);
    // Outside the picture: read nothing.
    for (auto [x, y] : {std::pair{-5, 2}, std::pair{3, 500}, std::pair{1000, -1000}}) {
        n = m.MouseMove(x, y, true);
        ASSERT_TRUE(n);
        EXPECT_DOUBLE_EQ(n->temperature, 0.0);
    }

    ImagePreviewModel none;
    none.SetMixImage(&image);
    none.SetDrawMode(ImagePreviewModel::kDrawRefPoints);
    none.RButtonDown(0, 0); // no points: nothing changes
    EXPECT_EQ(none.GetPointCount(), 0);
}

TEST(ImagePreviewModel, SourcesResetTheOverlays) {
    CxImage image;
    ImagePreviewModel m;
    m.SetThermalFile("/data/a.sit", 2);
    EXPECT_EQ(m.m_source, ImagePreviewModel::kSourceThermalFile);
    EXPECT_EQ(m.m_fileName, "a.sit");
    EXPECT_EQ(m.m_testAreaIndex, 2);
    m.SetThermalFile("/data/a.jpg", 2); // not thermal: reset, the name kept
    EXPECT_EQ(m.m_source, ImagePreviewModel::kSourceNone);
    EXPECT_EQ(m.m_fileName, "a.jpg");
    EXPECT_EQ(m.m_testAreaIndex, -1);
    m.SetThermalFile("", 0);
    EXPECT_EQ(m.m_fileName, "");
    m.m_gridStep = 8;
    m.SetVisibleImage(&image);
    EXPECT_EQ(m.m_source, ImagePreviewModel::kSourceVisible);
    EXPECT_EQ(m.m_gridStep, 8); // the grid survives a reset
    m.SetVisibleImage(nullptr);
    EXPECT_EQ(m.m_source, ImagePreviewModel::kSourceNone);
    m.SetThermalFileZoom("/data/b.SIT", RECT{1, 2, 3, 4}, RECT{0, 0, 9, 9}, 3);
    EXPECT_EQ(m.m_drawMode, ImagePreviewModel::kDrawZoom);
    EXPECT_EQ(m.m_zoomIndex, 3);
    EXPECT_TRUE(Same(m.m_shownZoom, RECT{1, 2, 3, 4}));
}

TEST(ImagePreviewModel, BlendOffsetDragIsClamped) {
    struct Case {
        POINT offset, last, current;
        POINT expected;
    } cases[] = {
        {{0, 0}, {10, 10}, {15, 12}, {5, 2}},
        {{0, 0}, {0, 0}, {500, -500}, {100, -50}},
        {{-90, 0}, {50, 0}, {0, 0}, {-100, 0}},
    };
    for (const Case& c : cases) {
        const POINT o = ImagePreviewModel::DragOffset(c.offset, c.last, c.current, 100, 50);
        EXPECT_EQ(o.x, c.expected.x);
        EXPECT_EQ(o.y, c.expected.y);
    }
}

#include "browser/CZoomImageArea.h"
#include "platform/thalix/CxImage.h"

#include "support/QtApp.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A window of a fixed size that records what the helper does to it.
struct FakeWindow : ScrollWindow {
    QSize client{300, 200};
    Bar h, v;
    std::vector<std::pair<int, int>> scrolled;

    QSize ClientSizeWithoutBars() const override { return client; }
    void SetScrollBar(Qt::Orientation o, const Bar& bar) override {
        (o == Qt::Horizontal ? h : v) = bar;
    }
    void ScrollContent(int dx, int dy) override { scrolled.emplace_back(dx, dy); }
};

// A 300 x 200 page zoomed once: 360 x 240 to scroll.
struct Zoomed {
    FakeWindow window;
    CScrollHelper helper;
    Zoomed() {
        helper.AttachWnd(&window);
        helper.SetPageSize(300, 200);
        helper.SetDisplaySize(360, 240);
    }
};

} // namespace

TEST(ZoomImageArea, FittingKeepsTheAspectWithinBounds) {
    struct Case {
        int w, h, cw, ch;
        bool fits;
        QRect rect;
    } cases[] = {
        {480, 240, 300, 300, true, QRect(0, 75, 300, 150)}, // wide: full width, centred
        {100, 400, 300, 300, true, QRect(112, 0, 75, 300)}, // tall: full height
        {360, 240, 360, 240, true, QRect(0, 0, 360, 240)},  // exact
        {1000, 10, 300, 300, false, QRect()},               // aspect 0.01 is out
        {10, 1000, 300, 300, false, QRect()},               // aspect 100 is out
        {0, 0, 300, 300, false, QRect()},                   // no picture
        {100, 100, 0, 300, false, QRect()},                 // no area
    };
    for (const Case& c : cases) {
        QRect got;
        EXPECT_EQ(FitPictureRect(c.w, c.h, c.cw, c.ch, got), c.fits) << c.w << 'x' << c.h;
        EXPECT_EQ(got, c.rect) << c.w << 'x' << c.h;
    }
}

TEST(ZoomImageArea, BarsFollowTheDisplaySizeAndThumbDragsStopAtTheEnd) {
    Zoomed z;
    EXPECT_EQ(z.window.h, (ScrollWindow::Bar{359, 300, 0}));
    EXPECT_EQ(z.window.v, (ScrollWindow::Bar{239, 200, 0}));

    z.helper.OnHScroll(CScrollHelper::ThumbTrack, 60);
    EXPECT_EQ(z.helper.GetScrollPos().x(), 60);
    EXPECT_EQ(z.window.h.pos, 60);
    EXPECT_EQ(z.window.scrolled.back(), std::make_pair(-60, 0));
    z.helper.OnHScroll(CScrollHelper::ThumbTrack, 500); // past the end: held at the end
    EXPECT_EQ(z.helper.GetScrollPos().x(), 60);

    // A resize keeps the position's share of the page, short of the end.
    z.helper.UpdateScrollInfo();
    EXPECT_EQ(z.helper.GetScrollPos().x(), 59);
    z.window.client = QSize(150, 200);
    z.helper.UpdateScrollInfo();
    EXPECT_EQ(z.helper.GetScrollPos().x(), 29);
    EXPECT_EQ(z.helper.GetPageSize().width(), 150);

    // Big enough again: no bar, back at the start.
    z.window.client = QSize(400, 300);
    z.helper.UpdateScrollInfo();
    EXPECT_EQ(z.window.h, (ScrollWindow::Bar{}));
    EXPECT_EQ(z.helper.GetScrollPos(), QPoint(0, 0));
}

TEST(ZoomImageArea, LinesPagesAndWheelNotches) {
    Zoomed z;
    z.helper.SetDisplaySize(360, 800);
    z.helper.OnVScroll(CScrollHelper::LineDown);
    EXPECT_EQ(z.helper.GetScrollPos().y(), 60);
    z.helper.OnVScroll(CScrollHelper::PageDown);
    EXPECT_EQ(z.helper.GetScrollPos().y(), 260);
    z.helper.OnVScroll(CScrollHelper::LineUp);
    z.helper.OnVScroll(CScrollHelper::PageUp);
    z.helper.OnVScroll(CScrollHelper::LineUp); // below 0: held at 0
    EXPECT_EQ(z.helper.GetScrollPos().y(), 0);
    z.helper.OnVScroll(CScrollHelper::EndScroll);
    EXPECT_EQ(z.helper.GetScrollPos().y(), 0);

    struct Case {
        int lines, delta, pos;
    } cases[] = {
        {3, -120, 60},   // three lines a notch: one step
        {0, -120, 60},   // none still moves one step
        {9, -120, 180},  // nine lines: three steps
        {3, -360, 180},  // three notches
        {-1, -120, 200}, // page mode: a page
        {-1, 120, 0},
    };
    for (const Case& c : cases) {
        Zoomed w;
        w.helper.SetDisplaySize(360, 800);
        w.helper.SetWheelScrollLines(c.lines);
        if (c.delta > 0)
            w.helper.OnVScroll(CScrollHelper::PageDown);
        EXPECT_TRUE(w.helper.OnMouseWheel(c.delta));
        EXPECT_EQ(w.helper.GetScrollPos().y(), c.pos) << c.lines << ' ' << c.delta;
    }

    // Nothing to scroll vertically, or no window: the wheel is not used.
    Zoomed flat;
    flat.helper.SetDisplaySize(360, 100);
    EXPECT_FALSE(flat.helper.OnMouseWheel(-120));
    CScrollHelper detached;
    EXPECT_FALSE(detached.OnMouseWheel(-120));
    detached.OnHScroll(CScrollHelper::LineDown);
    EXPECT_EQ(detached.GetScrollPos(), QPoint(0, 0));
}

TEST(ZoomImageArea, DrawsTheFittedPictureAndZoomsTheScrollableSize) {
    TestApp();
    CZoomImageArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.resize(300, 300);
    area.show();

    const QImage empty = area.Grab();
    EXPECT_EQ(empty.pixel(150, 150), qRgb(0xB4, 0xB4, 0xB4));
    EXPECT_EQ(empty.pixel(0, 0), qRgb(0xB4, 0xB4, 0xB4));

    CxImage picture;
    ASSERT_TRUE(picture.Create(480, 240, 24));
    for (std::uint32_t y = 0; y < 240; ++y)
        std::fill_n(picture.GetBits(y), 480 * 3, std::uint8_t{40});
    area.SetImage(&picture);
    const QImage drawn = area.Grab();
    EXPECT_EQ(drawn.pixel(150, 74), qRgb(0xB4, 0xB4, 0xB4));
    EXPECT_EQ(drawn.pixel(150, 76), qRgb(40, 40, 40));
    EXPECT_EQ(drawn.pixel(150, 223), qRgb(40, 40, 40));
    EXPECT_EQ(drawn.pixel(150, 226), qRgb(0xB4, 0xB4, 0xB4));

    // Zooming enlarges what scrolls by the last paint's size, and the
    // factors multiply.
    area.resize(300, 200);
    area.Grab();
    area.ZoomIn();
    EXPECT_EQ(area.Scroller().GetDisplaySize(), QSize(360, 240));
    EXPECT_TRUE(area.horizontalScrollBar()->isVisible());
    QScrollBar* bar = area.horizontalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    EXPECT_EQ(area.Scroller().GetScrollPos().x(), 60);
    area.ZoomOut();
    EXPECT_DOUBLE_EQ(area.GetZoom(), 1.2 * 0.8);
    area.SetImage(nullptr);
}

/*
 * Checks ResizeAnchorEngine, which records each control's rectangle and per-edge modes against the
 * opening client rectangle and returns a list of moves by control id from each OnSize call. It
 * also checks CResizeDlg, which applies those moves to real widgets. OnSize takes the new client
 * rectangle, the cursor position (which picks the half whose mode applies) and a callback that
 * gives a control's current rectangle. Each engine case starts from Engine(), a fresh 400 x 300
 * client, so no case inherits another's growth.
 */
#include "app/controls/CResizeDlg.h"
#include "app/frame/FrameTestSupport.h"

#include <QPushButton>
#include <QSizeGrip>
#include <gtest/gtest.h>

namespace {

// Client rectangles in screen coordinates, opening at (100, 100) 400 x 300.
AnchorRect Client(int w, int h) {
    // Control rectangles are client-relative, so the 100, 100 origin cancels out of every expected
    // value; only width and height matter.
    return {100, 100, 100 + w, 100 + h};
}

// Cursor near the right-bottom corner, or the left-top one.
constexpr int kRight = 10000, kLeft = -10000;

ResizeAnchorEngine Engine() {
    ResizeAnchorEngine e;
    e.Init(Client(400, 300));
    return e;
}

AnchorRect MoveOf(const std::vector<ResizeAnchorEngine::Move>& moves, int id) {
    for (const auto& m : moves)
        if (m.id == id)
            return m.rect;
    // The all -1 rectangle never equals an expected value, so a control missing from the moves
    // fails its check.
    return {-1, -1, -1, -1};
}

} // namespace

TEST(ResizeAnchor, ModesOnTheRightAndBottomDrag) {
    const AnchorRect start{40, 50, 140, 80}; // 100 x 30
    struct Case {
        int mode;
        AnchorRect expected; // after growing by 100 x 60
    } cases[] = {
        {1, {40, 50, 240, 140}},   // stretch
        {2, {140, 110, 240, 140}}, // move
        // centred at the opening centre ratios: 90/400 of 500 and 65/300 of 360
        {3, {62, 63, 162, 93}},
        {4, {50, 60, 175, 96}}, // edges scaled by 500/400 and 360/300
    };
    for (const Case& c : cases) {
        // A new engine per case keeps one mode's stored rectangle from reaching the next case.
        ResizeAnchorEngine e = Engine();
        // Mode 3 trace: centre x 90 is 0.225 of 400, and 0.225 of 500 is 112.5; less half the
        // width 50 leaves 62.5, which the case expects as left 62. Centre y 65 is 65/300 of 360,
        // which is 78, so the control spans 63 to 93.
        e.AddControl(7, start, c.mode, c.mode, c.mode, c.mode, 0, -1, -1, -1, -1);
        const auto moves = e.OnSize(Client(500, 360), kRight, kRight, [&](int) { return start; });
        EXPECT_EQ(MoveOf(moves, 7), c.expected) << "mode " << c.mode;
    }
}

TEST(ResizeAnchor, HalfDraggedChoosesTheMode) {
    const AnchorRect start{40, 50, 140, 80};
    // Left-half field 1 (stretch), right-half field 2 (move).
    ResizeAnchorEngine left = Engine();
    // Only the width grows, by 50. With the cursor at kLeft, the left-half mode 1 stretches the
    // right edge from 140 to 190; at kRight, mode 2 shifts the whole control by 50.
    left.AddControl(1, start, 1, 2, 0, 0, 0, -1, -1, -1, -1);
    EXPECT_EQ(MoveOf(left.OnSize(Client(450, 300), kLeft, 200, {}), 1),
              (AnchorRect{40, 50, 190, 80}));
    ResizeAnchorEngine right = Engine();
    right.AddControl(1, start, 1, 2, 0, 0, 0, -1, -1, -1, -1);
    EXPECT_EQ(MoveOf(right.OnSize(Client(450, 300), kRight, 200, {}), 1),
              (AnchorRect{90, 50, 190, 80}));
}

TEST(ResizeAnchor, HeightOnlyChangeLeavesHorizontalAloneButRereadsScaledControls) {
    const AnchorRect start{40, 50, 140, 80};
    ResizeAnchorEngine e = Engine();
    e.AddControl(1, start, 2, 2, 2, 2, 0, -1, -1, -1, -1);
    e.AddControl(2, start, 4, 4, 2, 2, 0, -1, -1, -1, -1);
    // The window moved control 2 sideways meanwhile: its left and right are re-read.
    const AnchorRect moved{45, 50, 150, 80};
    // Only the height grows, by 40, so both controls move down 40. Control 1's move mode leaves x
    // alone, while control 2's scale mode takes its left and right from the callback (45 and 150)
    // rather than from its stored rectangle.
    const auto moves =
        e.OnSize(Client(400, 340), kRight, kRight, [&](int id) { return id == 2 ? moved : start; });
    EXPECT_EQ(MoveOf(moves, 1), (AnchorRect{40, 90, 140, 120}));
    EXPECT_EQ(MoveOf(moves, 2), (AnchorRect{45, 90, 150, 120}));
}

TEST(ResizeAnchor, SharesOfGrowthSinceOpeningAndBackToTheFirstRectangle) {
    const AnchorRect start{40, 50, 140, 80};
    ResizeAnchorEngine e = Engine();
    // Mode 5 applies the four ratios as shares of the growth since opening: left and top take 0,
    // the right edge half the width growth and the bottom all of the height growth. At 500 x 360
    // that gives right 140 + 50 and bottom 80 + 60. At 600 x 400 the shares apply to 200 x 100
    // from the opening rectangle, not to the step from the last size.
    e.AddControl(3, start, 5, 5, 5, 5, 0, 0.0, 0.5, 0.0, 1.0);
    auto current = [&](int) { return start; };
    EXPECT_EQ(MoveOf(e.OnSize(Client(500, 360), kRight, kRight, current), 3),
              (AnchorRect{40, 50, 190, 140}));
    EXPECT_EQ(MoveOf(e.OnSize(Client(600, 400), kRight, kRight, current), 3),
              (AnchorRect{40, 50, 240, 180}));
    // Back at the opening size the first rectangle comes back exactly.
    const auto back = e.OnSize(Client(400, 300), kLeft, kLeft, current);
    // At the opening size every share is of zero growth, so the engine may report no move at all.
    EXPECT_TRUE(back.empty() || MoveOf(back, 3) == start);
}

TEST(ResizeAnchor, IncrementalModesKeepTheirRectangleAcrossResizes) {
    const AnchorRect start{40, 50, 140, 80};
    ResizeAnchorEngine e = Engine();
    // Modes 1 and 2 build on the stored rectangle. At 420 x 310, x moves to 60..160 and the bottom
    // stretches to 90. At 450 x 300, x moves to 90..190 and the bottom shrinks back to 80.
    e.AddControl(1, start, 2, 2, 1, 1, 0, -1, -1, -1, -1);
    e.OnSize(Client(420, 310), kRight, kRight, {});
    const auto moves = e.OnSize(Client(450, 300), kRight, kRight, {});
    EXPECT_EQ(MoveOf(moves, 1), (AnchorRect{90, 50, 190, 80}));
    EXPECT_EQ(e.Anchors()[0].rect, (AnchorRect{90, 50, 190, 80}));
}

TEST(ResizeAnchor, ReplacesARuleOfTheSameIdAndSetsCentreRatios) {
    ResizeAnchorEngine e = Engine();
    e.AddControl(9, {0, 0, 10, 10}, 1, 1, 1, 1, 0, -1, -1, -1, -1);
    // The second rule with id 9 replaces the first instead of being added. Under mode 3 the first
    // ratio of each direction becomes the centre ratio: x 120 of 400 and y 60 of 300. The second
    // ratios stay as passed, 8 and 0.25.
    e.AddControl(9, {100, 30, 140, 90}, 3, 0, 0, 3, 2, 7, 8, -1, 0.25);
    ASSERT_EQ(e.Anchors().size(), 1u);
    const ResizeAnchor& a = e.Anchors()[0];
    EXPECT_EQ(a.rect, (AnchorRect{100, 30, 140, 90}));
    EXPECT_DOUBLE_EQ(a.hRatio1, 120.0 / 400);
    EXPECT_DOUBLE_EQ(a.hRatio2, 8);
    EXPECT_DOUBLE_EQ(a.vRatio1, 60.0 / 300);
    EXPECT_DOUBLE_EQ(a.vRatio2, 0.25);
    // The four modes pack into one value, with the first in the low bits, the fourth shifted by 12
    // and kAnchorRepaint set alongside.
    EXPECT_EQ(a.modes, 3u | 3u << 12 | kAnchorRepaint);
}

TEST(ResizeAnchor, ZeroSizedClientDividesByNothing) {
    ResizeAnchorEngine e;
    e.Init({0, 0, 0, 0});
    // With a zero-width opening client the horizontal centre ratio falls back to 0.5. Half of the
    // new width 200 is 100, so the 20-wide control spans 90 to 110.
    e.AddControl(1, {10, 10, 30, 20}, 3, 3, 4, 4, 0, -1, -1, -1, -1);
    EXPECT_DOUBLE_EQ(e.Anchors()[0].hRatio1, 0.5);
    const auto moves = e.OnSize({0, 0, 200, 100}, kRight, kRight, [](int) {
        return AnchorRect{10, 10, 30, 20};
    });
    // Centred at half the new width; the vertical scale has no opening height and stays.
    EXPECT_EQ(MoveOf(moves, 1), (AnchorRect{90, 10, 110, 20}));
}

TEST(ResizeDialog, GripStaysInTheCornerAndTheWindowKeepsItsOpeningSize) {
    TestApp();
    struct Dialog : CResizeDlg {
        Dialog() : CResizeDlg(2306) {
            resize(300, 200);
            button = new QPushButton(QStringLiteral("OK"), this);
            button->setGeometry(200, 160, 80, 24);
            // The dialog is sized to 300 x 200 before OnInitDialog, and that is the minimum size
            // checked below.
            OnInitDialog();
            AddControl(1, button, 2, 2, 2, 2);
        }
        // The cursor sits 5 pixels past the bottom-right corner, so the right and bottom modes
        // apply, as when that corner is dragged.
        QPoint CursorPos() const override {
            return mapToGlobal(QPoint(width(), height())) + QPoint(5, 5);
        }
        QPushButton* button;
    } dialog;
    EXPECT_EQ(dialog.minimumSize(), QSize(300, 200));
    dialog.show();
    dialog.resize(400, 260);
    QApplication::processEvents();
    // Growth of 100 x 60 moves the button from (200, 160) to (300, 220) with its size kept.
    EXPECT_EQ(dialog.button->geometry(), QRect(300, 220, 80, 24));
    const QRect grip = dialog.SizeGrip()->geometry();
    // right() and bottom() are one less than the edge, so adding 1 puts the grip flush with the
    // 400 x 260 corner.
    EXPECT_EQ(grip.right() + 1, 400);
    EXPECT_EQ(grip.bottom() + 1, 260);
    dialog.HideSizeGrip();
    EXPECT_TRUE(dialog.SizeGrip()->isHidden());
}

/*
 * Checks, without any window, the helpers the main frame uses at start: the title text, where the
 * main window goes given a stored rectangle and the screen geometry, and how the command-line tail
 * becomes a single path that may be opened.
 */
#include "app/frame/FrameStartup.h"

#include <gtest/gtest.h>

TEST(FrameStartup, TitleIsNameAndReleaseInParentheses) {
    EXPECT_EQ(FrameTitle("ORX", "1.999T7"), "ORX (1.999T7)");
}

TEST(FrameStartup, PlacesTheStoredRectangleOrCentresOnAFakeScreen) {
    // Two monitors side by side make the virtual screen.
    const QRect virtualScreen(0, 0, 3840, 1080);
    const QRect primary(0, 0, 1920, 1080);
    // current is the size used for centring. On the primary screen, (1920 - 700) / 2 = 610 and
    // (1080 - 500) / 2 = 290, which gives 610, 290 for rectangles that lie wholly outside the
    // virtual screen.
    const QSize current(700, 500);
    struct Case {
        QRect stored;
        QRect expected;
    } cases[] = {
        {RectFromEdges(100, 100, 800, 600), QRect(100, 100, 700, 500)},
        // partly outside: taken exactly as stored, not clipped
        {QRect(3500, 900, 800, 600), QRect(3500, 900, 800, 600)},
        {QRect(-300, -200, 400, 300), QRect(-300, -200, 400, 300)},
        // entirely outside: keeps its size, centred
        {QRect(5000, 100, 800, 600), QRect(610, 290, 700, 500)},
        {QRect(-900, -900, 400, 300), QRect(610, 290, 700, 500)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceMainWindow(c.stored, virtualScreen, primary, current), c.expected)
            << c.stored.x();
}

TEST(FrameStartup, CommandTailIsOnePathWithQuotesRemoved) {
    // Quotes are removed only when they wrap the whole tail; the second call shows that spaces do
    // not split it into several paths.
    EXPECT_EQ(CommandTailPath("\"/home/u/my photo.jpg\""), "/home/u/my photo.jpg");
    EXPECT_EQ(CommandTailPath("/a/b.jpg other.jpg"), "/a/b.jpg other.jpg");
    // A lone opening quote with no closing one is left in place, and a tail of one quote stays as
    // it is.
    EXPECT_EQ(CommandTailPath("\"half"), "\"half");
    EXPECT_EQ(CommandTailPath("\""), "\"");
    EXPECT_EQ(CommandTailPath(""), "");

    // An upper-case .PRJ extension is accepted with a second argument of 0, while an unknown
    // extension or an empty path is refused.
    EXPECT_TRUE(ShouldOpenCommandTail("/a/b.jpg", 6));
    EXPECT_TRUE(ShouldOpenCommandTail("/a/job.PRJ", 0));
    EXPECT_FALSE(ShouldOpenCommandTail("/a/notes.xyz", 0));
    EXPECT_FALSE(ShouldOpenCommandTail("", 0));
}

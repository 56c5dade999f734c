/*
 * Checks the startup rules. PlaceMainWindow turns a stored or default rectangle into one whose
 * framed window fits a screen's free area, and ScreenAreaOf picks which screen's area to use.
 * FileToOpenFromCommandTail decides which single path, if any, the command tail opens, and
 * CommandTailFromArgs builds that tail from the arguments.
 */
#include "app/core/StartupRules.h"

#include <gtest/gtest.h>

namespace {
TEST(PlaceMainWindow, TheFramedWindowIsBroughtWholeInsideTheScreensFreeArea) {
    // Rectangles are left, top, right and bottom, with right and bottom just past the last pixel.
    // A window from 1920 to 2020 only touches this screen, so it counts as off it and is centred:
    // (1920-100)/2 gives 910.
    const WindowRect screen{0, 0, 1920, 1080};
    const WindowRect small{0, 0, 800, 600};
    const WindowRect leftMonitor{-1280, 0, 0, 1024};
    // The 30 is the top margin, the title bar. At first start on the small screen, the framed size
    // 708 by 534 is centred at 46,33 in 800 by 600, which puts the client rectangle at 50,63.
    const FrameMargins none, framed{4, 30, 4, 4};
    const struct {
        const char* name;
        WindowRect stored;
        bool firstStart;
        WindowRect area;
        FrameMargins frame;
        WindowRect expected;
    } cases[] = {
        {"inside", {100, 100, 800, 600}, false, screen, none, {100, 100, 800, 600}},
        {"partly outside: moved in",
         {1800, 900, 2600, 1500},
         false,
         screen,
         none,
         {1120, 480, 1920, 1080}},
        {"wholly right: centred",
         {2000, 100, 2700, 600},
         false,
         screen,
         none,
         {610, 290, 1310, 790}},
        {"wholly above: centred",
         {100, -700, 800, -100},
         false,
         screen,
         none,
         {610, 240, 1310, 840}},
        {"touching the edge only",
         {1920, 0, 2020, 100},
         false,
         screen,
         none,
         {910, 490, 1010, 590}},
        {"on the left monitor",
         {-1200, 50, -500, 550},
         false,
         leftMonitor,
         none,
         {-1200, 50, -500, 550}},
        {"bigger than the screen, off it",
         {3000, 0, 5000, 2000},
         false,
         screen,
         none,
         {0, 0, 1920, 1080}},
        {"stored wider than a small screen",
         {0, 0, 1086, 700},
         false,
         small,
         framed,
         {4, 30, 796, 596}},
        {"title bar above the top", {100, 0, 700, 400}, false, small, framed, {100, 30, 700, 430}},
        {"first start on a small screen",
         kDefaultWindowRect,
         true,
         small,
         framed,
         {50, 63, 750, 563}},
        {"first start, unframed", kDefaultWindowRect, true, screen, none, {610, 290, 1310, 790}},
        {"no area", {500, 500, 400, 400}, false, screen, none, {100, 100, 800, 600}},
        {"extreme values",
         {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647},
         false,
         screen,
         none,
         {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A partly visible window keeps its size and is pushed in against the nearest edges:
        // 1800..2600 becomes 1120..1920. A larger one is cut to the area, and an empty one gets a
        // 700 by 500 rectangle at 100,100. The extreme case checks that the full int range is
        // handled and gives the whole screen.
        const WindowRect r = PlaceMainWindow(c.stored, c.firstStart, c.area, c.frame);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// With two screens the window goes to the one holding most of it, and to
// the primary when it lies on neither.
TEST(PlaceMainWindow, TheScreenHoldingMostOfTheWindowIsChosen) {
    // The primary comes first in the list; a rectangle overlapping neither screen, or empty, gets
    // it.
    const WindowRect primary{0, 0, 1920, 1040}, left{-1280, 0, 0, 1024};
    const std::vector<WindowRect> areas{primary, left};
    const struct {
        const char* name;
        WindowRect stored;
        WindowRect expected;
    } cases[] = {
        {"on the left screen", {-1200, 50, -500, 550}, left},
        {"mostly on the primary", {-200, 100, 800, 600}, primary},
        {"mostly on the left screen", {-900, 100, 100, 600}, left},
        {"on neither", {5000, 0, 5800, 600}, primary},
        {"touching the left screen's edge only", {-1380, 0, -1280, 100}, primary},
        {"no area", {-500, 500, -600, 400}, primary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Left and right alone tell the two areas apart; by overlap, -200..800 has 800 columns on
        // the primary against 200 on the left.
        const WindowRect& area = ScreenAreaOf(c.stored, areas);
        EXPECT_EQ(area.left, c.expected.left);
        EXPECT_EQ(area.right, c.expected.right);
    }
}

// The tail is one path, blanks included, and the extension check ignores case. Quotes are taken
// off only when both ends have one, so a lone leading quote stays in the path. An empty name, an
// unknown extension or a trailing slash opens nothing.
TEST(CommandTail, OnePathOpenedOnlyForKnownTypesAndProjects) {
    const struct {
        const char* tail;
        const char* expected; // nullptr: nothing opens
    } cases[] = {
        {"", nullptr},
        {"\"", nullptr},
        {"\"\"", nullptr},
        {"\"/home/u/my photo.JPG\"", "/home/u/my photo.JPG"},
        {"/home/u/site.prj", "/home/u/site.prj"},
        {"/home/u/SITE.PRJ", "/home/u/SITE.PRJ"},
        {"/home/u/notes.txt", nullptr},
        {"/home/u/a.eir /home/u/b.eir", "/home/u/a.eir /home/u/b.eir"},
        {"\"/home/u/half quoted.png", "\"/home/u/half quoted.png"},
        {"/home/u/scan.tiff", "/home/u/scan.tiff"},
        {"/home/u/clip.avi", nullptr},
        {"/home/u/folder.prj/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        const auto path = FileToOpenFromCommandTail(c.tail);
        if (c.expected) {
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, c.expected);
        } else {
            EXPECT_FALSE(path.has_value()) << *path;
        }
    }
}

TEST(CommandTail, ArgumentsAreJoinedIntoOneTail) {
    const char* argv[] = {"orx", "/home/u/my", "photo.jpg"};
    // Arguments after the program name are joined with one blank; with the name alone the tail is
    // empty.
    EXPECT_EQ(CommandTailFromArgs(3, argv), "/home/u/my photo.jpg");
    EXPECT_EQ(CommandTailFromArgs(1, argv), "");
}
} // namespace

#include "app/core/StartupRules.h"

#include <gtest/gtest.h>

namespace {
TEST(PlaceMainWindow, OverlappingIsKeptAsStoredElseCentredKeepingItsSize) {
    const WindowRect screen{0, 0, 1920, 1080};
    const WindowRect twoScreens{-1280, 0, 1920, 1080};
    const struct {
        const char* name;
        WindowRect stored, virtualScreen, expected;
    } cases[] = {
        {"inside", {100, 100, 800, 600}, screen, {100, 100, 800, 600}},
        {"partly outside", {1800, 900, 2600, 1500}, screen, {1800, 900, 2600, 1500}},
        {"wholly right", {2000, 100, 2700, 600}, screen, {610, 290, 1310, 790}},
        {"wholly above", {100, -700, 800, -100}, screen, {610, 240, 1310, 840}},
        {"touching the edge only", {1920, 0, 2020, 100}, screen, {910, 490, 1010, 590}},
        {"on the left monitor", {-1200, 50, -500, 550}, twoScreens, {-1200, 50, -500, 550}},
        {"left monitor gone", {-1200, 50, -500, 550}, screen, {610, 290, 1310, 790}},
        {"bigger than the screen", {3000, 0, 5000, 2000}, screen, {-40, -460, 1960, 1540}},
        {"no area", {500, 500, 400, 400}, screen, {100, 100, 800, 600}},
        {"no area, off screen",
         {5000, 5000, 5000, 5000},
         {2000, 0, 3000, 1000},
         {2150, 250, 2850, 750}},
        {"extreme values",
         {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647},
         screen,
         {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowRect r = PlaceMainWindow(c.stored, c.virtualScreen);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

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
    EXPECT_EQ(CommandTailFromArgs(3, argv), "/home/u/my photo.jpg");
    EXPECT_EQ(CommandTailFromArgs(1, argv), "");
}
} // namespace

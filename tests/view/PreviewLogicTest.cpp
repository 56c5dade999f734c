/*
 * Tests the previewlogic helpers on their own: names, captions, save paths, zoom and selection
 * texts for the preview window. It also tests how a selection on the corrected image maps back
 * through an ASF record onto the source image. Last come the size and choice rules of the grid
 * dialog.
 */
#include "view/PreviewLogic.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

namespace {

using namespace previewlogic;

TEST(PreviewWindow, NamesCaptionsAndPanes) {
    EXPECT_EQ(PreviewName("shot"), "shot_rad");
    EXPECT_EQ(PreviewName(""), "");
    EXPECT_EQ(PreviewCaption("shot_rad"), "Preview (shot_rad)");
    EXPECT_EQ(PreviewCaption(""), "Preview (-)");
    // A preview without a name has nowhere to go: no hidden ".sit".
    EXPECT_EQ(SavePath("/img/", "shot_rad"), "/img/shot_rad.sit");
    EXPECT_EQ(SavePath("/img/", "shot.v2_rad"), "/img/shot.sit");
    EXPECT_EQ(SavePath("/img/", ""), "");
    struct Case {
        double scale;
        const char* text;
    };
    // The percentage is truncated, so 1.239 gives 123%, not 124%. Scales above 10.0 or as small as
    // 0.004 give an empty text.
    for (const Case& c : {Case{0.5, "50%"}, Case{10.0, "1000%"}, Case{10.01, ""}, Case{0.004, ""},
                          Case{0.0, ""}, Case{1.239, "123%"}})
        EXPECT_EQ(ScaleText(c.scale), c.text) << c.scale;
    // RECT's fields are left, top, right and bottom, and the text puts the row first: left 1 and
    // top 2 print as (2,1).
    EXPECT_EQ(SelectionText(RECT{1, 2, 3, 4}), "R:(2,1)-(4,3)");
}

TEST(PreviewWindow, SelectionMapsBackThroughTheRecord) {
    // A source of 40 x 30 whose corners (rows from the bottom) form a trapezoid.
    CxImage image;
    ASSERT_TRUE(image.Create(40, 30, 24));
    ASF a;
    // Only the horizontal lines have endpoints. Counting rows from the bottom, the upper edge runs
    // from x 8 to 30 at row 25 and the lower edge from x 2 to 37 at row 3.
    a.horizontal.count = a.vertical.count = 2;
    a.horizontal.start = {POINT{8, 25}, POINT{2, 3}};
    a.horizontal.end = {POINT{30, 25}, POINT{37, 3}};
    CxImage out;
    ASSERT_TRUE(image.AutoCalcRAD(&a, &out, 1.0, false)) << image.GetLastError();
    const long w = long(out.GetWidth()), h = long(out.GetHeight());
    // The whole corrected image lands on the corners, rows from the top.
    const std::array<POINT, 4> whole = MapSelection(a, RECT{0, 0, w - 1, h - 1}, h, 30);
    const POINT expected[4] = {{8, 4}, {30, 4}, {37, 26}, {2, 26}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(whole[k].x, expected[k].x, 1) << k;
        EXPECT_NEAR(whole[k].y, expected[k].y, 1) << k;
    }
    // An inner rectangle maps inside the outline, its order kept.
    const std::array<POINT, 4> inner = MapSelection(a, RECT{5, 5, 10, 10}, h, 30);
    EXPECT_LT(inner[0].x, inner[1].x);
    EXPECT_LT(inner[1].y, inner[2].y);
    EXPECT_GT(inner[3].x, 2);
}

TEST(GridDimDialog, SizesAndChoices) {
    // A size of 2 opens as 4. Only 24 matches a preset, so 20 falls to the custom choice.
    EXPECT_EQ(InitialGridSize(2), 4);
    EXPECT_EQ(ChoiceForSize(24), kGrid24);
    EXPECT_EQ(ChoiceForSize(20), kGridCustom);
    struct Case {
        GridChoice choice;
        const char* text;
        int size;
    };
    // Custom text below the minimum or not a number gives 4, an oversized number is clamped to
    // 100000, and preset choices ignore the text.
    for (const Case& c :
         {Case{kGridCustom, "2", 4}, Case{kGridCustom, "12", 12}, Case{kGridCustom, "abc", 4},
          Case{kGridCustom, "99999999999", 100000}, Case{kGrid8, "2", 8}, Case{kGrid32, "", 32}})
        EXPECT_EQ(GridSizeFromChoice(c.choice, c.text), c.size) << c.text;
}

} // namespace

/*
 * Tests the tool-window rules in namespace tool. These cover which page a tab opens, which page
 * buttons are enabled for a ButtonState, what each button shows, which entry actions a page runs,
 * and how the profile index steps. The enable results are turned into one string, so a whole row
 * of buttons can be compared at once.
 */
#include "view/ToolWindowModel.h"

#include <gtest/gtest.h>

#include <string>

using namespace tool;

namespace {
std::string Enabled(const ButtonEnable& e) {
    // An enabled button b gives the digit b + 1 and a disabled one gives a dash, so --34-6 means
    // buttons 3, 4 and 6 are on.
    std::string s;
    for (int b = 0; b < kButtonCount; ++b)
        s += e.button[std::size_t(b)] ? char('1' + b) : '-';
    return s;
}
} // namespace

TEST(ToolWindowModel, TabsBeyondTheStripShowTheRoiPage) {
    // Pairs of tab and expected page: tabs 0 to 6 open their own page, while tabs 7 and -1 fall
    // back to page 0.
    const int cases[][2] = {{0, 0}, {1, 1}, {6, 6}, {7, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PageFromTab(c[0]), c[1]) << c[0];
}

TEST(ToolWindowModel, EnablingByPageAndState) {
    struct Case {
        const char* what;
        ButtonState s;
        const char* expected;
    };
    // Base state for the ROI page: a document with a thermal image and no ROIs, no capture and no
    // selection.
    auto roi = [] {
        ButtonState s;
        s.page = kPageRoi;
        s.hasDoc = s.hasImage = s.thermal = true;
        return s;
    };
    ButtonState noRoi = roi();
    ButtonState captured = roi();
    captured.roiCount = 3;
    captured.roiCaptured = 1;
    ButtonState uncaptured = roi();
    uncaptured.roiCount = 3;
    ButtonState selection = roi();
    selection.selectionPoints = 5;
    ButtonState meter = captured;
    meter.selTool = kSelMeterScale;
    meter.selectionPoints = 5;
    ButtonState meterPicture = meter;
    meterPicture.thermal = false;
    ButtonState profiles0;
    profiles0.page = kPageProfiles;
    profiles0.profileCount = 3;
    ButtonState profiles1 = profiles0;
    profiles1.profileIndex = 1;
    ButtonState profiles2 = profiles0;
    profiles2.profileIndex = 2;
    ButtonState noProfiles;
    noProfiles.page = kPageProfiles;
    ButtonState histogram;
    histogram.page = kPageHistogram;
    ButtonState infoNone;
    infoNone.page = kPageInfo;
    ButtonState infoPicture = infoNone;
    infoPicture.hasDoc = infoPicture.hasImage = true;
    ButtonState infoFull = infoPicture;
    infoFull.thermal = infoFull.withVisible = true;
    infoFull.voiceNoteFile = true;
    ButtonState mosaicNothing;
    mosaicNothing.page = kPageMosaic;
    ButtonState mosaicOffered = mosaicNothing;
    mosaicOffered.filesOffered = true;
    ButtonState mosaicOne = mosaicOffered;
    mosaicOne.mosaicImage = true;
    mosaicOne.mosaicFiles = 1;
    ButtonState mosaicTwo = mosaicOne;
    mosaicTwo.mosaicFiles = 2;
    ButtonState moveTwo = mosaicTwo;
    moveTwo.mosaicMode = kMosaicMove;
    ButtonState moveOne = mosaicOne;
    moveOne.mosaicMode = kMosaicRefPoint;

    // Each case changes one thing from a neighbour. A captured ROI adds button 1, a selection adds
    // button 2, and the meter-scale tool on a thermal image leaves only button 5.
    const Case cases[] = {
        {"no ROI: no delete", noRoi, "--34-6"},
        {"a captured ROI", captured, "1-34-6"},
        {"ROIs, none captured", uncaptured, "--34-6"},
        {"a selection to add", selection, "-234-6"},
        {"meter scale on a thermal image", meter, "----5-"},
        {"meter scale on a picture", meterPicture, "1234-6"},
        {"first of three profiles", profiles0, "12-4--"},
        {"middle profile", profiles1, "1234--"},
        {"last profile", profiles2, "123---"},
        {"no profile", noProfiles, "12----"},
        {"histogram", histogram, "12----"},
        {"information without image", infoNone, "------"},
        {"information of a picture", infoPicture, "---4-6"},
        {"information of a full thermal image", infoFull, "1234-6"},
        {"mosaic: nothing offered", mosaicNothing, "------"},
        {"mosaic: files, no mosaic", mosaicOffered, "12----"},
        {"mosaic of one file", mosaicOne, "--345-"},
        {"mosaic of two files", mosaicTwo, "-2345-"},
        {"moving in a mosaic of two", moveTwo, "123456"},
        {"reference points, one file", moveOne, "1-----"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(ComputeButtonEnable(c.s)), c.expected) << c.what;
    // Of these three states, only moving in a mosaic of two files turns on the mosaic controls.
    EXPECT_TRUE(ComputeButtonEnable(moveTwo).mosaicControls);
    EXPECT_FALSE(ComputeButtonEnable(moveOne).mosaicControls);
    EXPECT_FALSE(ComputeButtonEnable(mosaicTwo).mosaicControls);
}

TEST(ToolWindowModel, ButtonFacesFollowPageAndMosaicMode) {
    // PageButtonFace gives a button's icon, text resource or literal text, and size. A button not
    // used on a page reports Shown() as false. On the mosaic page, the mode and the flag change
    // the face.
    EXPECT_EQ(PageButtonFace(kPageRoi, 1).icon, 2184);
    EXPECT_EQ(PageButtonFace(kPageRoi, 1).textId, 376);
    EXPECT_TRUE(PageButtonFace(kPageRoi, 3).big);
    EXPECT_EQ(std::string(PageButtonFace(kPageProfiles, 1).literal), "Refresh");
    EXPECT_FALSE(PageButtonFace(kPageHistogram, 3).Shown());
    EXPECT_FALSE(PageButtonFace(kPageInfo, 5).Shown());
    EXPECT_EQ(PageButtonFace(kPageInfo, 6).textId, 396);
    EXPECT_EQ(PageButtonFace(kPageMosaic, 2, kMosaicInsert, true).icon, 3291);
    EXPECT_EQ(PageButtonFace(kPageMosaic, 2, kMosaicInsert, false).textId, 399);
    EXPECT_EQ(PageButtonFace(kPageMosaic, 1, kMosaicMove).textId, 406);
    EXPECT_EQ(std::string(PageButtonFace(kPageMosaic, 6, kMosaicRefPoint).literal),
              "Cancella un punto di riferimento");
    EXPECT_EQ(std::string(PageButtonFace(kPageRad, 2).literal), "Preview");
}

TEST(ToolWindowModel, EntryActionsKeepOneFrameStatePerPage) {
    using E = EntryAction;
    auto has = [](int page, E a) {
        for (E x : PageEntryActions(page))
            if (x == a)
                return true;
        return false;
    };
    for (int page = 0; page < kPageCount; ++page) {
        // Each page must either turn ROI or profile tools on or turn ROI tools off, never both and
        // never neither.
        const bool roiOn = has(page, E::EnableRoiTools) || has(page, E::EnableProfileTools);
        EXPECT_NE(roiOn, has(page, E::DisableRoiTools)) << page;
        // Only the perspective page keeps the corner tool.
        EXPECT_EQ(has(page, E::EnterPerspectiveMode), page == kPageRad) << page;
        // Every page except the perspective and information pages leaves perspective mode. The
        // information page neither enters nor leaves it.
        EXPECT_EQ(has(page, E::LeavePerspectiveMode), page != kPageRad && page != kPageInfo)
            << page;
    }
    EXPECT_TRUE(has(kPageProfiles, E::EnableProfileTools));
    EXPECT_TRUE(has(kPageMosaic, E::BeginMosaicEdit));
}

TEST(ToolWindowModel, ProfileStepsStayInRange) {
    // The index moves by the step and is clamped to the range 0 to count - 1. With no profiles it
    // stays 0.
    const int cases[][4] = {// index, count, step, result
                            {0, 3, -1, 0}, {0, 3, 1, 1}, {1, 3, 1, 2},
                            {2, 3, 1, 2},  {0, 0, 1, 0}, {0, 0, -1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StepProfileIndex(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

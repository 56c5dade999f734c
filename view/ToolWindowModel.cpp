/*
 * Holds the tool window's widget-free rules as constant tables and small functions. The window
 * maps its tab to a page with PageFromTab, then uses that page to get the actions to run on entry,
 * each button's face, which buttons a ButtonState snapshot enables, and what a press does. Of the
 * pages, only the mosaic one also depends on the mosaic mode. Nothing here keeps state, so the
 * functions can be called in any order.
 */
#include "view/ToolWindowModel.h"

#include <algorithm>

namespace tool {

// Tab 0 and any out-of-range tab both give the ROI page; for example, tab 3 gives kPageInfo, while
// tab 7 or -1 gives kPageRoi.
int PageFromTab(int tab) {
    return tab >= 1 && tab < kPageCount ? tab : kPageRoi;
}

// The arrays are function statics, so the returned span outlives the call; an unknown page gets
// the ROI list.
std::span<const EntryAction> PageEntryActions(int page) {
    using A = EntryAction;
    static constexpr A roi[] = {A::EndMosaicEdit, A::LeavePerspectiveMode, A::EnableRoiTools};
    static constexpr A profiles[] = {A::CountProfiles, A::EndMosaicEdit, A::LeavePerspectiveMode,
                                     A::SetProfileIndex, A::EnableProfileTools};
    static constexpr A histogram[] = {A::EndMosaicEdit, A::LeavePerspectiveMode, A::EnableRoiTools};
    static constexpr A info[] = {A::DisableRoiTools, A::EndMosaicEdit};
    static constexpr A mosaic[] = {A::DisableRoiTools, A::LeavePerspectiveMode, A::BeginMosaicEdit};
    static constexpr A fov[] = {A::DisableRoiTools, A::EndMosaicEdit, A::LeavePerspectiveMode};
    static constexpr A rad[] = {A::DisableRoiTools, A::EndMosaicEdit, A::EnterPerspectiveMode,
                                A::ShowRatioText};
    switch (page) {
    case kPageProfiles:
        return profiles;
    case kPageHistogram:
        return histogram;
    case kPageInfo:
        return info;
    case kPageMosaic:
        return mosaic;
    case kPageFov:
        return fov;
    case kPageRad:
        return rad;
    default:
        return roi;
    }
}

namespace {
using F = ButtonFace;
// Rows: pages other than the mosaic one; columns B1..B6.
constexpr F kFaces[kPageCount][kButtonCount] = {
    {{2184, false, 376},
     {2180, false, 377},
     {852, true, 378},
     {2220, false, 379},
     {3239, false, 381},
     {2226, false, 380}},
    {{889, true, 0, "Refresh"}, {852, true, 382}, {2218, false, 383}, {2177, false, 384}, {}, {}},
    {{889, true, 386}, {852, true, 387}, {}, {}, {}, {}},
    {{852, true, 392},
     {2168, false, 393},
     {2227, false, 394},
     {2244, false, 395},
     {},
     {2243, false, 396}},
    {},
    {{851, true, 510}, {852, true, 387}, {}, {}, {}, {}},
    {{3280, true, 0, "Preview selezione"}, {889, true, 0, "Preview"}, {}, {}, {}, {}},
};
// Faces of the mosaic page in insert mode; button 2 can be replaced by the new-from-layout face.
constexpr F kMosaicInsertFaces[kButtonCount] = {
    {2253, false, 398}, {2257, false, 399}, {2254, false, 400}, {2255, false, 401}, {}, {}};
constexpr F kMosaicNewFromLayout{3291, false, 0, "Nuovo mosaico con matrice"};
// Faces of the mosaic page in every mode other than kMosaicInsert.
constexpr F kMosaicEditFaces[kButtonCount] = {{889, true, 406},
                                              {2258, false, 407},
                                              {1587, false, 408},
                                              {2249, false, 409},
                                              {3304, false, 0, "Imposta Griglia"},
                                              {3303, false, 0, "Cancella un punto di riferimento"}};
} // namespace

// An out-of-range page or button gives an empty face, which Shown() reports as hidden. For
// example, page 4, button 2, insert mode with newMosaicFace gives kMosaicNewFromLayout.
ButtonFace PageButtonFace(int page, int button, int mosaicMode, bool newMosaicFace) {
    if (page < 0 || page >= kPageCount || button < 1 || button > kButtonCount)
        return {};
    // Buttons count from 1, the tables from 0.
    const int b = button - 1;
    if (page != kPageMosaic)
        return kFaces[page][b];
    if (mosaicMode == kMosaicInsert)
        return button == 2 && newMosaicFace ? kMosaicNewFromLayout : kMosaicInsertFaces[b];
    return kMosaicEditFaces[b];
}

// Starts with every button off and turns on, page by page, those the state allows; an unmatched
// page leaves all six off.
ButtonEnable ComputeButtonEnable(const ButtonState& s) {
    ButtonEnable e;
    // Takes 1-based button numbers.
    auto on = [&e](std::initializer_list<int> buttons) {
        for (int b : buttons)
            e.button[std::size_t(b - 1)] = true;
    };
    switch (s.page) {
    case kPageRoi:
        // With the meter-scale tool on a thermal image, only B5 is enabled and the usual ROI rules
        // are skipped.
        if (s.hasDoc && s.selTool == kSelMeterScale && s.hasImage && s.thermal) {
            on({5});
            break;
        }
        // B1 needs an image with ROIs of which at least one is captured.
        if (s.hasImage && s.roiCount > 0 && s.roiCaptured > 0)
            on({1});
        if (s.hasDoc && s.selectionPoints > 0)
            on({2});
        on({3, 4, 6});
        break;
    case kPageProfiles:
        on({1, 2});
        // For example, with count 3, index 0 enables B4 but not B3, and index 2 enables B3 but not
        // B4; B1 and B2 are always on.
        if (s.profileCount > 0 && s.profileIndex > 0)
            on({3});
        if (s.profileCount > 0 && s.profileIndex < s.profileCount - 1)
            on({4});
        break;
    case kPageHistogram:
    case kPageFov:
    case kPageRad:
        on({1, 2});
        break;
    case kPageInfo:
        // Without an image no information button is enabled.
        if (!s.hasImage)
            break;
        on({6, 4});
        if (s.withVisible)
            on({1});
        if (s.withAudio || s.voiceNoteFile)
            on({2});
        if (s.thermal)
            on({3});
        break;
    case kPageMosaic:
        // Insert mode enables nothing until files are offered. With no mosaic image yet it enables
        // B1 and B2; once there is one, it enables B3..B5, plus B2 when mosaicFiles exceeds 1.
        if (s.mosaicMode == kMosaicInsert) {
            if (!s.filesOffered)
                break;
            if (!s.mosaicImage) {
                on({1, 2});
            } else {
                if (s.mosaicFiles > 1)
                    on({2});
                on({3, 4, 5});
            }
        } else if (s.mosaicImage) {
            on({1});
            if (s.mosaicFiles > 1) {
                on({2, 3, 4, 5, 6});
                e.mosaicControls = true;
            }
        }
        break;
    default:
        break;
    }
    return e;
}

ButtonAction PageButtonAction(int page, int button, int mosaicMode) {
    using A = ButtonAction;
    // Indexed [button][page], so each row is one button across the seven pages.
    static constexpr A kTable[kButtonCount][kPageCount] = {
        // ROI, Profiles, Histogram, Information, Mosaic, FOV, RAD
        {A::DeleteSelectedRois, A::Repaint, A::Repaint, A::ExtractVisible, A::MosaicButton,
         A::EditFovData, A::PreviewPerspectiveSelection},
        {A::AddRoiFromSelection, A::SnapGraph, A::SnapGraph, A::PlayVoiceNote, A::MosaicButton,
         A::SnapFovGraph, A::PreviewPerspective},
        {A::ConvertScaleRoi, A::PrevProfile, A::None, A::ExportMatLab, A::MosaicButton, A::None,
         A::None},
        {A::AddMaxPoints, A::NextProfile, A::None, A::ExportExcel, A::MosaicButton, A::None,
         A::None},
        {A::EditAxis, A::None, A::None, A::None, A::SetupGridAndBeginMosaic, A::None, A::None},
        {A::AddMinPoints, A::None, A::None, A::ExportWord, A::None, A::None, A::None},
    };
    if (page < 0 || page >= kPageCount || button < 1 || button > kButtonCount)
        return A::None;
    // B6 on the mosaic page depends on the mode: nothing in insert mode, deleting a reference
    // point otherwise.
    if (page == kPageMosaic && button == 6)
        return mosaicMode == kMosaicInsert ? A::None : A::DeleteMosaicRefPoint;
    return kTable[button - 1][page];
}

// For example, index 2, count 3, step +1 gives min(3, 2) = 2. Index 0, step -1 gives 0. Count 0,
// step +1 gives min(1, -1) = -1, then max with 0 gives 0.
int StepProfileIndex(int index, int count, int step) {
    int next = index + step;
    next = std::min(next, count - 1);
    return std::max(next, 0);
}

} // namespace tool

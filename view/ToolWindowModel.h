#pragma once

#include <array>
#include <cstdint>
#include <span>

// The tool window's rules that need no widget: which page a tab shows, what
// entering a page does, the page buttons' faces, when they are enabled and
// what each one does. The window only reads these tables.

namespace tool {

enum Page {
    kPageRoi = 0,
    kPageProfiles,
    kPageHistogram,
    kPageInfo,
    kPageMosaic,
    kPageFov,
    kPageRad
};
inline constexpr int kPageCount = 7;
inline constexpr int kButtonCount = 6;

// Mosaic tool modes of the mosaic page.
inline constexpr int kMosaicInsert = 9;
inline constexpr int kMosaicMove = 10;
inline constexpr int kMosaicRefPoint = 11;

// Tabs 1..6 are their page; anything else is the ROI page.
int PageFromTab(int tab);

// What entering a page does, in order.
enum class EntryAction : std::uint8_t {
    EndMosaicEdit,
    LeavePerspectiveMode,
    EnableRoiTools,
    CountProfiles,
    SetProfileIndex,
    EnableProfileTools,
    DisableRoiTools,
    BeginMosaicEdit,
    EnterPerspectiveMode,
    ShowRatioText
};
std::span<const EntryAction> PageEntryActions(int page);

// A page button's face: icon resource (big = drawn at 32 x 32) and tooltip,
// a string id or a literal text. icon 0: the button is hidden.
struct ButtonFace {
    int icon = 0;
    bool big = false;
    int textId = 0;
    const char* literal = nullptr;
    bool Shown() const { return icon != 0; }
};
// mosaicMode and newMosaicFace only matter on the mosaic page: the second
// button offers a new mosaic from a layout while there is nothing to remove.
ButtonFace PageButtonFace(int page, int button, int mosaicMode = kMosaicInsert,
                          bool newMosaicFace = true);

// SelTool values the buttons look at.
inline constexpr int kSelMeterScale = 13;

// What the enabling rule reads of the window, the active document and image.
struct ButtonState {
    int page = kPageRoi;
    bool hasDoc = false;
    bool hasImage = false;
    bool thermal = false;
    int selTool = 0;
    long roiCount = 0;
    long roiCaptured = 0;
    int selectionPoints = 0;
    int profileCount = 0;
    int profileIndex = 0;
    bool withVisible = false;
    bool withAudio = false;
    bool voiceNoteFile = false;
    int mosaicMode = kMosaicInsert;
    bool filesOffered = false;
    bool mosaicImage = false;
    int mosaicFiles = 0;
};
struct ButtonEnable {
    std::array<bool, kButtonCount> button{};
    bool mosaicControls = false;
    bool operator==(const ButtonEnable&) const = default;
};
ButtonEnable ComputeButtonEnable(const ButtonState& s);

// What a page button does.
enum class ButtonAction : std::uint8_t {
    None,
    DeleteSelectedRois,
    AddRoiFromSelection,
    ConvertScaleRoi,
    AddMaxPoints, // image maximum, then the selection's
    EditAxis,
    AddMinPoints, // selection minimum, then the image's
    Repaint,
    SnapGraph,
    PrevProfile,
    NextProfile,
    ExtractVisible,
    PlayVoiceNote,
    ExportMatLab,
    ExportExcel,
    ExportWord,
    MosaicButton, // the mosaic page's own command for that button
    SetupGridAndBeginMosaic,
    DeleteMosaicRefPoint,
    EditFovData,
    SnapFovGraph,
    PreviewPerspectiveSelection,
    PreviewPerspective
};
// button counts from 1 (B1) to 6.
ButtonAction PageButtonAction(int page, int button, int mosaicMode = kMosaicInsert);

// The profile index after the previous or next button: one step, kept in
// 0 .. count - 1 (and never below 0).
int StepProfileIndex(int index, int count, int step);

// Flags of the main frame that the pages switch.
struct FrameFlags {
    int roiToolOn = 0;
    short profileMode = -1;
    int profileIndex = -1;
    int mosaicEditOn = 0;
    int perspectiveOn = 0;
};

} // namespace tool

#pragma once

#include <string_view>
#include <vector>

// Command ids the frame refers to by name.
namespace cmd {
inline constexpr int FileOpen = 57601, FileSave = 57603, Paste = 57637, AppExit = 57665;
inline constexpr int ViewToolbar = 59392, ViewStatusBar = 59393;
inline constexpr int WindowCascade = 57650, WindowTileHorz = 57651, WindowTileVert = 57652,
                     WindowArrange = 57649;
inline constexpr int PaletteBar = 30877, ProjectBar = 30958, ToolWindow = 30929,
                     VisibleWindow = 31089, NoteWindow = 31100, PreviewWindow = 31090,
                     View3D = 31369, VideoWindow = 31364, CalcTransmittance = 31071,
                     ProjectCalcTransmittance = 31064, ExportCalcExcel = 31066,
                     ExportCalcWord = 31070, HelpManual = 31005, CenterWindows = 31092,
                     ToolTipTemperature = 31131, FullScreen = 30872, RemoveProjectFile = 30953,
                     MoveFileUpper = 31027, MoveFileLower = 31029, MoveFileOnTop = 31032,
                     MoveFileToBottom = 31035, RealTime = 31099, TwainSelect = 30824,
                     TwainAcquire = 30825, Config = 30974;
inline constexpr int Batch = 31014, ExportProjectWord = 31023, ExportProjectExcel = 31025;
inline constexpr int PaletteEditor = 30970;
inline constexpr int ZoomIn = 30786, ZoomOut = 30787, SetZoomScale = 31076, ZoomCombo = 31080;
} // namespace cmd

// Status bar panes by indicator id; 0 is the stretching message pane.
inline constexpr int kStatusPaneIds[9] = {0,     31342, 31343, 31344, 31345,
                                          31346, 59137, 59138, 59139};

// The main toolbar, 0 for a separator; the button at kZoomComboIndex carries
// the drawing-scale box instead of a button.
extern const std::vector<int> kMainToolbar;
inline constexpr int kZoomComboIndex = 16;

// Commands of the menus, toolbar and keys whose code belongs to a later layer,
// with that layer's name; they stay disabled until it registers a handler.
struct StandInCommand {
    int id;
    std::string_view owner;
};
extern const std::vector<StandInCommand> kStandInCommands;

#pragma once

class CMainFrame;
class DlgPalette;

// Puts the palette bar into the frame's palette pane and the palette's
// windows (scale limits, isotherms, 3-D, video) behind their slots.
DlgPalette* ConnectPaletteBar(CMainFrame& frame);
// The bar in the frame's palette pane; null before ConnectPaletteBar.
DlgPalette* PaletteBarOf(const CMainFrame& frame);
class QWidget;
// The isotherm window edits the bar's own palette, from before its first
// refresh; any other window is left alone.
void PrepareIsothermWindow(const CMainFrame& frame, QWidget* window);
// The video window shown again brings its controls up to date.
void UpdateVideoWindow(QWidget* window);
// Palette > Editor (command 30970): the palette editor without a name, then
// the bar's list of palettes again.
void OnPaletteEditor(CMainFrame& frame);

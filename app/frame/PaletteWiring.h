#pragma once

class CMainFrame;
class DlgPalette;

// Puts the palette bar into the frame's palette pane, the scale-limits
// window behind its slot, and routes the application's palette-bar and
// scale-limits services to them.
DlgPalette* ConnectPaletteBar(CMainFrame& frame);
// The bar in the frame's palette pane; null before ConnectPaletteBar.
DlgPalette* PaletteBarOf(const CMainFrame& frame);
// Palette > Editor (command 30970): the palette editor without a name, then
// the bar's list of palettes again.
void OnPaletteEditor(CMainFrame& frame);

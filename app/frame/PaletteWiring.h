#pragma once

class CMainFrame;
class DlgPalette;

// Puts the palette bar into the frame's palette pane, the scale-limits
// window behind its slot, and routes the application's palette-bar and
// scale-limits services to them.
DlgPalette* ConnectPaletteBar(CMainFrame& frame);
// The bar in the frame's palette pane; null before ConnectPaletteBar.
DlgPalette* PaletteBarOf(const CMainFrame& frame);

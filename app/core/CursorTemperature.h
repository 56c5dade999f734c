#pragma once

// The temperature (Celsius) last read under the mouse in an image view and
// whether it moved since the palette bar last looked. Plain values of the
// user-interface thread: the view writes them, the palette bar reads and
// clears them on its timer.
inline double g_cursorTemperature = -1000.0;
inline bool g_cursorMoved = false;

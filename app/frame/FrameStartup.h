#pragma once

#include "app/core/StartupRules.h"

#include <QRect>

#include <vector>

class QWidget;

// The window rules live with the application core; these only carry them
// over to Qt's rectangles and screens.

// Edges past what a window system takes are held at its limits.
QRect QRectFromWindowRect(const WindowRect& r);
WindowRect WindowRectFromQRect(const QRect& r);

// The free area (less panels) of each screen of this session, the primary first.
std::vector<WindowRect> SessionScreenAreas();

// What the window manager will likely add around the main window; nothing
// where the platform draws no frames.
FrameMargins ExpectedFrameMargins();

// Moves the frame where PlaceMainWindow puts it, inside the area of the
// screen the stored rectangle overlaps most (the first area when none).
void PlaceFrame(QWidget& frame, const WindowRect& stored, bool firstStart,
                const std::vector<WindowRect>& areas, const FrameMargins& margins = {});

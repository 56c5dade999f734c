#pragma once

#include "app/core/StartupRules.h"

#include <QRect>

class QWidget;

// The window rules live with the application core; these only carry them
// over to Qt's rectangles and screens.

// Edges past what a window system takes are held at its limits.
QRect QRectFromWindowRect(const WindowRect& r);
WindowRect WindowRectFromQRect(const QRect& r);

// Every screen of this session together.
WindowRect SessionVirtualScreen();

// Moves the frame where PlaceMainWindow puts it on that virtual screen.
void PlaceFrame(QWidget& frame, const WindowRect& stored, const WindowRect& virtualScreen);

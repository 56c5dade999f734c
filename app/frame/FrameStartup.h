#pragma once

#include <QRect>

class QWidget;

#include <string>

// Rules of bringing the frame up that need no window, kept apart so the
// start-up wiring and the tests share them.

// The caption: application name, a blank, the release in parentheses.
std::string FrameTitle(const std::string& appName, const std::string& release);

// A rectangle kept as its four edges, right and bottom exclusive.
QRect RectFromEdges(int left, int top, int right, int bottom);

// Where the main window goes: the stored rectangle exactly as stored when it
// overlaps the virtual screen; otherwise the window keeps its current size and
// is centred in centreArea.
QRect PlaceMainWindow(const QRect& stored, const QRect& virtualScreen, const QRect& centreArea,
                      const QSize& currentSize);

// Moves the window by the rule above on the screens of this session.
void PlaceFrame(QWidget& frame, const QRect& stored);

// The command tail taken as one path: surrounding double quotes removed.
std::string CommandTailPath(const std::string& tail);
// The tail is opened when its type (from its extension) is known or it is a project.
bool ShouldOpenCommandTail(const std::string& path, int typeFromExtension);

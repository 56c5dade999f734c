#pragma once

#include <QMessageBox>

#include <string>

// Message boxes of the program as Qt dialogs captioned "ORX": installed as
// the handler of ShowMessageBox so that every layer asks through one entry
// and tests can answer in its place.
void InstallFrameMessageBox();

QMessageBox::StandardButtons MessageBoxButtons(unsigned flags);
QMessageBox::Icon MessageBoxIcon(unsigned flags);
int MessageBoxAnswer(QMessageBox::StandardButton button);
QMessageBox::StandardButton MessageBoxButton(int answer);
int RunFrameMessageBox(const std::string& text, unsigned flags);

// The width a box needs for its whole title in the window manager's bar: the
// title in a bold, slightly larger font than the box's, plus the bar's icon
// and buttons. A box with a short text is widened to it.
int MessageBoxTitleWidth(const QMessageBox& box);
void KeepMessageBoxTitleWhole(QMessageBox& box);

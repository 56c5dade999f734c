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
int RunFrameMessageBox(const std::string& text, unsigned flags);

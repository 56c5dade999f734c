#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// A control's text, shown whole: the window's text fitting (TextRoom.h) gives
// the control the room the text needs. tip is the control's own tool tip.
void SetFittedText(QLabel* label, const QString& text, const QString& tip = {});
void SetFittedText(QAbstractButton* button, const QString& text, const QString& tip = {});
// The text last given to SetFittedText, as given.
QString FittedFullText(const QWidget* widget);
// The width a label's text may take: its contents less margin and indent.
int LabelTextRoom(const QLabel* label);

// A text set while the window runs (a status, a path, a counter): it never
// widens its window. Longer than the label, it is shortened in the middle
// and shown whole in the tool tip; FittedFullText gives it whole.
void SetRunTimeText(QLabel* label, const QString& text);
// True for a label that shows run-time texts.
bool ShowsRunTimeText(const QWidget* widget);

#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// Controls keep the places and sizes their windows give them. A text wider
// than its control is shown cut short with an ellipsis (line by line for a
// label), and its tool tip then holds the whole text, followed by the tip
// the control has of its own.
void SetFittedText(QLabel* label, const QString& text, const QString& tip = {});
void SetFittedText(QAbstractButton* button, const QString& text, const QString& tip = {});
// The text last given to SetFittedText, as given.
QString FittedFullText(const QWidget* widget);
// The width a label's text may take: its contents less margin and indent.
int LabelTextRoom(const QLabel* label);

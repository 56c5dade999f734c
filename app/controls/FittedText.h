#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QComboBox;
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
// and shown whole in the tool tip; FittedFullText gives it whole. A text that
// names a folder (its last occurrence in text) has the folder shortened
// first, so the names around it stay whole.
void SetRunTimeText(QLabel* label, const QString& text, const QString& folder = {});
// Entries named while the window runs (file names) never widen their box
// either: each shows shortened in the middle to the box's width, whole in
// its tool tip and through RunTimeItemText.
void SetRunTimeItems(QComboBox* combo, const QStringList& items);
QString RunTimeItemText(const QComboBox* combo, int index);
// The entry whose whole text is text, or -1.
int FindRunTimeItem(const QComboBox* combo, const QString& text,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);
// True for a label or a box that shows run-time texts.
bool ShowsRunTimeText(const QWidget* widget);

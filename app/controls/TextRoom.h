#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Windows place their controls where their templates say, in dialog units of
// a smaller font than ours; a text must still be read whole. A template's
// size is a minimum: a control whose text needs more room gets it, the
// controls after it along the row or column move on by the same amount
// (those it spans share the growth, so columns stay aligned) and the window
// grows to hold them.

// The size w needs to show its text whole; its present size when it shows
// none of ours (edits, lists, pictures).
QSize TextRoomNeeded(const QWidget* w);

// The text a control shows with mnemonic markers taken out.
QString ShownText(const QString& text);

// Fits every control under root, innermost containers first, and grows root.
// Geometry changes only where a text needs room.
void FitToTexts(QWidget* root);
// Widens a window (an image window too) for its title as far as its screen,
// or its frame's room on the right, allows.
void FitTitleWidth(QWidget* w);

// From now on every window and dock fits its controls the first time it
// shows, and again when a control's text or visibility changes.
void FitTextsOnShow();

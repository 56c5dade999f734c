#pragma once

class QWidget;

// Window-style bits that dialogs set on their controls.
enum CtrlStyleBits : unsigned {
    TBS_AUTOTICKS = 0x0001, // a slider draws a tick at every tick interval
    TBS_BOTH = 0x0008,      // ... on both sides of its track
};

// Sets (set true) or clears the style bits of a control and repaints it. On
// a slider TBS_AUTOTICKS | TBS_BOTH are its tick marks on both sides; the
// dialog is not used.
void ModifyCtrlStyle(QWidget* dialog, QWidget* control, unsigned bits, bool set);

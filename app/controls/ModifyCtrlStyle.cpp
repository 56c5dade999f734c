/*
 * Turns style-bit changes on a QSlider into its tick position, then repaints the control. Other
 * widgets are only repainted, and a null control is ignored.
 */
#include "app/controls/ModifyCtrlStyle.h"

#include <QSlider>

void ModifyCtrlStyle(QWidget*, QWidget* control, unsigned bits, bool set) {
    if (!control)
        return;
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        bool ticks = slider->tickPosition() != QSlider::NoTicks;
        bool both = slider->tickPosition() == QSlider::TicksBothSides;
        if (bits & TBS_AUTOTICKS)
            ticks = set;
        if (bits & TBS_BOTH)
            both = set;
        // Bits not named in bits keep the slider's present state; for example, clearing only
        // TBS_BOTH on a both-sides slider gives TicksBelow.
        slider->setTickPosition(!ticks ? QSlider::NoTicks
                                : both ? QSlider::TicksBothSides
                                       : QSlider::TicksBelow);
    }
    control->update();
}

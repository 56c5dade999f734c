#pragma once

#include "platform/thalix/roi/RoiElem.h"

// The shape word reports print for a ROI kind; the worksheets name test
// areas, the Word fillers know only the drawn shapes.
inline const char* RoiKindWord(int kind, bool withTestArea) {
    switch (kind) {
    case ROI_POINT:
        return "POINT";
    case ROI_LINE:
        return "LINE";
    case ROI_PLINE:
        return "PLINE";
    case ROI_RECT:
        return "RECT";
    case ROI_ELLIPSE:
        return "ELLIPSE";
    case ROI_CIRCLE:
        return "CIRCLE";
    case ROI_TAREA:
        return withTestArea ? "TEST AREA" : "??";
    default:
        return "??";
    }
}

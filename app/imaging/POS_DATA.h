#pragma once

#include "app/imaging/ImagingTypes.h"

// Where one tile sits in a mosaic: its origin, the source, target, clip and
// frame rectangles, the corner points and the offset of its label.
struct POS_DATA {
    POINT ptOrigin;
    RECT rcRect[4];
    POINT ptCorner[5];
    int index = 0;
    float scale = 0.0f;
    POINT ptLabel;
};

#pragma once

#include "app/imaging/ImagingTypes.h"

#include <array>
#include <cstdint>

// Where one tile sits in a mosaic: its origin, the source, target, clip and
// frame rectangles, the corner points and the offset of its label.
struct POS_DATA {
    POINT ptOrigin;
    RECT rcRect[4];
    POINT ptCorner[5];
    int index = 0;
    float scale = 0.0f;
    POINT ptLabel;

    // Two sets of reference lines (starts in a, ends in b) of a perspective
    // rectification; mode is the number of lines in use.
    struct CornerSet {
        static constexpr int kSlots = 10;
        std::int32_t mode = 0;
        std::array<POINT, kSlots> a{};
        std::array<POINT, kSlots> b{};
    };
    std::array<CornerSet, 2> cornerSet{};
};

#pragma once

#include "app/imaging/ImagingTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Where one component (tile) sits in a mosaic and how it is drawn there.
// Coordinates count rows from the top. ptOrigin is the component's offset in
// the mosaic, in pixels; the whole area and the crop are in the component's
// own pixels; frame and outline are those of the crop once scaled and rotated
// about its centre, relative to the offset (Mosaic::SimulaRenderFile).
struct POS_DATA {
    // Which rectangle of rcRect is which.
    enum : int { kArea = 0, kCrop = 1, kFrame = 2, kSpare = 3 };

    POINT ptOrigin;    // offset x, y in the mosaic
    RECT rcRect[4];    // whole area, crop, frame, spare (kept as read)
    POINT ptCorner[5]; // outline: four corners, the fifth closing it
    float scale = 1.0f;
    float rotation = 0.0f; // degrees, counter-clockwise on screen
    int index = 0;         // the place the component was added at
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

    // The stored record: 1,304 bytes, little-endian, each field at its
    // offset; the bytes between fields are written as zeros.
    static constexpr std::size_t kRecordSize = 1304;
    static constexpr std::size_t kOffsetAt = 0;
    static constexpr std::size_t kRectsAt = 8; // area 8, crop 24, frame 40, spare 56
    static constexpr std::size_t kOutlineAt = 72;
    static constexpr std::size_t kScaleAt = 112;
    static constexpr std::size_t kRotationAt = 116;
    static constexpr std::size_t kIndexAt = 120;
    static constexpr std::size_t kCornerSetAt[2] = {196, 468};
    static constexpr std::size_t kLabelAt = 1296;

    void Write(std::span<std::uint8_t, kRecordSize> out) const;
    // Any bytes read make a record; callers check values against their limits.
    static POS_DATA Read(std::span<const std::uint8_t, kRecordSize> in);
};

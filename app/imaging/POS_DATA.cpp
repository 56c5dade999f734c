/*
 * Turns a POS_DATA into its stored record and back. Write clears the span, then stores each field
 * at its constant offset: a point as two 32-bit values, x first, a rectangle as its left-top then
 * right-bottom point, and the floats and the index as four bytes each. Read takes the same offsets
 * in the same order, so a record that is written and read again keeps every value that fits in 32
 * bits.
 */
#include "app/imaging/POS_DATA.h"

#include "app/imaging/ByteOrder.h"

#include <algorithm>

namespace {

// Stored points and rectangles are 32-bit; longs past that range are cut.
std::int32_t To32(long v) {
    // For example, 3,000,000,000 is stored as 2,147,483,647. Where long is 32 bits, the clamp
    // changes nothing.
    return static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

void PutPoint(std::uint8_t* p, const POINT& pt) {
    StoreLE<std::int32_t>(p, To32(pt.x));
    StoreLE<std::int32_t>(p + 4, To32(pt.y));
}

POINT GetPoint(const std::uint8_t* p) {
    return POINT{LoadLE<std::int32_t>(p), LoadLE<std::int32_t>(p + 4)};
}

constexpr std::size_t kCornerListBytes = POS_DATA::CornerSet::kSlots * 8;

} // namespace

void POS_DATA::Write(std::span<std::uint8_t, kRecordSize> out) const {
    std::uint8_t* b = out.data();
    // Clearing first is what leaves unnamed spans zero instead of holding what the buffer held
    // before, such as bytes 124 to 195 between index and the first corner set.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    PutPoint(b + kOffsetAt, ptOrigin);
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint8_t* r = b + kRectsAt + 16 * i;
        PutPoint(r, POINT{rcRect[i].left, rcRect[i].top});
        PutPoint(r + 8, POINT{rcRect[i].right, rcRect[i].bottom});
    }
    for (std::size_t i = 0; i < 5; ++i)
        PutPoint(b + kOutlineAt + 8 * i, ptCorner[i]);
    StoreLE<float>(b + kScaleAt, scale);
    StoreLE<float>(b + kRotationAt, rotation);
    StoreLE<std::int32_t>(b + kIndexAt, index);
    for (std::size_t s = 0; s < 2; ++s) {
        // Each set is a 4-byte mode, then ten a points, then ten b points. For set 0 that puts
        // mode at 196, a from 200 and b from 280, ending at 360.
        std::uint8_t* c = b + kCornerSetAt[s];
        StoreLE<std::int32_t>(c, cornerSet[s].mode);
        for (std::size_t i = 0; i < CornerSet::kSlots; ++i) {
            PutPoint(c + 4 + 8 * i, cornerSet[s].a[i]);
            PutPoint(c + 4 + kCornerListBytes + 8 * i, cornerSet[s].b[i]);
        }
    }
    PutPoint(b + kLabelAt, ptLabel);
}

POS_DATA POS_DATA::Read(std::span<const std::uint8_t, kRecordSize> in) {
    const std::uint8_t* b = in.data();
    POS_DATA d;
    d.ptOrigin = GetPoint(b + kOffsetAt);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint8_t* r = b + kRectsAt + 16 * i;
        const POINT a = GetPoint(r), z = GetPoint(r + 8);
        d.rcRect[i] = RECT{a.x, a.y, z.x, z.y};
    }
    for (std::size_t i = 0; i < 5; ++i)
        d.ptCorner[i] = GetPoint(b + kOutlineAt + 8 * i);
    d.scale = LoadLE<float>(b + kScaleAt);
    d.rotation = LoadLE<float>(b + kRotationAt);
    d.index = LoadLE<std::int32_t>(b + kIndexAt);
    for (std::size_t s = 0; s < 2; ++s) {
        const std::uint8_t* c = b + kCornerSetAt[s];
        d.cornerSet[s].mode = LoadLE<std::int32_t>(c);
        for (std::size_t i = 0; i < CornerSet::kSlots; ++i) {
            d.cornerSet[s].a[i] = GetPoint(c + 4 + 8 * i);
            d.cornerSet[s].b[i] = GetPoint(c + 4 + kCornerListBytes + 8 * i);
        }
    }
    d.ptLabel = GetPoint(b + kLabelAt);
    return d;
}

// The fields fit the record and keep apart.
static_assert(POS_DATA::kCornerSetAt[0] + 4 + 2 * kCornerListBytes <= POS_DATA::kCornerSetAt[1]);
static_assert(POS_DATA::kCornerSetAt[1] + 4 + 2 * kCornerListBytes <= POS_DATA::kLabelAt);
static_assert(POS_DATA::kLabelAt + 8 == POS_DATA::kRecordSize);
// The four 16-byte rectangles run straight into the outline: 8 + 64 = 72.
static_assert(POS_DATA::kRectsAt + 4 * 16 == POS_DATA::kOutlineAt);
static_assert(POS_DATA::kOutlineAt + 5 * 8 == POS_DATA::kScaleAt);

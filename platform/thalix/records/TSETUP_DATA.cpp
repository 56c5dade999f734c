/*
 * Implements the set-up record's indexed accessors: the sensor window's four 16-bit values, block
 * points stored as column/row pairs, per-point emissivities, and boxes kept as four parallel
 * arrays. Index checks give a zero value or skip the write instead of failing. FromBytes checks
 * both counts on a copy and replaces m_block only when both pass.
 */
#include "platform/thalix/records/TSETUP_DATA.h"

namespace L = TSetupLayout;

SensorRect TSETUP_DATA::GetSensorWindow() const {
    return {S(L::SensorWindow, 0), S(L::SensorWindow, 1), S(L::SensorWindow, 2),
            S(L::SensorWindow, 3)};
}

void TSETUP_DATA::SetSensorWindow(const SensorRect& r) {
    SetS(L::SensorWindow, r.firstCol, 0);
    SetS(L::SensorWindow, r.firstRow, 1);
    SetS(L::SensorWindow, r.lastCol, 2);
    SetS(L::SensorWindow, r.lastRow, 3);
}

// The count is kept apart from the points. SetBlockPoint writes any index 0..9 whatever the count,
// and lowering the count clears nothing.
bool TSETUP_DATA::SetNumBlockPoints(int n) {
    if (n < 0 || n > kBlockPoints) {
        return false;
    }
    SetS(L::NumBlockPoints, n);
    return true;
}

RecordPoint TSETUP_DATA::GetBlockPoint(int i) const {
    if (i < 0 || i >= kBlockPoints) {
        return {};
    }
    const auto k = static_cast<std::size_t>(i);
    // Point i sits at elements 2i (column) and 2i+1 (row), so point 3 reads elements 6 and 7.
    return {S(L::BlockPoints, 2 * k), S(L::BlockPoints, 2 * k + 1)};
}

void TSETUP_DATA::SetBlockPoint(int i, int col, int row) {
    if (i < 0 || i >= kBlockPoints) {
        return;
    }
    const auto k = static_cast<std::size_t>(i);
    SetS(L::BlockPoints, col, 2 * k);
    SetS(L::BlockPoints, row, 2 * k + 1);
}

int TSETUP_DATA::GetBlockEmissivity(int i) const {
    return i < 0 ? 0 : S(L::BlockEmissivity, static_cast<std::size_t>(i));
}

void TSETUP_DATA::SetBlockEmissivity(int i, int hundredths) {
    if (i >= 0) {
        SetS(L::BlockEmissivity, hundredths, static_cast<std::size_t>(i));
    }
}

bool TSETUP_DATA::SetNumBoxes(int n) {
    if (n < 0 || n > kBoxes) {
        return false;
    }
    SetS(L::NumBoxes, n);
    return true;
}

SensorRect TSETUP_DATA::GetBox(int i) const {
    if (i < 0 || i >= kBoxes) {
        return {};
    }
    const auto k = static_cast<std::size_t>(i);
    // Box k is element k of each of the four parallel fields.
    return {S(L::BoxFirstCol, k), S(L::BoxFirstRow, k), S(L::BoxLastCol, k), S(L::BoxLastRow, k)};
}

void TSETUP_DATA::SetBox(int i, const SensorRect& r) {
    if (i < 0 || i >= kBoxes) {
        return;
    }
    const auto k = static_cast<std::size_t>(i);
    SetS(L::BoxFirstCol, r.firstCol, k);
    SetS(L::BoxFirstRow, r.firstRow, k);
    SetS(L::BoxLastCol, r.lastCol, k);
    SetS(L::BoxLastRow, r.lastRow, k);
}

RecordError TSETUP_DATA::FromBytes(std::span<const std::uint8_t> bytes) {
    RecordBlock<kSize> block;
    RecordError e = block.FromBytes(bytes, "camera set-up record");
    if (!e.ok()) {
        return e;
    }
    // Counts are read as signed 16-bit values, so a stored 0xFFFF gives -1. That value is refused
    // along with counts above the limits.
    const int points = block.Get<std::int16_t>(L::NumBlockPoints);
    if (points < 0 || points > kBlockPoints) {
        return {RecordStatus::BadValue, "camera set-up record: block point count " +
                                            std::to_string(points) + " outside 0..10"};
    }
    const int boxes = block.Get<std::int16_t>(L::NumBoxes);
    if (boxes < 0 || boxes > kBoxes) {
        return {RecordStatus::BadValue,
                "camera set-up record: box count " + std::to_string(boxes) + " outside 0..5"};
    }
    m_block = block;
    return {};
}

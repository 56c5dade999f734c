/*
 * Converts a label's stored alignment, opacity and rounding to what the text dialogs show, and
 * back. Alignment maps to a radio-button id, opacity fraction to a 0..100 slider position and
 * percent label, and rounding to a 0..50 position.
 */
#include "view/TextLabelModel.h"

#include "app/core/TickStep.h"

#include <algorithm>
#include <cmath>

// Any code other than 1 or 2 shows as the left radio, so an unexpected alignment still selects a
// button.
int TextLabelModel::RadioOfAlign(int align) {
    switch (align) {
    case 1:
        return kRadioCentre;
    case 2:
        return kRadioRight;
    default:
        return kRadioLeft;
    }
}

int TextLabelModel::AlignOfRadio(int id) {
    switch (id) {
    case kRadioCentre:
        return 1;
    case kRadioLeft:
        return 0;
    case kRadioRight:
        return 2;
    default:
        return -1;
    }
}

int TextLabelModel::OpacityPosition() const {
    // For example, opacity 0.456 gives 45.6, rounded to 46; 1.5 gives 150, clamped to 100.
    const double percent = double(m_fields.opacity) * 100.0;
    // A NaN or infinite fraction falls to the slider's minimum.
    if (!std::isfinite(percent))
        return kOpacitySlider.minimum;
    return std::clamp(int(std::lround(percent)), kOpacitySlider.minimum, kOpacitySlider.maximum);
}

std::string TextLabelModel::OpacityLabel() const {
    return FormatC("%.0f%%", double(m_fields.opacity) * 100.0);
}

void TextLabelModel::SetOpacityPosition(int position) {
    // Position 75 stores 0.75.
    m_fields.opacity = float(position * 0.01);
}

std::string TextLabelModel::RoundingLabel() const {
    return std::to_string(m_fields.round) + "%";
}

void TextLabelModel::SetRoundingPosition(int position) {
    // Out-of-range moves are held to 0..50; for example, 60 stores 50.
    m_fields.round = std::clamp(position, kRoundingSlider.minimum, kRoundingSlider.maximum);
}

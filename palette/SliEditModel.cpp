/*
 * Widens the image's range into slider limits and formats them as text.
 */
#include "palette/SliEditModel.h"

#include "app/core/TickStep.h"

#include <algorithm>
#include <cmath>

void SliEditModel::BestRange() {
    // An image range of 20 to 36 gives a margin of 2, so the limits become 18 and 38.
    const double margin = std::max(1.0, (m_imgMax - m_imgMin) / 8);
    m_max = std::ceil(m_imgMax + margin);
    m_min = std::floor(m_imgMin - margin);
}

std::string SliEditModel::MaxText() const {
    return FormatC("%.1f", m_max);
}

std::string SliEditModel::MinText() const {
    return FormatC("%.0f", m_min);
}

#pragma once

#include <string>

// The values of the scale-limits window, display unit: the slider's extent
// being typed and the image's own range for the best-range button.
struct SliEditModel {
    double m_max = 0, m_min = 0, m_imgMax = 0, m_imgMin = 0;

    void SetRange(double max, double min, double imgMax, double imgMin) {
        m_max = max;
        m_min = min;
        m_imgMax = imgMax;
        m_imgMin = imgMin;
    }
    // A margin of an eighth of the image's range, at least 1, rounded outwards.
    void BestRange();
    std::string MaxText() const; // "%.1f"
    std::string MinText() const; // "%.0f"
};

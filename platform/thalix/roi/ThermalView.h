#pragma once

#include <functional>

// Read-only view of an image's temperatures (Celsius) for the ROI, export
// and selection code, so that it needs no image class. Rows count from the
// bottom, as the library stores pictures.
struct ThermalView {
    int width = 0;
    int height = 0;
    std::function<float(int x, int yFromBottom)> at;
    // Emissivity and background temperature the values were computed with.
    double emissivity = 1.0;
    double reflected = 20.0;
    // Optional: the value of a pixel seen with another emissivity. When unset
    // the grey-body rule of RecalcForEmissivity applies.
    std::function<double(double t, double emissivity)> recalc;

    bool IsValid() const { return width > 0 && height > 0 && static_cast<bool>(at); }
    bool Inside(long x, long yFromBottom) const {
        return x >= 0 && yFromBottom >= 0 && x < width && yFromBottom < height;
    }
};

// Grey-body rule: the radiance a pixel's temperature stands for at the image's
// emissivity, taken back to a temperature with the ROI's emissivity (both with
// the same background). NaN when no temperature gives that radiance.
double RecalcForEmissivity(double t, double imageEmissivity, double roiEmissivity,
                           double reflected);

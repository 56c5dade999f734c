/*
 * Reads and clears the metre scale kept in a QUVA_DATA. IsGeorefOn needs a non-zero scale flag and
 * a finite positive pixels-per-metre value; Pix2Pos first counts the row from the bottom, then
 * subtracts the axis origin and divides by that scale.
 */
#include "platform/thalix/roi/GeoRef.h"

#include <cmath>

bool IsGeorefOn(const QUVA_DATA* q) {
    if (!q || q->GetMeterScale() == 0)
        return false;
    const double ppm = q->GetPixelsPerMetre();
    return std::isfinite(ppm) && ppm > 0.0;
}

double GetScaleZoom(const QUVA_DATA* q) {
    return IsGeorefOn(q) ? q->GetPixelsPerMetre() : 0.0;
}

bool Pix2Pos(const QUVA_DATA* q, long imageHeight, double x, double y, double& px, double& py) {
    // Example: height 480 and y 0 give row 479.
    const double yb = static_cast<double>(imageHeight - 1) - y;
    if (!IsGeorefOn(q)) {
        px = x;
        py = yb;
        return false;
    }
    const double ppm = q->GetPixelsPerMetre();
    const RecordPoint o = q->GetAxisOrigin();
    px = (x - o.x) / ppm;
    py = (yb - o.y) / ppm;
    return true;
}

void SetZero_GeoRef(QUVA_DATA* q) {
    if (!q)
        return;
    q->SetMeterScale(0);
    q->SetAxisOrigin({0, 0});
    q->SetRefPoint1({0, 0});
    q->SetRefPoint2({0, 0});
    q->SetAxisValue(0.0);
    q->SetPixelsPerMetre(0.0);
    q->SetRefLengthMetres(0.0);
    q->SetRefLengthPixels(0.0);
}

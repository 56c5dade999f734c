#pragma once

#include "platform/thalix/records/QUVA_DATA.h"

// The metre scale of an image, kept in its QUVA_DATA: scale flag, axis origin
// (rows from the bottom) and pixels per metre.

// True when the metre scale is set and has a positive pixels-per-metre value.
bool IsGeorefOn(const QUVA_DATA* q);
// Pixels per metre when georeferenced, else 0.
double GetScaleZoom(const QUVA_DATA* q);
// Position in metres of pixel (x, y from the top) relative to the axis origin,
// y growing upwards. Without georeference, false and the pixel itself with the
// row counted from the bottom.
bool Pix2Pos(const QUVA_DATA* q, long imageHeight, double x, double y, double& px, double& py);
// Clears the metre scale: flag, origin, reference points, axis value, scale, lengths.
void SetZero_GeoRef(QUVA_DATA* q);

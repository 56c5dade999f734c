#pragma once

#include "app/imaging/ImagingTypes.h"

#include <string>
#include <vector>

class CxImage;
class ROI_ELEM;

// Pictures that leave the program: the image resampled into a 32-bit picture,
// the thermal scale strip at its right, its ROIs with their labels and the
// profile graph of a line ROI. Rows count from the bottom as everywhere in
// the library; they keep no state.

// Width of the scale strip for the image drawn at factor f: 80 to 320 by the
// scaled size; 0 for a missing, invalid or non-thermal image.
int GetScaleBarWidth(const CxImage* image, double f);

// The picture becomes a 32-bit copy of the image resampled by f (over its
// visible background when the image shows its mixed display). The image is
// left as it was. The variant with scale leaves GetScaleBarWidth(image, f)
// columns on the right for DrawThermalScale. True when the picture is valid.
bool MakeScaledPicture(const CxImage* image, CxImage* picture, double f);
bool MakeScaledPictureWithScale(const CxImage* image, CxImage* picture, double f);

// The image's palette and display range as a scale in the rightmost
// stripWidth columns of the picture. A flat range draws the bar and its end
// labels without ticks.
void DrawThermalScale(const CxImage* image, CxImage* picture, int stripWidth);
// The same strip for a given range (no unit conversion) and 256 colours.
void DrawPaletteScale(double tMin, double tMax, const RGBQUAD* colours, CxImage* picture,
                      int stripWidth);

// A label of a scale strip as the strip draws it; the box counts from the
// picture's top. Labels never overlap and stay inside the picture: major
// ticks thin out, and labels shrink on low pictures, until they have room.
struct ScaleLabel {
    std::string text;
    long left = 0, top = 0, width = 0, height = 0;
};
std::vector<ScaleLabel> ThermalScaleLabels(const CxImage* image, const CxImage* picture,
                                           int stripWidth);
std::vector<ScaleLabel> PaletteScaleLabels(double tMin, double tMax, const CxImage* picture,
                                           int stripWidth);

// Every ROI of the image onto a picture made at factor f, labelled with its
// name or, numbered, with its place from 1.
void DrawROIs(CxImage* image, CxImage* picture, double f, bool withProfile, bool numbered);
// The line ROI at index (among line ROIs) with its name.
void DrawROI(CxImage* image, CxImage* picture, long index, double f, bool withProfile);
// The picture becomes a 600 x 240 graph of the ROI's temperature profile.
void DrawProfileGraph(const ROI_ELEM* roi, CxImage* picture);

// Tick step of 1, 2 or 5 times a power of ten, about a twentieth of the
// range; 0 for an empty or invalid range.
double CalcScaleStep(double tMin, double tMax);
// The first multiple of step at or above v (within 0.001).
double RoundUpToStep(double v, double step);

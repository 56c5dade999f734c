#pragma once

#include "platform/thalix/roi/PictureView.h"
#include "platform/thalix/roi/RoiElem.h"

class RoiList;

// Drawing primitives on a picture; rows count from the bottom.
void DrawLine(PictureView& picture, long x0, long x1, long y0, long y1, std::uint32_t colour);
// Outline of the ellipse inscribed in the box from (x0, y0) to (x1, y1).
void DrawEllipse(PictureView& picture, long x0, long x1, long y0, long y1, std::uint32_t colour);
// Rectangle outline, corners included, thickness pixels inwards.
void DrawFrame(PictureView& picture, RECT box, std::uint32_t colour, int thickness = 1);

// Draws a ROI onto a picture made at the scale factor: each point (x, y from
// the top) goes to column trunc(x f), row flip(trunc(y f)). Points get a cross
// of 10 pixels each way; lines, closed lines, rectangles and test areas the
// polyline through their points; ellipses and circles the ellipse between the
// first and third point. Then the label (the ROI's name, or label when given)
// with the ROI's label attributes at its scaled label position.
void DrawROI(PictureView& picture, const ROI_ELEM& roi, double factor = 1.0,
             const char* label = nullptr);
// Every active ROI in order, labelled with its number (from 1) when numbered.
void DrawROIs(PictureView& picture, const RoiList& rois, double factor = 1.0,
              bool numbered = false);
// Only the active test areas (kind 7).
void DrawTAROI_Only(PictureView& picture, const RoiList& rois, double factor = 1.0);

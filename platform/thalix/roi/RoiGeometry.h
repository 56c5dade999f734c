#pragma once

#include "app/imaging/ImagingTypes.h"

#include <cstddef>
#include <functional>

// Pixel walks shared by ROI statistics, selections and drawing. A pixel's
// centre is its integer coordinate, and closed shapes take the pixels whose
// centre lies inside or on the outline, so a shape turned upside down covers
// the same pixels. The row direction is the caller's; only pixels inside
// [0, width) x [0, height) are visited.
using PixelFn = std::function<void(long x, long y)>;

// Every pixel of the segment, both ends included (Bresenham).
void ForEachLinePixel(long x0, long y0, long x1, long y1, long width, long height,
                      const PixelFn& fn);
// Pixels of the closed polygon through the points (closed whether or not the
// last point repeats the first).
void ForEachPolygonPixel(const POINT* points, std::size_t n, long width, long height,
                         const PixelFn& fn);
// Pixels of the ellipse inscribed in the box from (x0, y0) to (x1, y1), corners included.
void ForEachEllipsePixel(long x0, long y0, long x1, long y1, long width, long height,
                         const PixelFn& fn);
// Pixels of the box, corners included.
void ForEachRectPixel(long x0, long y0, long x1, long y1, long width, long height,
                      const PixelFn& fn);

// True when (x, y) lies inside the closed polygon or on its outline.
bool PointInPolygon(const POINT* points, std::size_t n, double x, double y);
// Distance from (x, y) to the segment.
double DistanceToSegment(double x, double y, double x0, double y0, double x1, double y1);

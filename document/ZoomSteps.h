#pragma once

// The zoom steps of the Zoom In and Zoom Out commands and the zoom that
// shows an image at a drawing scale. The results are not clamped: the
// document's SetZoom drops a zoom outside [0.1, 16).
// The zoom and view commands of an image document.
namespace ViewCmd {
enum : int {
    kDynamicZoom = 30671,
    kZoomIn = 30786,
    kZoomOut = 30787,
    kZoomNormal = 30788,
    kSmoothImage = 30919,
    kZoomDouble = 30925,
    kZoomScale = 31076
};
} // namespace ViewCmd

namespace ZoomSteps {

// The next larger zoom after zoom.
double ZoomIn(double zoom);
// The next smaller zoom after zoom.
double ZoomOut(double zoom);
// The zoom at which a georeferenced image (pixelsPerMetre > 0) shows at the
// drawing scale ratio (1/N for "1:N"); 1.0 for an image without one.
double ForScale(double pixelsPerMetre, double ratio);

} // namespace ZoomSteps

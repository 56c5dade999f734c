#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>

#include <array>
#include <span>
#include <vector>

class CxImage;
class QPainter;

// What one paint of the image view shows; the view fills it from its
// document. Every point is an image pixel with rows from the top.
struct ViewScene {
    const QImage* picture = nullptr; // the image's pixels, unscaled
    // The visible photograph under a blended thermal image; null when none.
    const QImage* background = nullptr;
    double zoom = 1.0;
    bool smooth = false;
    int tool = 0;

    // ROIs and the pixel selection of the image, drawn when set.
    const CxImage* rois = nullptr;
    int profileMode = -1;  // 2: only lines are drawn
    int profileIndex = -1; // the line drawn as the current profile

    std::span<const POINT> points;
    bool grid = false;
    int gridStep = 0;

    bool axis = false; // origin, x end, y end, segment start, segment end
    std::array<QPoint, 5> axisPoints{};

    // Mosaic marks, by tool: 9 every tile's frame; 10 the selected tile's
    // frame and outline; 10 and 11 the reference points.
    std::vector<QRect> tileFrames; // from the top-left to the excluded bottom-right
    bool selectedTile = false;
    QRect selectedFrame;
    std::array<QPoint, 5> selectedOutline{};
    std::vector<QPoint> refPoints;

    bool corners = false;
    std::array<QPoint, 4> cornerPoints{};
    int selCorner = -1;
    QColor cornerColor = Qt::white;
    bool outline = false; // the perspective record's own corners
    std::array<QPoint, 4> outlinePoints{};
    std::vector<QLine> beams; // perspective lines
};

// Paints the view's steps into painter: the hatched background over area
// (the client, extended to the scroll size), then the image at its zoom and
// the marks. scroll is the scroll position; clip, in client coordinates,
// limits the work to what needs repainting.
void PaintView(QPainter& painter, const ViewScene& scene, QPoint scroll, const QRect& clip,
               const QRect& area);

// A COLORREF (red in the low byte) as a colour.
inline QColor FromColorRef(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

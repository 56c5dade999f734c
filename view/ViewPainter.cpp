/*
 * Paints the image view. PaintView shifts the painter by the scroll offset so drawing happens in
 * zoomed image coordinates, hatches the part of the clip the image leaves uncovered, then draws
 * the background picture and the picture. It then overlays the selection outline, ROIs, axis,
 * grid, points being drawn, mosaic marks and perspective corners, in that order, so later marks
 * lie on top. The axis, grid, point, mosaic and corner helpers get a copy of the scene carrying
 * the checked zoom. Every helper changes pen, brush, font or render hints on the shared painter,
 * which PaintView saves before and restores after.
 */
#include "view/ViewPainter.h"

#include "platform/thalix/CxImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A mark at image point (x, y) lands at (x * zoom, y * zoom), truncated.
QPoint Z(double x, double y, double zoom) {
    // The casts truncate, so at zoom 1.5 the image point (3, 5) lands at (4, 7).
    return {static_cast<int>(x * zoom), static_cast<int>(y * zoom)};
}
QPoint Z(const POINT& p, double zoom) {
    return Z(double(p.x), double(p.y), zoom);
}
QPoint Z(const QPoint& p, double zoom) {
    return Z(double(p.x()), double(p.y()), zoom);
}

// Rectangle from (x-1, y-1) to (x+2, y+2), right and bottom excluded.
void Square3(QPainter& p, QPoint c) {
    p.drawRect(QRect(c.x() - 1, c.y() - 1, 2, 2));
}

// Each arm reaches arm pixels from the centre, so a cross spans 2 * arm + 1 pixels.
void Cross(QPainter& p, QPoint c, int arm) {
    p.drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
    p.drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
}

QPen Pen(const QColor& c, Qt::PenStyle style = Qt::SolidLine) {
    // Width 0 with the cosmetic flag draws one-pixel lines whatever the painter's transform.
    QPen pen(c, 0, style);
    pen.setCosmetic(true);
    return pen;
}

void PaintBackground(QPainter& p, const QRect& clip, const QRect& imageRect) {
    // The hatch is anchored to the image's origin, so it does not move while
    // scrolling; only the part not covered by the opaque image is filled.
    const QBrush hatch(QColor(191, 191, 191), Qt::DiagCrossPattern);
    QRegion rest(clip);
    rest -= QRegion(imageRect);
    for (const QRect& r : rest) {
        // White goes first because the pattern brush paints only its lines and leaves the pixels
        // between them as they were.
        p.fillRect(r, Qt::white);
        p.fillRect(r, hatch);
    }
}

void PaintPicture(QPainter& p, const QImage& picture, double zoom, bool smooth, const QRect& clip) {
    // At zoom 1 the clipped part is copied pixel for pixel, with no scaling.
    if (zoom == 1.0) {
        const QRect part = clip & picture.rect();
        if (!part.isEmpty())
            p.drawImage(part.topLeft(), picture, part);
        return;
    }
    const QRect target(0, 0, static_cast<int>(picture.width() * zoom),
                       static_cast<int>(picture.height() * zoom));
    const QRect part = clip & target;
    if (part.isEmpty())
        return;
    // Only the whole source pixels under the repainted part are scaled; the
    // clip trims what they cover beyond it.
    const double sx = double(picture.width()) / target.width();
    const double sy = double(picture.height()) / target.height();
    // For example, a picture 100 pixels wide at zoom 2 gives target width 200 and sx 0.5. A
    // repainted part from x 31 to 60 takes source columns floor(15.5) = 15 to ceil(61 * 0.5) = 31,
    // which are 16 columns placed at x 30 with width 32, so the half-covered pixel at 30 is drawn
    // too.
    const int left = int(std::floor(part.left() * sx));
    const int top = int(std::floor(part.top() * sy));
    const int right = std::min(picture.width(), int(std::ceil((part.right() + 1) * sx)));
    const int bottom = std::min(picture.height(), int(std::ceil((part.bottom() + 1) * sy)));
    const QRect source(left, top, right - left, bottom - top);
    const QRectF placed(left / sx, top / sy, source.width() / sx, source.height() / sy);
    // Smoothing is set only for this draw and turned back off, so the painter is left as it was
    // found.
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.drawImage(placed, picture, source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void PaintSelection(QPainter& p, const CxImage& image, double zoom, const QRect& clip) {
    if (!image.SelectionIsValid())
        return;
    const long w = long(image.GetWidth()), h = long(image.GetHeight());
    // The scanned range is the clip in image pixels, widened by one each side and kept inside the
    // image, so outline pixels at the clip's edge are still found.
    const long x0 = std::max(0L, long(clip.left() / zoom) - 1);
    const long y0 = std::max(0L, long(clip.top() / zoom) - 1);
    const long x1 = std::min(w - 1, long(clip.right() / zoom) + 1);
    const long y1 = std::min(h - 1, long(clip.bottom() / zoom) + 1);
    // Selected pixels that touch an unselected one form the outline.
    auto in = [&](long x, long y) {
        // Rows are looked up flipped, as h - 1 - y, so the selection's row 0 is the bottom row of
        // the view.
        return x >= 0 && y >= 0 && x < w && y < h && image.SelectionIsInside(x, h - 1 - y);
    };
    p.setPen(Qt::NoPen);
    const QColor mark(255, 255, 0);
    // Each outline pixel is filled as a square of the zoom's whole part, at least one pixel, so it
    // stays visible below zoom 1.
    const int cell = std::max(1, int(zoom));
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x)
            if (in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)))
                p.fillRect(QRect(Z(double(x), double(y), zoom), QSize(cell, cell)), mark);
}

void PaintRois(QPainter& p, const ViewScene& s, const QRect& clip) {
    const CxImage& image = *s.rois;
    const long n = image.GetNumROI();
    // Counts active, non-empty line ROIs from 0 in list order, so profileIndex picks the n-th such
    // line.
    int lineIndex = -1;
    const QFont base = p.font();
    bool fontSet = false, fontBold = false, fontItalic = false;
    int fontPx = 0;
    for (long i = 0; i < n; ++i) {
        const ROI_ELEM* roi = image.GetROI(i);
        if (!roi || roi->m_active != 1 || roi->m_points.empty())
            continue;
        const bool isLine = roi->m_kind == ROI_LINE;
        if (isLine)
            ++lineIndex;
        // Profile mode 2 shows only line ROIs, and draws the selected one three pixels wide.
        if (s.profileMode == 2 && !isLine)
            continue;
        QPen pen = Pen(FromColorRef(roi->m_color));
        if (isLine && s.profileMode == 2 && lineIndex == s.profileIndex)
            pen.setWidth(3);
        // Captured ROIs are dashed.
        if (roi->m_captured)
            pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const auto& pts = roi->m_points;
        switch (roi->m_kind) {
        case ROI_POINT:
            for (const POINT& pt : pts)
                Cross(p, Z(pt, s.zoom), 10);
            break;
        case ROI_ELLIPSE:
        case ROI_CIRCLE:
            // Points 0 and 2 are opposite corners of the ellipse's box; fewer than three points
            // draw nothing.
            if (pts.size() >= 3)
                p.drawEllipse(QRect(Z(pts[0], s.zoom), Z(pts[2], s.zoom)).normalized());
            break;
        default: {
            QPolygon poly(static_cast<int>(pts.size()));
            for (std::size_t k = 0; k < pts.size(); ++k)
                poly.setPoint(int(k), Z(pts[k], s.zoom));
            // A polyline whose bounding box, grown by one pixel, misses the clip is skipped.
            if (poly.boundingRect().adjusted(-1, -1, 1, 1).intersects(clip))
                p.drawPolyline(poly);
        }
        }
        const std::string name = roi->GetName();
        if (!name.empty()) {
            const ROI_TEXT& t = roi->m_text;
            // Labels mostly share one font: it is only rebuilt when it changes.
            const int px = t.lfont.lfHeight != 0 ? std::max(6, std::abs(int(t.lfont.lfHeight))) : 0;
            const bool bold = t.lfont.lfWeight >= 700, italic = t.lfont.lfItalic != 0;
            if (!fontSet || px != fontPx || bold != fontBold || italic != fontItalic) {
                QFont font = base;
                if (px)
                    font.setPixelSize(px);
                font.setBold(bold);
                font.setItalic(italic);
                p.setFont(font);
                fontSet = true;
                fontPx = px;
                fontBold = bold;
                fontItalic = italic;
            }
            // The text colour replaces the ROI's pen; the next ROI sets its own pen again.
            p.setPen(FromColorRef(t.fcolor));
            p.drawText(Z(double(t.x), double(t.y), s.zoom), QString::fromStdString(name));
        }
    }
}

void PaintAxis(QPainter& p, const ViewScene& s) {
    // Reads five axis points: the origin, the two arrow tips and the two ends of the scale
    // segment.
    const auto& a = s.axisPoints;
    const double z = s.zoom;
    p.setPen(Pen(QColor(128, 255, 255)));
    p.setBrush(Qt::NoBrush);
    const QPoint p0 = Z(a[0], z), p1 = Z(a[1], z), p2 = Z(a[2], z), p3 = Z(a[3], z),
                 p4 = Z(a[4], z);
    Square3(p, p0);
    // The strokes of p1's head run 4 pixels back to the left and those of p2's head 4 pixels down,
    // so on screen the arrows point right and up.
    p.drawPolyline(QPolygon({p0, p1, p1 + QPoint(-4, -2), p1 + QPoint(-4, 2), p1}));
    p.drawPolyline(QPolygon({p0, p2, p2 + QPoint(-2, 4), p2 + QPoint(2, 4), p2}));
    p.drawLine(p3, p4);
    Square3(p, p3);
    Square3(p, p4);
    // The midpoint is taken in image pixels before zooming.
    Square3(p, Z((a[3].x() + a[4].x()) / 2, (a[3].y() + a[4].y()) / 2, z));
}

void PaintGrid(QPainter& p, const ViewScene& s, QSize image) {
    if (s.gridStep <= 0) // an unset step would never end the lines
        return;
    p.setPen(Pen(QColor(0, 255, 0), Qt::DotLine));
    const double z = s.zoom;
    // Lines fall at each multiple of the step inside the image, none at 0 or on the far edge; for
    // example, width 100 with step 30 gives x 30, 60 and 90.
    for (int x = s.gridStep; x < image.width(); x += s.gridStep)
        p.drawLine(Z(x, 0, z), Z(x, image.height(), z));
    for (int y = s.gridStep; y < image.height(); y += s.gridStep)
        p.drawLine(Z(0, y, z), Z(image.width(), y, z));
}

void PaintPoints(QPainter& p, const ViewScene& s) {
    const auto& pts = s.points;
    const double z = s.zoom;
    p.setPen(Pen(QColor(0, 0, 255), Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    auto polyline = [&] {
        QPolygon poly(static_cast<int>(pts.size()));
        for (std::size_t k = 0; k < pts.size(); ++k)
            poly.setPoint(int(k), Z(pts[k], z));
        p.drawPolyline(poly);
    };
    switch (s.tool) {
    case 1: // closed line
        // A closed line marks only its first point, which PaintView guarantees exists.
        Square3(p, Z(pts[0], z));
        polyline();
        break;
    case 5:  // open line
    case 8:  // rectangle
    case 14: // test area
    case 15: // linked test area
        polyline();
        for (const POINT& pt : pts)
            Square3(p, Z(pt, z));
        break;
    case 6: // point
        for (const POINT& pt : pts)
            Cross(p, Z(pt, z), 10);
        break;
    case 7: // ellipse in the box from point 0 to point 2
        if (pts.size() >= 3)
            p.drawEllipse(QRect(Z(pts[0], z), Z(pts[2], z)).normalized());
        break;
    default:
        break;
    }
}

// A frame from its top-left to its excluded bottom-right corner, zoomed.
void Frame(QPainter& p, const QRect& r, double z) {
    // b is taken from the excluded corner. drawRect covers one pixel more than the rectangle's
    // size, hence the -1. For example, r = (0, 0, 10, 10) at zoom 2 gives an outline over x 0 to
    // 19.
    const QPoint a = Z(r.topLeft(), z), b = Z(r.left() + r.width(), r.top() + r.height(), z);
    p.drawRect(QRect(a, QSize(b.x() - a.x() - 1, b.y() - a.y() - 1)));
}

void PaintMosaic(QPainter& p, const ViewScene& s) {
    const double z = s.zoom;
    p.setBrush(Qt::NoBrush);
    const QPen dashDot = Pen(QColor(255, 128, 255), Qt::DashDotLine);
    // Tool 9 frames every tile. Tool 10 frames the selected tile in white, with a small square
    // handle centred on its top-left corner and its five-point outline, which drawPolygon closes.
    // Tools 10 and 11 mark reference points with 20-pixel crosses.
    if (s.tool == 9) {
        p.setPen(dashDot);
        for (const QRect& r : s.tileFrames)
            Frame(p, r, z);
    }
    if (s.tool == 10 && s.selectedTile) {
        p.setPen(Pen(Qt::white));
        Frame(p, s.selectedFrame, z);
        const QPoint tl = Z(s.selectedFrame.topLeft(), z);
        p.drawRect(QRect(tl - QPoint(3, 3), QSize(7, 7)));
        p.setPen(dashDot);
        QPolygon outline(5);
        for (int i = 0; i < 5; ++i)
            outline.setPoint(i, Z(s.selectedOutline[std::size_t(i)], z));
        p.drawPolygon(outline);
    }
    if (s.tool == 10 || s.tool == 11) {
        p.setPen(Pen(Qt::white));
        for (const QPoint& r : s.refPoints)
            Cross(p, Z(r, z), 20);
    }
}

void PaintCorners(QPainter& p, const ViewScene& s) {
    const double z = s.zoom;
    p.setBrush(Qt::NoBrush);
    const auto& c = s.cornerPoints;
    p.setPen(Pen(s.cornerColor));
    // The path order 0, 1, 3, 2 makes 0 and 3 opposite corners.
    p.drawPolyline(QPolygon({Z(c[0], z), Z(c[1], z), Z(c[3], z), Z(c[2], z), Z(c[0], z)}));
    // The selected corner gets a ring of radius 5; any index outside 0..3 draws none.
    if (s.selCorner >= 0 && s.selCorner < 4)
        p.drawEllipse(Z(c[std::size_t(s.selCorner)], z), 5, 5);
    if (s.outline) {
        const auto& o = s.outlinePoints;
        p.setPen(Pen(QColor(0, 0, 255), Qt::DotLine));
        p.drawPolyline(QPolygon({Z(o[0], z), Z(o[1], z), Z(o[2], z), Z(o[3], z), Z(o[0], z)}));
    }
    if (!s.beams.empty()) {
        p.setPen(Pen(Qt::white, Qt::DotLine));
        for (const QLine& l : s.beams)
            p.drawLine(Z(l.p1(), z), Z(l.p2(), z));
    }
}

} // namespace

void PaintView(QPainter& p, const ViewScene& s, QPoint scroll, const QRect& clip,
               const QRect& area) {
    p.save();
    // After translating by -scroll the painter works in zoomed image coordinates. The clip,
    // limited to the view area, is moved the same way, so a clip at (0, 0) with scroll (50, 20)
    // becomes (50, 20).
    p.translate(-scroll);
    const QRect logicalClip = (clip & area).translated(scroll);
    const bool hasImage = s.picture && !s.picture->isNull();
    // A zero or negative zoom is treated as 1.
    const double z = hasImage && s.zoom > 0 ? s.zoom : 1.0;
    const QRect imageRect =
        hasImage ? QRect(0, 0, int(s.picture->width() * z), int(s.picture->height() * z)) : QRect();
    // A blended picture shows the background through its first palette entry.
    PaintBackground(p, logicalClip, s.background ? QRect() : imageRect);
    if (!hasImage) {
        p.restore();
        return;
    }
    // From here on nothing spills outside the repainted part.
    p.setClipRect(logicalClip);
    if (s.background && !s.background->isNull())
        PaintPicture(p, *s.background, z, s.smooth && z != 1.0, logicalClip);
    PaintPicture(p, *s.picture, z, s.smooth && z != 1.0, logicalClip);

    if (s.rois) {
        PaintSelection(p, *s.rois, z, logicalClip);
        PaintRois(p, s, logicalClip);
    }
    // A copy, so the checked zoom reaches the helpers below without changing the caller's scene.
    ViewScene zs = s;
    zs.zoom = z;
    if (s.axis)
        PaintAxis(p, zs);
    if (s.grid)
        PaintGrid(p, zs, s.picture->size());
    if (!s.points.empty())
        PaintPoints(p, zs);
    // Runs when any mosaic data is present; PaintMosaic picks by tool which of it to draw.
    if (!s.tileFrames.empty() || s.selectedTile || !s.refPoints.empty())
        PaintMosaic(p, zs);
    if (s.corners)
        PaintCorners(p, zs);
    // Undoes the translation, clip, pen, brush and font set above.
    p.restore();
}

/*
 * Walks the pixels of segments, polygons, ellipses and boxes, calling the callback only for pixels
 * inside the picture. Segments are first cut to the picture by ClipSegment and then stepped with
 * Bresenham; closed shapes test each pixel centre of their clipped bounding box. PointInPolygon
 * counts the outline as inside through DistanceToSegment.
 */
#include "platform/thalix/roi/RoiGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
bool Inside(long x, long y, long w, long h) {
    return x >= 0 && y >= 0 && x < w && y < h;
}
} // namespace

// Cuts the segment to the box [0, w - 1] x [0, h - 1] (Liang-Barsky), so that
// far-away end points cost nothing; false when nothing of it is inside.
bool ClipSegment(long& x0, long& y0, long& x1, long& y1, long w, long h) {
    if (w <= 0 || h <= 0)
        return false;
    const bool inside =
        x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 < w && x1 < w && y0 < h && y1 < h;
    if (inside)
        return true;
    const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
    double t0 = 0.0, t1 = 1.0;
    // For each edge, a negative p means the segment enters across it, and q is the distance to it;
    // t0 keeps the latest entry and t1 the earliest exit.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(x0), static_cast<double>(w - 1 - x0),
                         static_cast<double>(y0), static_cast<double>(h - 1 - y0)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // Example: from x -10 to 10 in width 5, the left edge gives t 0.5 and the right edge t
        // 0.7, so the ends become 0 and 4.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double ox = static_cast<double>(x0), oy = static_cast<double>(y0);
    // Cut ends are rounded to whole pixels, so the stepped path can differ slightly from that of
    // the uncut segment.
    x0 = std::lround(ox + t0 * dx);
    y0 = std::lround(oy + t0 * dy);
    x1 = std::lround(ox + t1 * dx);
    y1 = std::lround(oy + t1 * dy);
    return true;
}

void ForEachLinePixel(long x0, long y0, long x1, long y1, long width, long height,
                      const PixelFn& fn) {
    if (!ClipSegment(x0, y0, x1, y1, width, height))
        return;
    const long dx = std::labs(x1 - x0);
    const long dy = -std::labs(y1 - y0);
    const long sx = x0 < x1 ? 1 : -1;
    const long sy = y0 < y1 ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        if (Inside(x0, y0, width, height))
            fn(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const long e2 = 2 * err;
        // Steps in x when the doubled error reaches dy, and in y when it is at most dx; diagonal
        // steps do both.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

double DistanceToSegment(double x, double y, double x0, double y0, double x1, double y1) {
    const double vx = x1 - x0, vy = y1 - y0;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (x0 + t * vx), y - (y0 + t * vy));
}

bool PointInPolygon(const POINT* p, std::size_t n, double x, double y) {
    if (n == 0)
        return false;
    bool in = false;
    // j trails i, so the first pass tests the closing edge from the last point to the first.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
        // A point on an edge counts as inside and ends the walk at once.
        if (DistanceToSegment(x, y, xj, yj, xi, yi) < 1e-9)
            return true;
        // Counts crossings of a ray to the right. The half-open test on y keeps a shared vertex
        // from counting twice, and it also ensures yi differs from yj before dividing.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

void ForEachPolygonPixel(const POINT* points, std::size_t n, long width, long height,
                         const PixelFn& fn) {
    if (n == 0)
        return;
    long x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    // Takes the bounding box of the points and clips it to the picture; each pixel in it costs one
    // full polygon test.
    for (std::size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    x0 = std::max(x0, 0L);
    y0 = std::max(y0, 0L);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x)
            if (PointInPolygon(points, n, static_cast<double>(x), static_cast<double>(y)))
                fn(x, y);
}

void ForEachEllipsePixel(long x0, long y0, long x1, long y1, long width, long height,
                         const PixelFn& fn) {
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    const double a = (x1 - x0) / 2.0, b = (y1 - y0) / 2.0;
    for (long y = std::max(y0, 0L); y <= std::min(y1, height - 1); ++y) {
        for (long x = std::max(x0, 0L); x <= std::min(x1, width - 1); ++x) {
            // On a zero-length axis only the centre line passes, because every other pixel gets 2
            // and fails.
            const double u = a > 0 ? (x - cx) / a : (x == cx ? 0.0 : 2.0);
            const double v = b > 0 ? (y - cy) / b : (y == cy ? 0.0 : 2.0);
            // Example: box 0..4 by 0..2 gives centre (2, 1) and semi-axes 2 and 1; pixel (4, 1)
            // has u 1 and v 0 and is in, while pixel (4, 0) sums to 2 and is out.
            if (u * u + v * v <= 1.0 + 1e-9)
                fn(x, y);
        }
    }
}

void ForEachRectPixel(long x0, long y0, long x1, long y1, long width, long height,
                      const PixelFn& fn) {
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    for (long y = std::max(y0, 0L); y <= std::min(y1, height - 1); ++y)
        for (long x = std::max(x0, 0L); x <= std::min(x1, width - 1); ++x)
            fn(x, y);
}

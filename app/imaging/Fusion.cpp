#include "app/imaging/Fusion.h"

#include <cmath>

bool Fusion::Affine::Inverse(Affine& out) const {
    const double det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-12) {
        return false;
    }
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.tx = -(out.a * tx + out.b * ty);
    out.ty = -(out.c * tx + out.d * ty);
    return true;
}

Fusion::Affine Fusion::Affine::Then(const Affine& n) const {
    Affine r;
    r.a = n.a * a + n.b * c;
    r.b = n.a * b + n.b * d;
    r.c = n.c * a + n.d * c;
    r.d = n.c * b + n.d * d;
    r.tx = n.a * tx + n.b * ty + n.tx;
    r.ty = n.c * tx + n.d * ty + n.ty;
    return r;
}

namespace {

// Integer halves: at scale 1 without rotation a photograph pixel lands on a
// whole grid pixel.
double Half(std::uint32_t n) {
    return static_cast<double>(n / 2);
}

} // namespace

Fusion::Affine Fusion::Placement(const Geometry& g, std::uint32_t w, std::uint32_t h,
                                 std::uint32_t bw, std::uint32_t bh) {
    const double cs = std::cos(static_cast<double>(g.rotation));
    const double sn = std::sin(static_cast<double>(g.rotation));
    const double sx = g.scale, sy = g.scale * g.ratio;
    Affine f;
    // Turning counter-clockwise on a grid whose y runs down.
    f.a = cs * sx;
    f.b = sn * sy;
    f.c = -sn * sx;
    f.d = cs * sy;
    const double cx = Half(bw), cy = Half(bh);
    f.tx = Half(w) + g.offsetX + g.startX - (f.a * cx + f.b * cy);
    f.ty = Half(h) + g.offsetY + g.startY - (f.c * cx + f.d * cy);
    return f;
}

Fusion::Geometry Fusion::Follow(const Geometry& g, Turn turn, const Affine& gridMap,
                                const Affine& photoMap, std::uint32_t w, std::uint32_t h,
                                std::uint32_t bw, std::uint32_t bh, std::uint32_t nw,
                                std::uint32_t nh, std::uint32_t nbw, std::uint32_t nbh) {
    Geometry out = g;
    switch (turn) {
    case Turn::Mirror:
    case Turn::Flip:
        out.rotation = -g.rotation;
        break;
    case Turn::Left:
    case Turn::Right:
        // The stretch turns with the grid: width and height swap factors.
        out.scale = g.scale * g.ratio;
        out.ratio = g.ratio != 0 ? 1.0 / g.ratio : 1.0;
        break;
    case Turn::None:
        break;
    }
    // The start point is a whole-pixel shift and turns as a vector.
    out.startX =
        static_cast<std::int32_t>(std::lround(gridMap.a * g.startX + gridMap.b * g.startY));
    out.startY =
        static_cast<std::int32_t>(std::lround(gridMap.c * g.startX + gridMap.d * g.startY));
    // New photograph point -> old photograph point -> old grid -> new grid.
    Affine photoBack;
    if (!photoMap.Inverse(photoBack)) {
        return out;
    }
    const Affine moved = photoBack.Then(Placement(g, w, h, bw, bh)).Then(gridMap);
    // Where the new photograph's centre must land; the rest is the offset.
    double px = 0, py = 0;
    moved.Apply(Half(nbw), Half(nbh), px, py);
    out.offsetX = px - Half(nw) - out.startX;
    out.offsetY = py - Half(nh) - out.startY;
    return out;
}

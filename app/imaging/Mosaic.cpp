/*
 * Keeps a mosaic of component image files (tiles), reference points that may be tied to a tile,
 * and a current tile index. Each tile has a POS_DATA record whose frame is its rotated, scaled
 * bounding box relative to its origin. SimulaRenderFile derives the corners and frame from crop,
 * scale and rotation, and GetFileRect adds the origin to give mosaic coordinates; AddFile,
 * GetBounds, FindNear and AddRefPoint rely on that. Reordering and removal remap each stored tile
 * index through Follow, and CheckLimit normalises all records and shifts the layout so its bounds
 * start at (0, 0).
 */
#include "app/imaging/Mosaic.h"

#include "app/imaging/CxFileName.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// One size reader is shared by the whole program, kept in a function-local static and stored and
// loaded atomically; null means no reader.
std::atomic<Mosaic::SizeReader>& Reader() {
    static std::atomic<Mosaic::SizeReader> reader{nullptr};
    return reader;
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Moved(RECT r, POINT by) {
    r.left += by.x;
    r.right += by.x;
    r.top += by.y;
    r.bottom += by.y;
    return r;
}

bool Holds(const RECT& r, long x, long y) {
    // The test is half-open: the right and bottom edges are outside, so for (0,0)-(320,240), x =
    // 320 does not hold.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The current component and the points' components keep pointing at the same
// component after the list changed; follow maps an old index to its new one.
template <class F> void Follow(long& current, std::vector<Mosaic::RefPoint>& points, F follow) {
    follow(current);
    for (Mosaic::RefPoint& r : points)
        follow(r.tile);
}

// Records read from files may hold anything: numbers are kept well inside
// the range of long before they are rounded.
long RoundClamped(double v) {
    return std::lround(std::clamp(v, -1e12, 1e12));
}

} // namespace

void Mosaic::SetSizeReader(SizeReader reader) {
    Reader().store(reader);
}

Mosaic::SizeReader Mosaic::GetSizeReader() {
    return Reader().load();
}

bool Mosaic::AddFile(const std::string& path, int place) {
    const SizeReader reader = GetSizeReader();
    long w = 0, h = 0;
    // A file that cannot be read takes no room; composing the mosaic then
    // says which component is missing.
    if (!path.empty() && (!reader || !reader(path, w, h)))
        w = h = 0;
    // An empty path never reaches the reader and is refused by the overload.
    return AddFile(path, place, w, h);
}

bool Mosaic::AddFile(const std::string& path, int place, long width, long height) {
    // Negative sizes and a full list are refused; a zero size is allowed, which is how an
    // unreadable file is added.
    if (path.empty() || width < 0 || height < 0 || m_tiles.size() >= kMaxTiles)
        return false;
    Tile tile;
    tile.path = path;
    tile.name = CxFileName(path).GetFileName();
    POS_DATA& p = tile.pos;
    p.rcRect[POS_DATA::kArea] = RECT{0, 0, width, height};
    p.rcRect[POS_DATA::kCrop] = p.rcRect[POS_DATA::kArea];
    p.index = static_cast<int>(m_tiles.size());
    // The frame is computed first, because the new origin is derived from its corner.
    SimulaRenderFile(&p);
    if (!m_tiles.empty()) {
        // Place 1 puts the tile under all the others at x 0; any other value puts it right of the
        // last tile, aligned to its top.
        if (place == 1) {
            long lowest = 0;
            for (long i = 0; i < GetNumFile(); ++i) {
                RECT r;
                GetFileRect(i, r);
                lowest = i == 0 ? r.bottom : std::max(lowest, r.bottom);
            }
            p.ptOrigin = POINT{0, lowest};
        } else {
            RECT last;
            GetFileRect(GetNumFile() - 1, last);
            p.ptOrigin = POINT{last.right, last.top};
        }
        // The new frame's own corner lands there.
        p.ptOrigin.x -= p.rcRect[POS_DATA::kFrame].left;
        // If the last tile's rect is (0,0)-(320,240) and the new frame starts at (40,-40), the
        // origin becomes (280, 40), so the new tile's rect starts at (320, 0).
        p.ptOrigin.y -= p.rcRect[POS_DATA::kFrame].top;
    }
    m_tiles.push_back(std::move(tile));
    return true;
}

bool Mosaic::GetFile(long index, std::string& path, std::string& name) const {
    if (index < 0 || index >= GetNumFile()) {
        return false;
    }
    path = m_tiles[static_cast<std::size_t>(index)].path;
    name = m_tiles[static_cast<std::size_t>(index)].name;
    return true;
}

bool Mosaic::FindFile(const std::string& path) const {
    return std::any_of(m_tiles.begin(), m_tiles.end(),
                       [&](const Tile& t) { return t.path == path; });
}

POS_DATA* Mosaic::GetFilePOSData(long index) {
    if (index < 0 || index >= GetNumFile()) {
        return nullptr;
    }
    return &m_tiles[static_cast<std::size_t>(index)].pos;
}

const POS_DATA* Mosaic::GetFilePOSData(long index) const {
    return const_cast<Mosaic*>(this)->GetFilePOSData(index);
}

bool Mosaic::GetFilePos(long index, POS_DATA* pos) const {
    const POS_DATA* d = GetFilePOSData(index);
    if (!d || !pos)
        return false;
    *pos = *d;
    return true;
}

bool Mosaic::SetFilePos(long index, const POS_DATA* pos) {
    POS_DATA* d = GetFilePOSData(index);
    if (!d || !pos)
        return false;
    *d = *pos;
    return true;
}

void Mosaic::SimulaRenderFile(POS_DATA* pos) const {
    if (!pos)
        return;
    RECT c = pos->rcRect[POS_DATA::kCrop];
    if (IsEmpty(c))
        c = pos->rcRect[POS_DATA::kArea];
    double s = pos->scale;
    // A non-finite or non-positive scale counts as 1, and any scale is kept within 0.001 to 1000.
    if (!std::isfinite(s) || s <= 0)
        s = 1.0;
    s = std::clamp(s, 1e-3, 1e3);
    // Rotation is in degrees; a non-finite one counts as 0.
    const double r = std::isfinite(pos->rotation) ? std::fmod(double(pos->rotation), 360.0) : 0.0;
    const double w = std::max(0.0, (double(c.right) - double(c.left)) * s);
    const double h = std::max(0.0, (double(c.bottom) - double(c.top)) * s);
    const double cx = w / 2, cy = h / 2;
    const double a = r * std::numbers::pi / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    // The corners run top-left, top-right, bottom-right, bottom-left of the scaled rectangle, each
    // turned about its centre.
    const double xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = xs[i] - cx, dy = ys[i] - cy;
        // Counter-clockwise on screen, where rows grow downwards.
        const double x = cx + dx * cs + dy * sn;
        // For 320 x 240 at 90 degrees, corner (0,0) goes to (40, 280) and corner (320,0) to (40,
        // -40); the frame becomes (40,-40)-(280,280), 240 wide and 320 tall.
        const double y = cy - dx * sn + dy * cs;
        pos->ptCorner[i] = POINT{RoundClamped(x), RoundClamped(y)};
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    // The fifth corner repeats the first, closing the outline.
    pos->ptCorner[4] = pos->ptCorner[0];
    // Rounding noise (of the sines, and of a float scale such as 1.2) must not
    // widen a frame by a pixel.
    constexpr double kSlack = 1e-3;
    // Excesses under 0.001 are ignored: a maxX of 280.0000001 still gives a right edge of 280.
    pos->rcRect[POS_DATA::kFrame] =
        RECT{RoundClamped(std::floor(minX + kSlack)), RoundClamped(std::floor(minY + kSlack)),
             RoundClamped(std::ceil(maxX - kSlack)), RoundClamped(std::ceil(maxY - kSlack))};
}

POINT Mosaic::GetFileOffset(long index) const {
    const POS_DATA* d = GetFilePOSData(index);
    return d ? d->ptOrigin : POINT{};
}

RECT Mosaic::GetFileLimit(long index) const {
    const POS_DATA* d = GetFilePOSData(index);
    return d ? d->rcRect[POS_DATA::kArea] : RECT{};
}

bool Mosaic::RemoveFile(long index) {
    if (index < 0 || index >= GetNumFile()) {
        return false;
    }
    m_tiles.erase(m_tiles.begin() + index);
    // Later indices move down; the removed component becomes none.
    auto follow = [index](long& i) {
        // With tiles [A,B,C,D] and index 1, index 1 becomes -1, 2 and 3 become 1 and 2, and -1
        // stays -1.
        if (i == index)
            i = -1;
        else if (i > index)
            --i;
    };
    Follow(m_current, m_refPoints, follow);
    return true;
}

bool Mosaic::ToFirstEMsc(long index) {
    if (index < 0 || index >= GetNumFile())
        return false;
    // Moves the tile at index to the front and keeps the others in order: [A,B,C,D] with index 2
    // gives [C,A,B,D].
    std::rotate(m_tiles.begin(), m_tiles.begin() + index, m_tiles.begin() + index + 1);
    auto follow = [index](long& i) {
        // The moved tile gets 0, tiles before it shift up by one, and later tiles and -1 keep
        // their indices.
        if (i == index)
            i = 0;
        else if (i >= 0 && i < index)
            ++i;
    };
    Follow(m_current, m_refPoints, follow);
    return true;
}

bool Mosaic::ToLastEMsc(long index) {
    if (index < 0 || index >= GetNumFile())
        return false;
    // Moves the tile to the end: [A,B,C,D] with index 1 gives [A,C,D,B], so 1 goes to 3, and 2 and
    // 3 go to 1 and 2.
    std::rotate(m_tiles.begin() + index, m_tiles.begin() + index + 1, m_tiles.end());
    const long last = GetNumFile() - 1;
    auto follow = [index, last](long& i) {
        if (i == index)
            i = last;
        else if (i > index)
            --i;
    };
    Follow(m_current, m_refPoints, follow);
    return true;
}

bool Mosaic::SetTiles(std::vector<Tile> tiles) {
    if (tiles.size() > kMaxTiles) {
        return false;
    }
    m_tiles = std::move(tiles);
    // The current tile is cleared, and reference points whose index is at or past the new count
    // are untied; other points keep their indices.
    m_current = -1;
    for (RefPoint& r : m_refPoints)
        if (r.tile >= GetNumFile())
            r.tile = -1;
    return true;
}

void Mosaic::SetTrasparent(long percent) {
    m_transparency = std::clamp(percent, 0L, 100L);
}

POINT Mosaic::CheckLimit(POS_DATA* pos) {
    for (Tile& t : m_tiles) {
        POS_DATA& p = t.pos;
        // Non-finite scale and rotation are reset to 1 and 0; finite ones are clamped to the class
        // limits.
        p.scale = std::isfinite(p.scale) ? std::clamp(p.scale, kMinScale, kMaxScale) : 1.0f;
        p.rotation =
            std::isfinite(p.rotation) ? std::clamp(p.rotation, -kMaxRotation, kMaxRotation) : 0.0f;
        RECT& area = p.rcRect[POS_DATA::kArea];
        // An inverted area collapses to zero width or height at its left or top edge.
        area.right = std::max(area.right, area.left);
        area.bottom = std::max(area.bottom, area.top);
        RECT& crop = p.rcRect[POS_DATA::kCrop];
        // The crop is cut to the area; if nothing is left, the whole area is used.
        crop = RECT{std::max(crop.left, area.left), std::max(crop.top, area.top),
                    std::min(crop.right, area.right), std::min(crop.bottom, area.bottom)};
        if (IsEmpty(crop))
            crop = area;
        SimulaRenderFile(&p);
    }
    const RECT bounds = GetBounds();
    // The shift moves the bounds' top-left to (0, 0): bounds starting at (-40, 10) give a shift of
    // (40, -10), which is added to every origin and reference point.
    const POINT shift{-bounds.left, -bounds.top};
    if (shift.x == 0 && shift.y == 0)
        return shift;
    for (Tile& t : m_tiles) {
        t.pos.ptOrigin.x += shift.x;
        t.pos.ptOrigin.y += shift.y;
    }
    for (RefPoint& r : m_refPoints) {
        r.p.x += shift.x;
        r.p.y += shift.y;
    }
    // A record passed by the caller gets the same shift on its origin, its frame and its corners.
    if (pos) {
        pos->ptOrigin.x += shift.x;
        pos->ptOrigin.y += shift.y;
        pos->rcRect[POS_DATA::kFrame] = Moved(pos->rcRect[POS_DATA::kFrame], shift);
        for (POINT& c : pos->ptCorner) {
            c.x += shift.x;
            c.y += shift.y;
        }
    }
    return shift;
}

RECT Mosaic::GetBounds() const {
    // With no tiles the result is an all-zero rectangle.
    RECT u{};
    for (long i = 0; i < GetNumFile(); ++i) {
        RECT r;
        GetFileRect(i, r);
        if (i == 0) {
            u = r;
        } else {
            u.left = std::min(u.left, r.left);
            u.top = std::min(u.top, r.top);
            u.right = std::max(u.right, r.right);
            u.bottom = std::max(u.bottom, r.bottom);
        }
    }
    return u;
}

bool Mosaic::CheckIsValid() {
    // An empty mosaic is invalid; otherwise each tile's file must exist. The result is stored in
    // m_valid.
    bool ok = !m_tiles.empty();
    for (const Tile& t : m_tiles) {
        ok = ok && CxFileName(t.path).Exist();
    }
    m_valid = ok;
    return ok;
}

long Mosaic::GetCurrentIndex() const {
    // A stored index at or past the tile count reads as -1.
    return m_current < GetNumFile() ? m_current : -1;
}

bool Mosaic::SetCurrentIndex(long index) {
    if (index < -1 || index >= GetNumFile())
        return false;
    m_current = index;
    return true;
}

long Mosaic::FindNear(long x, long y) const {
    long best = -1;
    double bestDist = 0;
    for (long i = 0; i < GetNumFile(); ++i) {
        RECT r;
        GetFileRect(i, r);
        // The first tile that holds the point wins. Failing that, the result is the tile whose
        // frame centre is nearest by squared distance, the earlier one on a tie; with no tiles it
        // is -1.
        if (Holds(r, x, y))
            return i;
        const double dx = (double(r.left) + double(r.right)) / 2 - double(x);
        const double dy = (double(r.top) + double(r.bottom)) / 2 - double(y);
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

bool Mosaic::GetFileRect(long index, RECT& rect) const {
    const POS_DATA* pos = GetFilePOSData(index);
    if (!pos)
        return false;
    // The frame is relative to the origin, so adding the origin gives mosaic coordinates.
    rect = Moved(pos->rcRect[POS_DATA::kFrame], pos->ptOrigin);
    return true;
}

bool Mosaic::GetRefPoint(long index, POINT& p) const {
    if (index < 0 || index >= GetNumRefPoint())
        return false;
    p = m_refPoints[static_cast<std::size_t>(index)].p;
    return true;
}

bool Mosaic::AddRefPoint(POINT p) {
    if (m_refPoints.size() >= kMaxRefPoints)
        return false;
    RefPoint r;
    r.p = p;
    // The point is tied to the first tile that holds it, together with its offset from that tile's
    // origin, so RecalcOffsetRefPoint can move it with the tile. A point outside every tile stays
    // untied.
    for (long i = 0; i < GetNumFile() && r.tile < 0; ++i) {
        RECT f;
        GetFileRect(i, f);
        if (Holds(f, p.x, p.y)) {
            r.tile = i;
            const POINT o = GetFileOffset(i);
            r.rel = POINT{p.x - o.x, p.y - o.y};
        }
    }
    m_refPoints.push_back(r);
    return true;
}

bool Mosaic::DelRefPoint(long index) {
    if (m_refPoints.empty())
        return false;
    // A negative index removes the last point.
    if (index < 0)
        index = GetNumRefPoint() - 1;
    if (index >= GetNumRefPoint())
        return false;
    m_refPoints.erase(m_refPoints.begin() + index);
    return true;
}

void Mosaic::RecalcOffsetRefPoint() {
    for (RefPoint& r : m_refPoints) {
        if (r.tile < 0 || r.tile >= GetNumFile())
            continue;
        const POINT o = GetFileOffset(r.tile);
        // Moves the point with its tile: origin (100, 50) and offset (10, 5) give (110, 55).
        // Untied points and those with an out-of-range index keep their position.
        r.p = POINT{o.x + r.rel.x, o.y + r.rel.y};
    }
}

bool Mosaic::SetRefPoints(std::vector<RefPoint> points) {
    if (points.size() > kMaxRefPoints)
        return false;
    // Every point is checked before any is stored, so one bad tile index leaves the list
    // unchanged.
    for (const RefPoint& r : points)
        if (r.tile < -1 || r.tile >= GetNumFile())
            return false;
    m_refPoints = std::move(points);
    return true;
}

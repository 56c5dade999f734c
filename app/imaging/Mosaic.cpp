#include "app/imaging/Mosaic.h"

#include "app/imaging/CxFileName.h"

bool Mosaic::AddFile(const std::string& path, int place) {
    if (path.empty() || m_tiles.size() >= kMaxTiles) {
        return false;
    }
    Tile tile;
    tile.path = path;
    tile.name = CxFileName(path).GetFileName();
    if (!m_tiles.empty()) {
        const POINT last = m_tiles.back().pos.ptOrigin;
        tile.pos.ptOrigin = place == 1 ? POINT{0, last.y + 1} : POINT{last.x + 1, last.y};
    }
    tile.pos.index = static_cast<int>(m_tiles.size());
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

POS_DATA* Mosaic::GetFilePOSData(long index) {
    if (index < 0 || index >= GetNumFile()) {
        return nullptr;
    }
    return &m_tiles[static_cast<std::size_t>(index)].pos;
}

const POS_DATA* Mosaic::GetFilePOSData(long index) const {
    return const_cast<Mosaic*>(this)->GetFilePOSData(index);
}

bool Mosaic::RemoveFile(long index) {
    if (index < 0 || index >= GetNumFile()) {
        return false;
    }
    m_tiles.erase(m_tiles.begin() + index);
    // The current tile keeps pointing at the same component, or at none.
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    return true;
}

bool Mosaic::SetTiles(std::vector<Tile> tiles) {
    if (tiles.size() > kMaxTiles) {
        return false;
    }
    m_tiles = std::move(tiles);
    m_current = -1;
    return true;
}

bool Mosaic::CheckIsValid() {
    bool ok = !m_tiles.empty();
    for (const Tile& t : m_tiles) {
        ok = ok && CxFileName(t.path).Exist();
    }
    m_valid = ok;
    return ok;
}

long Mosaic::GetCurrentIndex() const {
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
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const RECT& r = m_tiles[i].pos.rcRect[2];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<long>(i);
        const double dx = (double(r.left) + double(r.right)) / 2 - double(x);
        const double dy = (double(r.top) + double(r.bottom)) / 2 - double(y);
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < bestDist) {
            best = static_cast<long>(i);
            bestDist = d;
        }
    }
    return best;
}

bool Mosaic::GetFileRect(long index, RECT& rect) const {
    const POS_DATA* pos = GetFilePOSData(index);
    if (!pos)
        return false;
    rect = pos->rcRect[2];
    return true;
}

bool Mosaic::GetRefPoint(long index, POINT& p) const {
    if (index < 0 || index >= GetNumRefPoint())
        return false;
    p = m_refPoints[static_cast<std::size_t>(index)];
    return true;
}

bool Mosaic::AddRefPoint(POINT p) {
    if (m_refPoints.size() >= kMaxRefPoints)
        return false;
    m_refPoints.push_back(p);
    return true;
}

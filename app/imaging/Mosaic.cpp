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
    return true;
}

bool Mosaic::SetTiles(std::vector<Tile> tiles) {
    if (tiles.size() > kMaxTiles) {
        return false;
    }
    m_tiles = std::move(tiles);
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

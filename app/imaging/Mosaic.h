#pragma once

#include "app/imaging/POS_DATA.h"

#include <string>
#include <vector>

// Mosaic data embedded in every image: the component files (tiles) in drawing
// order, each with its place (POS_DATA: ptOrigin holds its column and row),
// and whether every component was found. An image with tiles is a mosaic.
class Mosaic {
public:
    struct Tile {
        std::string path; // full name of the component file
        std::string name; // name shown for it
        POS_DATA pos;
    };
    // Keeps a stored or hand-made list from growing without bound.
    static constexpr std::size_t kMaxTiles = 4096;

    Mosaic() = default;
    Mosaic(const Mosaic&) = default;
    Mosaic& operator=(const Mosaic&) = default;
    virtual ~Mosaic() = default;

    long GetNumFile() const { return static_cast<long>(m_tiles.size()); }
    // Adds a component: place 0 to the right of the last one, 1 at the start
    // of a new row below it. False for an empty path or a full list.
    bool AddFile(const std::string& path, int place);
    // Path and name of a tile; false when there is no such tile.
    bool GetFile(long index, std::string& path, std::string& name) const;
    POS_DATA* GetFilePOSData(long index);
    const POS_DATA* GetFilePOSData(long index) const;
    bool RemoveFile(long index);
    const std::vector<Tile>& GetTiles() const { return m_tiles; }
    // Takes a whole list (a stored one); false, and nothing changed, past kMaxTiles.
    bool SetTiles(std::vector<Tile> tiles);

    // The flag as last set or checked.
    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    // Valid when there are tiles and every component file exists; the flag
    // takes the result.
    bool CheckIsValid();

    void Clear() { *this = Mosaic{}; }

    // The tile being edited, -1 for none; a tile that does not exist is refused.
    long GetCurrentIndex() const;
    bool SetCurrentIndex(long index);
    // The tile whose frame holds (x, y), else the one whose frame centre is
    // nearest; -1 without tiles. Frames and points have rows from the top.
    long FindNear(long x, long y) const;
    // The frame a tile covers in the mosaic (the third rectangle of its
    // record); false when there is no such tile.
    bool GetFileRect(long index, RECT& rect) const;

    // Points that tie the tiles together, rows from the top.
    static constexpr std::size_t kMaxRefPoints = 256;
    long GetNumRefPoint() const { return static_cast<long>(m_refPoints.size()); }
    bool GetRefPoint(long index, POINT& p) const;
    bool AddRefPoint(POINT p);

private:
    std::vector<Tile> m_tiles;
    std::vector<POINT> m_refPoints;
    long m_current = -1;
    bool m_valid = false;
};

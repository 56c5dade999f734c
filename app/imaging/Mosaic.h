#pragma once

#include "app/imaging/POS_DATA.h"

#include <string>
#include <vector>

// Mosaic data embedded in every image: the component files in drawing order
// (index 0 is the front, the last one the back), each with its position
// record, the reference points that tie them together, the transparency and
// kind the picture is composed with, and whether every component was found.
// An image with components is a mosaic. Mosaic coordinates count rows from
// the top; once CheckLimit has run they are the composed picture's pixels.
class Mosaic {
public:
    struct Tile {
        std::string path; // full name of the component file
        std::string name; // name shown for it
        POS_DATA pos;
    };
    // A reference point in mosaic coordinates, kept on the component that was
    // under it (tile -1: none) at rel from that component's offset.
    struct RefPoint {
        POINT p;
        long tile = -1;
        POINT rel;
    };
    // Keep a stored or hand-made list from growing without bound.
    static constexpr std::size_t kMaxTiles = 4096;
    static constexpr std::size_t kMaxRefPoints = 256;
    // What the mosaic page's spins allow.
    static constexpr float kMinScale = 0.4f;
    static constexpr float kMaxScale = 1.6f;
    static constexpr float kMaxRotation = 90.0f;

    // Reads a component file's width and height. The imaging library installs
    // one; without it every component added by path alone takes no room.
    using SizeReader = bool (*)(const std::string& path, long& width, long& height);
    static void SetSizeReader(SizeReader reader);
    static SizeReader GetSizeReader();

    Mosaic() = default;
    Mosaic(const Mosaic&) = default;
    Mosaic& operator=(const Mosaic&) = default;
    virtual ~Mosaic() = default;

    long GetNumFile() const { return static_cast<long>(m_tiles.size()); }
    // Adds a component at the back, whole and unscaled: place 0 to the right
    // of the last one's frame, 1 at column 0 below the lowest frame. A file
    // whose size cannot be read takes no room. False for an empty path or a
    // full list.
    bool AddFile(const std::string& path, int place);
    // The same for a component whose size is known.
    bool AddFile(const std::string& path, int place, long width, long height);
    // Path and name of a component; false when there is no such one.
    bool GetFile(long index, std::string& path, std::string& name) const;
    // True when a component has that file.
    bool FindFile(const std::string& path) const;
    // The component's own record (changes change the mosaic); null when none.
    POS_DATA* GetFilePOSData(long index);
    const POS_DATA* GetFilePOSData(long index) const;
    // Copy a component's record out or in; false when there is no such one.
    bool GetFilePos(long index, POS_DATA* pos) const;
    bool SetFilePos(long index, const POS_DATA* pos);
    // Recomputes the record's frame and outline from its crop, scale and
    // rotation (an empty crop stands for the whole area).
    void SimulaRenderFile(POS_DATA* pos) const;
    // The component's offset; (0, 0) when there is no such one.
    POINT GetFileOffset(long index) const;
    // The component's whole area, the bounds of its crop; empty when none.
    RECT GetFileLimit(long index) const;
    bool RemoveFile(long index);
    // Moves a component to the front (index 0) or the back (last index).
    bool ToFirstEMsc(long index);
    bool ToLastEMsc(long index);
    const std::vector<Tile>& GetTiles() const { return m_tiles; }
    // Takes a whole list (a stored one); false, and nothing changed, past kMaxTiles.
    bool SetTiles(std::vector<Tile> tiles);

    // Transparency of the components over those below, 0 to 100.
    long GetTrasparent() const { return m_transparency; }
    void SetTrasparent(long percent);
    // The kind the mosaic was composed as (1 from a layout, 0 otherwise).
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }

    // Brings every component within the page's limits (scale, rotation, crop
    // inside the whole area), renders its record again, then moves the
    // components, the reference points and pos (the selected component's
    // frame and outline in mosaic coordinates, when given) so that the frames
    // start at 0: the smallest offsets become 0 while nothing is rotated.
    // Returns the shift applied.
    POINT CheckLimit(POS_DATA* pos = nullptr);
    // The union of every frame in mosaic coordinates; empty without components.
    RECT GetBounds() const;

    // The flag as last set or checked.
    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    // Valid when there are components and every component file exists; the
    // flag takes the result.
    bool CheckIsValid();

    void Clear() { *this = Mosaic{}; }

    // The component being edited, -1 for none; one that does not exist is refused.
    long GetCurrentIndex() const;
    bool SetCurrentIndex(long index);
    // The frontmost component whose frame holds (x, y), else the one whose
    // frame centre is nearest; -1 without components. Mosaic coordinates.
    long FindNear(long x, long y) const;
    // The frame a component covers, in mosaic coordinates; false when none.
    bool GetFileRect(long index, RECT& rect) const;

    long GetNumRefPoint() const { return static_cast<long>(m_refPoints.size()); }
    bool GetRefPoint(long index, POINT& p) const;
    // Adds a point (mosaic coordinates) on the frontmost component under it.
    bool AddRefPoint(POINT p);
    // Removes one point, the last one by default; false when there is none.
    bool DelRefPoint(long index = -1);
    // Points follow the components under them after those moved.
    void RecalcOffsetRefPoint();
    const std::vector<RefPoint>& GetRefPoints() const { return m_refPoints; }
    // False, and nothing changed, past kMaxRefPoints or for a point on a
    // component that does not exist.
    bool SetRefPoints(std::vector<RefPoint> points);

private:
    std::vector<Tile> m_tiles;
    std::vector<RefPoint> m_refPoints;
    long m_current = -1;
    long m_transparency = 0;
    int m_kind = 0;
    bool m_valid = false;
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reference points marked on the visible layer, in the layout the library
// has always kept them in (272 bytes): capacity, count and room for 33
// points, x and y in the photograph's pixels, rows from the top.
struct COL {
    static constexpr int kMaxPoints = 33;
    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Point&) const = default;
    };
    std::int32_t capacity = 10;
    std::int32_t count = 0;
    Point points[kMaxPoints]{};
    bool operator==(const COL&) const = default;
};
static_assert(sizeof(COL) == 272);

// Visible-layer (fusion) data embedded in every image: the linked visible
// picture (the mix base, as read from its file), the background made from it
// on the thermal image's grid, whether the mixed display is on, and how the
// photograph is laid on the grid (the blend geometry), the temperatures the
// thermal layer covers it in (the blend range) and its colouring (type).
// Pixels are blue, green, red, three bytes each, rows from the bottom and
// not padded, so that the data stay plain and copy as they are.
class Fusion {
public:
    struct Picture {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> bgr;
        bool empty() const { return bgr.empty(); }
        bool operator==(const Picture&) const = default;
    };

    // Where the photograph lies on the thermal grid. Coordinates are
    // continuous, x to the right and y down, pixel (i, j) covering
    // [i, i+1) x [j, j+1). A photograph point u lands on the grid at
    //   anchor + offset + start + R(rotation) * diag(scale, scale * ratio) * (u - c)
    // with anchor = (w / 2, h / 2) of the grid and c = (bw / 2, bh / 2) of
    // the photograph (integer halves), R turning counter-clockwise as seen.
    // The offset is kept to a fraction of a pixel so that copies that cut or
    // turn the grid keep every pixel's photograph.
    struct Geometry {
        double offsetX = 0;
        double offsetY = 0;
        std::int32_t startX = 0;
        std::int32_t startY = 0;
        double scale = 1;
        double ratio = 1;
        float rotation = 0; // radians
        bool operator==(const Geometry&) const = default;
    };

    // back = (a * u.x + b * u.y + tx, c * u.x + d * u.y + ty).
    struct Affine {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        void Apply(double x, double y, double& ox, double& oy) const {
            ox = a * x + b * y + tx;
            oy = c * x + d * y + ty;
        }
        // False when the map is singular.
        bool Inverse(Affine& out) const;
        Affine Then(const Affine& next) const; // next after this
    };

    // Photograph to grid for a grid of w x h and a photograph of bw x bh.
    static Affine Placement(const Geometry& g, std::uint32_t w, std::uint32_t h, std::uint32_t bw,
                            std::uint32_t bh);

    // How the geometry follows a change of the grid that the photograph
    // undergoes too (gridMap and photoMap carry old points to new ones, and
    // the linear part of the two is the same turn or mirror); the new sizes
    // are the grid's and photograph's after the change.
    enum class Turn { None, Mirror, Flip, Left, Right };
    static Geometry Follow(const Geometry& g, Turn turn, const Affine& gridMap,
                           const Affine& photoMap, std::uint32_t w, std::uint32_t h,
                           std::uint32_t bw, std::uint32_t bh, std::uint32_t nw, std::uint32_t nh,
                           std::uint32_t nbw, std::uint32_t nbh);

    Fusion() = default;
    Fusion(const Fusion&) = default;
    Fusion& operator=(const Fusion&) = default;
    virtual ~Fusion() = default;

    // The file the mix base was read from; kept with the analysis data.
    const std::string& GetMixFile() const { return m_mixFile; }
    void SetMixFile(std::string path) { m_mixFile = std::move(path); }

    const Picture& GetBase() const { return m_base; }
    void SetBase(Picture base) {
        m_base = std::move(base);
        m_background = Picture{};
        ++m_changes;
    }
    bool IsWithBase() const { return !m_base.empty(); }

    // The photograph laid over the thermal grid; remade by the image when it
    // is empty or its size no longer matches.
    const Picture& GetBackground() const { return m_background; }
    void SetBackground(Picture bg) {
        m_background = std::move(bg);
        ++m_changes;
    }
    void ForgetBackground() {
        m_background = Picture{};
        ++m_changes;
    }

    // The stored photograph decoded, kept so that placing it again does not
    // decode it again; forgotten when the stored photograph changes.
    const Picture& GetStoredPicture() const { return m_stored; }
    void SetStoredPicture(Picture p) { m_stored = std::move(p); }
    void ForgetStoredPicture() {
        m_stored = Picture{};
        m_background = Picture{};
        ++m_changes;
    }

    bool IsDisplayOn() const { return m_displayOn; }
    void SetDisplayOn(bool on) {
        m_displayOn = on;
        ++m_changes;
    }

    const Geometry& GetGeometry() const { return m_geometry; }
    // False until a geometry is set: a photograph met for the first time is
    // then fitted to the grid.
    bool IsPlaced() const { return m_placed; }
    void SetGeometry(const Geometry& g) {
        m_placed = true;
        if (g == m_geometry) {
            return;
        }
        m_geometry = g;
        m_background = Picture{};
        ++m_changes;
    }

    // Celsius; an empty range (low not below high) means the image's range.
    double GetRangeLow() const { return m_rangeLow; }
    double GetRangeHigh() const { return m_rangeHigh; }
    void SetRange(double low, double high) {
        m_rangeLow = low;
        m_rangeHigh = high;
        ++m_changes;
    }

    // 1 grey, 2 colour.
    int GetType() const { return m_type; }
    void SetType(int type) {
        if (type != m_type) {
            m_type = type;
            m_background = Picture{};
        }
        ++m_changes;
    }

    const COL& GetPoints() const { return m_points; }
    void SetPoints(const COL& points) {
        m_points = points;
        ++m_changes;
    }

    // Grows with every change of what the blended picture shows, so that a
    // view or an export can tell when to make its background again.
    std::uint64_t GetChanges() const { return m_changes; }

    // Everything back to a new layer (no picture, neutral geometry); the
    // change count keeps growing.
    void Clear() {
        const std::uint64_t changes = m_changes;
        *this = Fusion{};
        m_changes = changes + 1;
    }

private:
    std::string m_mixFile;
    Picture m_base;
    Picture m_background;
    Picture m_stored;
    bool m_displayOn = false;
    Geometry m_geometry;
    bool m_placed = false;
    double m_rangeLow = 0;
    double m_rangeHigh = 0;
    int m_type = 2;
    COL m_points;
    std::uint64_t m_changes = 0;
};

/*
 * Serialises a Mosaic into the MOSA block of an IR file and parses it back. The writer always
 * emits version 2: version, valid flag, kind, transparency, a zero byte, the current index, the
 * tiles (path, name and a fixed-size POS_DATA record each) and the reference points, all
 * little-endian. The parser also accepts version 1, whose tiles carry only grid cells, and
 * rebuilds their placement through Mosaic::AddFile. Reads go through a bounds-checked Reader that
 * fails on short data. A parsed Mosaic replaces out only after all the bytes are consumed and
 * every check has passed.
 */
#include "platform/thalix/ir/MosaicBlock.h"

#include "app/imaging/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::uint16_t kVersion = 2;
// The writer cuts longer strings to these lengths, and the reader rejects longer ones; both fit
// the 16-bit length prefix.
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxName = 1024;

class Writer {
public:
    std::vector<std::uint8_t> out;
    // Appends v in little-endian order, sizeof(T) bytes.
    template <class T> void Put(T v) {
        std::uint8_t b[sizeof(T)];
        StoreLE<T>(b, v);
        out.insert(out.end(), b, b + sizeof(T));
    }
    // A 16-bit length and then the bytes, with no terminator.
    void Str(const std::string& s, std::size_t max) {
        const std::size_t n = std::min(s.size(), max);
        Put<std::uint16_t>(static_cast<std::uint16_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void Point(const POINT& p) {
        Put<std::int32_t>(static_cast<std::int32_t>(p.x));
        Put<std::int32_t>(static_cast<std::int32_t>(p.y));
    }
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : m_b(b) {}
    template <class T> bool Get(T& v) {
        // m_pos never passes the span's size, so this difference cannot wrap; each getter checks
        // the bytes left before reading.
        if (m_b.size() - m_pos < sizeof(T)) {
            return false;
        }
        v = LoadLE<T>(m_b.data() + m_pos);
        m_pos += sizeof(T);
        return true;
    }
    bool Str(std::string& s, std::size_t max) {
        std::uint16_t n = 0;
        if (!Get(n) || n > max || m_b.size() - m_pos < n) {
            return false;
        }
        s.assign(reinterpret_cast<const char*>(m_b.data() + m_pos), n);
        m_pos += n;
        return true;
    }
    bool Point(POINT& p) {
        std::int32_t x = 0, y = 0;
        if (!Get(x) || !Get(y)) {
            return false;
        }
        p = POINT{x, y};
        return true;
    }
    bool Bytes(std::span<const std::uint8_t>& out, std::size_t n) {
        if (m_b.size() - m_pos < n) {
            return false;
        }
        out = m_b.subspan(m_pos, n);
        m_pos += n;
        return true;
    }
    // Lets the parsers reject bytes left over after the last field.
    bool AtEnd() const { return m_pos == m_b.size(); }

private:
    std::span<const std::uint8_t> m_b;
    std::size_t m_pos = 0;
};

// Stored values are 32-bit.
std::int32_t To32(long v) {
    // Out-of-range values are clamped rather than wrapped: where long is 64-bit, 3000000000 is
    // stored as INT32_MAX.
    return static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// Sets the message and returns false so that callers can return it directly.
bool Truncated(std::string& error) {
    error = "mosaic data are truncated";
    return false;
}

// Version 1 kept each component's column and row only. Its components are
// laid out again in their order: to the right of the one before, on a new
// line where the row changes. A size the file cannot give is taken from the
// rectangles stored with it.
bool ParseVersion1(Reader& r, std::uint8_t valid, std::uint32_t count, Mosaic& out,
                   std::string& error) {
    // Built in a local so that out stays untouched on any failure.
    Mosaic m;
    std::vector<std::string> names;
    long row = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string path, name;
        POINT cell, label;
        // A version 1 component holds a path, a name, a cell, four rectangles as corner pairs,
        // five points, an index, a scale and a label point. Only the path, the name, the cell and
        // rectangles 0, 2 and 3 are used; the rest are read only to move past them.
        RECT rc[4];
        POINT corner;
        std::int32_t index = 0;
        float scale = 0;
        bool ok = r.Str(path, kMaxPath) && r.Str(name, kMaxName) && r.Point(cell);
        for (RECT& x : rc) {
            POINT a, b;
            ok = ok && r.Point(a) && r.Point(b);
            x = RECT{a.x, a.y, b.x, b.y};
        }
        // The five points overwrite one variable; only their bytes need consuming.
        for (int k = 0; k < 5; ++k)
            ok = ok && r.Point(corner);
        ok = ok && r.Get(index) && r.Get(scale) && r.Point(label);
        if (!ok)
            return Truncated(error);
        long w = 0, h = 0;
        const Mosaic::SizeReader reader = Mosaic::GetSizeReader();
        // The size comes from the registered SizeReader when there is one and the path is
        // non-empty. Otherwise it is the first non-empty rectangle among 0, 2 and 3, or 0 x 0 when
        // there is none.
        if (path.empty() || !reader || !reader(path, w, h)) {
            w = h = 0;
            for (const RECT& x : {rc[0], rc[2], rc[3]}) {
                if (x.right > x.left && x.bottom > x.top) {
                    w = x.right - x.left;
                    h = x.bottom - x.top;
                    break;
                }
            }
        }
        // Place 1 starts a new line when the row differs from the previous component's, and the
        // first component is always place 0: rows 0, 0, 1 give places 0, 0, 1.
        const int place = i > 0 && cell.y != row ? 1 : 0;
        row = cell.y;
        if (!m.AddFile(path, place, w, h)) {
            error = "mosaic component " + std::to_string(i + 1) + " names no file";
            return false;
        }
        names.push_back(std::move(name));
    }
    if (!r.AtEnd()) {
        error = "mosaic data are followed by stray bytes";
        return false;
    }
    // The names shown stay the stored ones.
    std::vector<Mosaic::Tile> tiles = m.GetTiles();
    // Tiles and stored names are paired by position.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        tiles[i].name = std::move(names[i]);
    m.SetTiles(std::move(tiles));
    m.SetValid(valid != 0);
    out = std::move(m);
    return true;
}

} // namespace

// Fields are written in exactly the order ParseMosaic reads version 2.
std::vector<std::uint8_t> SerializeMosaic(const Mosaic& mosaic) {
    Writer w;
    w.Put<std::uint16_t>(kVersion);
    w.Put<std::uint8_t>(mosaic.IsValid() ? 1 : 0);
    w.Put<std::uint8_t>(static_cast<std::uint8_t>(mosaic.GetKind()));
    w.Put<std::uint8_t>(static_cast<std::uint8_t>(mosaic.GetTrasparent()));
    // The reserved byte is always zero; the parser reads it and ignores it.
    w.Put<std::uint8_t>(0);
    w.Put<std::int32_t>(static_cast<std::int32_t>(mosaic.GetCurrentIndex()));
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(mosaic.GetTiles().size()));
    std::array<std::uint8_t, POS_DATA::kRecordSize> record;
    for (const Mosaic::Tile& t : mosaic.GetTiles()) {
        w.Str(t.path, kMaxPath);
        w.Str(t.name, kMaxName);
        // The POS_DATA record fills the fixed-size buffer, which is appended whole.
        t.pos.Write(record);
        w.out.insert(w.out.end(), record.begin(), record.end());
    }
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(mosaic.GetRefPoints().size()));
    for (const Mosaic::RefPoint& p : mosaic.GetRefPoints()) {
        w.Point(p.p);
        w.Put<std::int32_t>(To32(p.tile));
        w.Point(p.rel);
    }
    return std::move(w.out);
}

// Version and valid flag open both layouts. Version 1 then has a reserved byte and the count;
// version 2 has kind, transparency, a reserved byte and the current index before the count.
bool ParseMosaic(std::span<const std::uint8_t> bytes, Mosaic& out, std::string& error) {
    Reader r(bytes);
    std::uint16_t version = 0;
    std::uint8_t valid = 0;
    if (!r.Get(version) || !r.Get(valid))
        return Truncated(error);
    if (version == 1) {
        std::uint8_t reserved = 0;
        std::uint32_t count = 0;
        if (!r.Get(reserved) || !r.Get(count))
            return Truncated(error);
        // The count is checked before any component is read, so a damaged count fails at once.
        if (count > Mosaic::kMaxTiles) {
            error = "mosaic has too many components";
            return false;
        }
        return ParseVersion1(r, valid, count, out, error);
    }
    if (version != kVersion) {
        error = "mosaic data of unknown version " + std::to_string(version);
        return false;
    }
    std::uint8_t kind = 0, transparency = 0, reserved = 0;
    std::int32_t current = -1;
    std::uint32_t count = 0;
    if (!r.Get(kind) || !r.Get(transparency) || !r.Get(reserved) || !r.Get(current) ||
        !r.Get(count))
        return Truncated(error);
    if (transparency > 100) {
        error = "mosaic transparency is past 100";
        return false;
    }
    if (count > Mosaic::kMaxTiles) {
        error = "mosaic has too many components";
        return false;
    }
    // -1 means no current component; the comparison is done in 64 bits, so with 3 components -1 to
    // 2 are accepted.
    if (current < -1 || current >= static_cast<std::int64_t>(count)) {
        error = "mosaic names a component it does not have";
        return false;
    }
    std::vector<Mosaic::Tile> tiles;
    for (std::uint32_t i = 0; i < count; ++i) {
        Mosaic::Tile t;
        std::span<const std::uint8_t> record;
        if (!r.Str(t.path, kMaxPath) || !r.Str(t.name, kMaxName) ||
            !r.Bytes(record, POS_DATA::kRecordSize))
            return Truncated(error);
        if (t.path.empty()) {
            error = "mosaic component " + std::to_string(i + 1) + " names no file";
            return false;
        }
        t.pos = POS_DATA::Read(record.first<POS_DATA::kRecordSize>());
        // Only finiteness is checked: a scale of 0 passes, while NaN or an infinity fails.
        if (!std::isfinite(t.pos.scale) || !std::isfinite(t.pos.rotation)) {
            error = "mosaic component " + std::to_string(i + 1) + " has no usable scale";
            return false;
        }
        tiles.push_back(std::move(t));
    }
    std::uint32_t points = 0;
    if (!r.Get(points))
        return Truncated(error);
    if (points > Mosaic::kMaxRefPoints) {
        error = "mosaic has too many reference points";
        return false;
    }
    std::vector<Mosaic::RefPoint> refs;
    for (std::uint32_t i = 0; i < points; ++i) {
        Mosaic::RefPoint p;
        std::int32_t tile = 0;
        // The tile index is taken as stored and is checked later by SetRefPoints.
        if (!r.Point(p.p) || !r.Get(tile) || !r.Point(p.rel))
            return Truncated(error);
        p.tile = tile;
        refs.push_back(p);
    }
    if (!r.AtEnd()) {
        error = "mosaic data are followed by stray bytes";
        return false;
    }
    Mosaic m;
    // The tiles are set first because SetRefPoints' failure is reported as a point on a component
    // the mosaic lacks.
    m.SetTiles(std::move(tiles));
    if (!m.SetRefPoints(std::move(refs))) {
        error = "a mosaic reference point lies on a component it does not have";
        return false;
    }
    m.SetCurrentIndex(current);
    m.SetKind(kind);
    m.SetTrasparent(transparency);
    m.SetValid(valid != 0);
    out = std::move(m);
    return true;
}

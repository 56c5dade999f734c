#include "platform/thalix/ir/MosaicBlock.h"

#include "app/imaging/ByteOrder.h"

namespace {

constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxName = 1024;

class Writer {
public:
    std::vector<std::uint8_t> out;
    template <class T> void Put(T v) {
        std::uint8_t b[sizeof(T)];
        StoreLE<T>(b, v);
        out.insert(out.end(), b, b + sizeof(T));
    }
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
    bool AtEnd() const { return m_pos == m_b.size(); }

private:
    std::span<const std::uint8_t> m_b;
    std::size_t m_pos = 0;
};

} // namespace

std::vector<std::uint8_t> SerializeMosaic(const Mosaic& mosaic) {
    Writer w;
    w.Put<std::uint16_t>(kVersion);
    w.Put<std::uint8_t>(mosaic.IsValid() ? 1 : 0);
    w.Put<std::uint8_t>(0);
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(mosaic.GetTiles().size()));
    for (const Mosaic::Tile& t : mosaic.GetTiles()) {
        w.Str(t.path, kMaxPath);
        w.Str(t.name, kMaxName);
        const POS_DATA& p = t.pos;
        w.Point(p.ptOrigin);
        for (const RECT& r : p.rcRect) {
            w.Point(POINT{r.left, r.top});
            w.Point(POINT{r.right, r.bottom});
        }
        for (const POINT& c : p.ptCorner) {
            w.Point(c);
        }
        w.Put<std::int32_t>(p.index);
        w.Put<float>(p.scale);
        w.Point(p.ptLabel);
    }
    return std::move(w.out);
}

bool ParseMosaic(std::span<const std::uint8_t> bytes, Mosaic& out, std::string& error) {
    Reader r(bytes);
    std::uint16_t version = 0;
    std::uint8_t valid = 0, reserved = 0;
    std::uint32_t count = 0;
    if (!r.Get(version) || !r.Get(valid) || !r.Get(reserved) || !r.Get(count)) {
        error = "mosaic data are truncated";
        return false;
    }
    if (version != kVersion) {
        error = "mosaic data of unknown version " + std::to_string(version);
        return false;
    }
    if (count > Mosaic::kMaxTiles) {
        error = "mosaic has too many components";
        return false;
    }
    std::vector<Mosaic::Tile> tiles;
    for (std::uint32_t i = 0; i < count; ++i) {
        Mosaic::Tile t;
        POS_DATA& p = t.pos;
        bool ok = r.Str(t.path, kMaxPath) && r.Str(t.name, kMaxName) && r.Point(p.ptOrigin);
        for (RECT& rc : p.rcRect) {
            POINT a, b;
            ok = ok && r.Point(a) && r.Point(b);
            rc = RECT{a.x, a.y, b.x, b.y};
        }
        for (POINT& c : p.ptCorner) {
            ok = ok && r.Point(c);
        }
        ok = ok && r.Get(p.index) && r.Get(p.scale) && r.Point(p.ptLabel);
        if (!ok) {
            error = "mosaic data are truncated";
            return false;
        }
        tiles.push_back(std::move(t));
    }
    if (!r.AtEnd()) {
        error = "mosaic data are followed by stray bytes";
        return false;
    }
    Mosaic m;
    m.SetTiles(std::move(tiles));
    m.SetValid(valid != 0);
    out = std::move(m);
    return true;
}

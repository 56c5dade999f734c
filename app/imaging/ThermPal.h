#pragma once

#include "app/imaging/ImagingTypes.h"
#include "app/imaging/RecordBlock.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

// One isotherm zone: temperatures from lower to upper get the zone's colour.
struct ThermZone {
    bool active = false;
    int dew = 0; // 1 for the zone below the dew point
    float lower = 0.0f;
    float upper = 0.0f;
    RGBQUAD colour;
    bool operator==(const ThermZone&) const = default;
};

// The thermal palette that every image carries, as its 3,072-byte block:
// isotherm switch, reverse flag, isotherm mode, up to 30 zones, the dew-point
// inputs, the colour table and its name. See docs/formats/records.md.
class ThermPal {
public:
    static constexpr std::size_t kSize = ThermPalLayout::kSize;
    static constexpr int kMaxZones = static_cast<int>(ThermPalLayout::kMaxZones);
    static constexpr int kMaxColours = static_cast<int>(ThermPalLayout::kMaxColours);
    static constexpr int kModeAutomatic = 0;
    static constexpr int kModeFine = 1;
    static constexpr int kModeCustom = 16;

    ThermPal() = default;
    ThermPal(const ThermPal&) = default;
    ThermPal& operator=(const ThermPal&) = default;
    virtual ~ThermPal() = default;

    bool IsIsoOn() const { return m_block.Get<std::uint8_t>(ThermPalLayout::IsoOn) != 0; }
    void SetIsoOn(bool on) { m_block.Set<std::uint8_t>(ThermPalLayout::IsoOn, on ? 1 : 0); }
    bool IsReverseOn() const { return m_block.Get<std::uint8_t>(ThermPalLayout::Reverse) != 0; }
    void SetReverseOn(bool on) { m_block.Set<std::uint8_t>(ThermPalLayout::Reverse, on ? 1 : 0); }
    int GetMode() const { return m_block.Get<std::int32_t>(ThermPalLayout::Mode); }
    void SetMode(int mode) { m_block.Set<std::int32_t>(ThermPalLayout::Mode, mode); }
    int GetNumSeg() const { return m_block.Get<std::int32_t>(ThermPalLayout::NumSeg); }
    int GetNumcol() const { return m_block.Get<std::int32_t>(ThermPalLayout::NumCol); }
    bool IsValid() const { return GetMode() >= 0 && GetNumcol() > 0; }

    // Zone count, 0 to kMaxZones; false (and no change) outside.
    bool SetNumSeg(int count) {
        if (count < 0 || count > kMaxZones) {
            return false;
        }
        m_block.Set<std::int32_t>(ThermPalLayout::NumSeg, count);
        return true;
    }
    // Zone i of the table (0 to kMaxZones - 1, counted or not); an empty zone outside.
    ThermZone GetZone(int i) const {
        ThermZone z;
        if (i < 0 || i >= kMaxZones) {
            return z;
        }
        const auto f = ZoneField(i);
        z.active = m_block.Get<std::uint8_t>(Sub(f, ThermPalLayout::ZoneActive)) != 0;
        z.dew = m_block.Get<std::int32_t>(Sub(f, ThermPalLayout::ZoneDew));
        z.lower = m_block.Get<float>(Sub(f, ThermPalLayout::ZoneLower));
        z.upper = m_block.Get<float>(Sub(f, ThermPalLayout::ZoneUpper));
        const auto c = Sub(f, ThermPalLayout::ZoneColour);
        z.colour = {m_block.Get<std::uint8_t>(c, 0), m_block.Get<std::uint8_t>(c, 1),
                    m_block.Get<std::uint8_t>(c, 2), m_block.Get<std::uint8_t>(c, 3)};
        return z;
    }
    bool SetZone(int i, const ThermZone& z) {
        if (i < 0 || i >= kMaxZones) {
            return false;
        }
        const auto f = ZoneField(i);
        m_block.Set<std::uint8_t>(Sub(f, ThermPalLayout::ZoneActive), z.active ? 1 : 0);
        m_block.Set<std::int32_t>(Sub(f, ThermPalLayout::ZoneDew), z.dew);
        m_block.Set<float>(Sub(f, ThermPalLayout::ZoneLower), z.lower);
        m_block.Set<float>(Sub(f, ThermPalLayout::ZoneUpper), z.upper);
        const auto c = Sub(f, ThermPalLayout::ZoneColour);
        m_block.Set<std::uint8_t>(c, z.colour.rgbBlue, 0);
        m_block.Set<std::uint8_t>(c, z.colour.rgbGreen, 1);
        m_block.Set<std::uint8_t>(c, z.colour.rgbRed, 2);
        m_block.Set<std::uint8_t>(c, z.colour.rgbReserved, 3);
        return true;
    }
    // Appends an active white zone; false when the table is full.
    bool NewSeg() {
        ThermZone z;
        z.active = true;
        z.colour = {255, 255, 255, 0};
        return AppendZone(z);
    }
    // Sets the dew-point zone (lower to upper, in the colour given): the zone
    // already marked as dew-point zone is replaced, else one is appended.
    // False when the table is full.
    bool AddRugiada(RGBQUAD colour, float lower, float upper) {
        const ThermZone z{true, 1, lower, upper, colour};
        const int n = GetNumSeg();
        for (int i = 0; i < n; ++i) {
            if (GetZone(i).dew == 1) {
                return SetZone(i, z);
            }
        }
        return AppendZone(z);
    }

    double GetDewAirTemp() const { return m_block.Get<double>(ThermPalLayout::DewAirTemp); }
    void SetDewAirTemp(double t) { m_block.Set<double>(ThermPalLayout::DewAirTemp, t); }
    double GetDewHumidity() const { return m_block.Get<double>(ThermPalLayout::DewHumidity); }
    void SetDewHumidity(double rh) { m_block.Set<double>(ThermPalLayout::DewHumidity, rh); }
    int GetDewBand() const { return m_block.Get<std::int32_t>(ThermPalLayout::DewBand); }
    void SetDewBand(int r) { m_block.Set<std::int32_t>(ThermPalLayout::DewBand, r); }

    // The colour table: up to 256 colours; the unused entries are cleared.
    bool SetPalette(std::span<const RGBQUAD> colours) {
        if (colours.size() > ThermPalLayout::kMaxColours) {
            return false;
        }
        for (std::size_t i = 0; i < ThermPalLayout::kMaxColours; ++i) {
            SetColor(i, i < colours.size() ? colours[i] : RGBQUAD{});
        }
        m_block.Set<std::int32_t>(ThermPalLayout::NumCol,
                                  static_cast<std::int32_t>(colours.size()));
        return true;
    }
    std::array<RGBQUAD, 256> GetPalette() const {
        std::array<RGBQUAD, 256> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = GetColor(i);
        }
        return out;
    }
    RGBQUAD GetColor(std::size_t i) const {
        const auto& f = ThermPalLayout::Colours;
        return {m_block.Get<std::uint8_t>(f, 4 * i), m_block.Get<std::uint8_t>(f, 4 * i + 1),
                m_block.Get<std::uint8_t>(f, 4 * i + 2), m_block.Get<std::uint8_t>(f, 4 * i + 3)};
    }
    // The 256 colours that show temperatures tmin..tmax (entry i covers the
    // i-th of 256 equal steps): the colour table stretched to 256 entries,
    // reversed when asked, then with isotherms on: mode 0 in 8 flat bands,
    // mode 1 in 32, mode 16 with each active zone painted over the entries
    // whose temperature lies in it (later zones over earlier ones).
    std::array<RGBQUAD, 256> RenderIsoPalette(double tmin, double tmax) const {
        std::array<RGBQUAD, 256> out{};
        const int n = std::clamp(GetNumcol(), 0, kMaxColours);
        for (int i = 0; i < 256 && n > 0; ++i) {
            out[static_cast<std::size_t>(i)] = GetColor(static_cast<std::size_t>(i * n / 256));
        }
        if (IsReverseOn()) {
            std::reverse(out.begin(), out.end());
        }
        if (!IsIsoOn()) {
            return out;
        }
        const int mode = GetMode();
        if (mode == kModeAutomatic || mode == kModeFine) {
            const int band = mode == kModeAutomatic ? 32 : 8; // entries per band
            const auto flat = out;
            for (int i = 0; i < 256; ++i) {
                out[static_cast<std::size_t>(i)] =
                    flat[static_cast<std::size_t>(i / band * band + band / 2)];
            }
            return out;
        }
        if (mode != kModeCustom || !(tmax > tmin)) {
            return out;
        }
        const double step = (tmax - tmin) / 256.0;
        const int zones = std::clamp(GetNumSeg(), 0, kMaxZones);
        for (int z = 0; z < zones; ++z) {
            const ThermZone zone = GetZone(z);
            if (!zone.active) {
                continue;
            }
            const double lo = std::min(zone.lower, zone.upper);
            const double hi = std::max(zone.lower, zone.upper);
            for (int i = 0; i < 256; ++i) {
                const double t = tmin + (i + 0.5) * step;
                if (t >= lo && t <= hi) {
                    out[static_cast<std::size_t>(i)] = zone.colour;
                }
            }
        }
        return out;
    }

    std::string GetPaletteName() const { return m_block.GetText(ThermPalLayout::PaletteName); }
    // False when the name had to be cut to 259 bytes.
    bool SetPaletteName(std::string_view name) {
        return m_block.SetText(ThermPalLayout::PaletteName, name);
    }

    // The whole block. Refused: a size other than 3,072 bytes, a zone count
    // outside 0..30, a colour count outside 0..256.
    RecordError FromBytes(std::span<const std::uint8_t> bytes) {
        RecordBlock<kSize> block;
        RecordError e = block.FromBytes(bytes, "thermal palette");
        if (!e.ok()) {
            return e;
        }
        const auto seg = block.Get<std::int32_t>(ThermPalLayout::NumSeg);
        const auto col = block.Get<std::int32_t>(ThermPalLayout::NumCol);
        if (seg < 0 || seg > kMaxZones) {
            return {RecordStatus::BadValue,
                    "thermal palette: zone count " + std::to_string(seg) + " outside 0..30"};
        }
        if (col < 0 || col > kMaxColours) {
            return {RecordStatus::BadValue,
                    "thermal palette: colour count " + std::to_string(col) + " outside 0..256"};
        }
        m_block = block;
        return {};
    }
    const RecordBlock<kSize>::Bytes& ToBytes() const { return m_block.ToBytes(); }

    bool operator==(const ThermPal& other) const { return m_block == other.m_block; }

private:
    static constexpr RecordField ZoneField(int i) {
        const auto& z = ThermPalLayout::Zones;
        return {z.offset + static_cast<std::size_t>(i) * ThermPalLayout::kZoneSize,
                ThermPalLayout::kZoneSize, "zone"};
    }
    static constexpr RecordField Sub(const RecordField& zone, const RecordField& member) {
        return {zone.offset + member.offset, member.size, member.name};
    }
    void SetColor(std::size_t i, RGBQUAD c) {
        const auto& f = ThermPalLayout::Colours;
        m_block.Set<std::uint8_t>(f, c.rgbBlue, 4 * i);
        m_block.Set<std::uint8_t>(f, c.rgbGreen, 4 * i + 1);
        m_block.Set<std::uint8_t>(f, c.rgbRed, 4 * i + 2);
        m_block.Set<std::uint8_t>(f, c.rgbReserved, 4 * i + 3);
    }
    bool AppendZone(const ThermZone& z) {
        const int n = GetNumSeg();
        if (n < 0 || n >= kMaxZones) {
            return false;
        }
        SetZone(n, z);
        return SetNumSeg(n + 1);
    }

    RecordBlock<kSize> m_block;
};

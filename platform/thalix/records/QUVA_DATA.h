#pragma once

#include "app/imaging/ImagingTypes.h"
#include "app/imaging/RecordBlock.h"
#include "platform/thalix/records/RecordPoint.h"

#include <array>
#include <optional>
#include <span>
#include <string>

// The image's thermal data and display settings (1,680 bytes): statistics,
// range and scale, metre scale, audit fields and the display palette.
// Temperatures are Celsius. Bytes that no accessor names are carried as read.
class QUVA_DATA {
public:
    static constexpr std::size_t kSize = QuvaLayout::kSize;
    using Bytes = RecordBlock<kSize>::Bytes;
    using L = RecordBlock<kSize>;

    // Unit text, UTF-8 here ("°C"), Latin-1 in the block (0xB0 'C').
    std::string GetUnitText() const;
    // False, with nothing changed, when the text has a character outside
    // Latin-1 or needs more than 4 bytes there.
    bool SetUnitText(std::string_view utf8);

    double GetDataLevel() const { return D(QuvaLayout::DataLevel); }
    void SetDataLevel(double v) { SetD(QuvaLayout::DataLevel, v); }
    double GetSensitivity() const { return D(QuvaLayout::Sensitivity); }
    void SetSensitivity(double v) { SetD(QuvaLayout::Sensitivity, v); }
    double GetEmissivity() const { return D(QuvaLayout::Emissivity); }
    void SetEmissivity(double v) { SetD(QuvaLayout::Emissivity, v); }
    int GetEnvCorrection() const { return S(QuvaLayout::EnvCorrection); }
    void SetEnvCorrection(int v) { SetS(QuvaLayout::EnvCorrection, v); }
    int GetValueMode() const { return S(QuvaLayout::ValueMode); }
    void SetValueMode(int v) { SetS(QuvaLayout::ValueMode, v); }
    // Ambient temperature, also the background (reflected) temperature.
    double GetAmbientTemp() const { return D(QuvaLayout::AmbientTemp); }
    void SetAmbientTemp(double v) { SetD(QuvaLayout::AmbientTemp, v); }
    int GetHumidity() const { return S(QuvaLayout::Humidity); }
    void SetHumidity(int v) { SetS(QuvaLayout::Humidity, v); }
    int GetDistance() const { return S(QuvaLayout::Distance); }
    void SetDistance(int v) { SetS(QuvaLayout::Distance, v); }

    double GetTempMax() const { return D(QuvaLayout::TempMax); }
    void SetTempMax(double v) { SetD(QuvaLayout::TempMax, v); }
    double GetTempMin() const { return D(QuvaLayout::TempMin); }
    void SetTempMin(double v) { SetD(QuvaLayout::TempMin, v); }
    double GetTempMean() const { return D(QuvaLayout::TempMean); }
    void SetTempMean(double v) { SetD(QuvaLayout::TempMean, v); }
    double GetTempDev() const { return D(QuvaLayout::TempDev); }
    void SetTempDev(double v) { SetD(QuvaLayout::TempDev, v); }

    // 0 user range, 1 automatic, 2 camera display range, 3 camera measuring range.
    int GetGainMode() const { return I(QuvaLayout::GainMode); }
    void SetGainMode(int v) { SetI(QuvaLayout::GainMode, v); }
    double GetScaleMax() const { return D(QuvaLayout::ScaleMax); }
    void SetScaleMax(double v) { SetD(QuvaLayout::ScaleMax, v); }
    double GetScaleMin() const { return D(QuvaLayout::ScaleMin); }
    void SetScaleMin(double v) { SetD(QuvaLayout::ScaleMin, v); }
    // A record no palette bar has shown yet holds no scale (both ends 0 in a
    // new one); the image's own temperatures are then its scale.
    bool HasScale() const { return GetScaleMax() != GetScaleMin(); }
    // The display range: the temperatures mapped onto the palette.
    double GetRangeMax() const { return D(QuvaLayout::RangeMax); }
    void SetRangeMax(double v) { SetD(QuvaLayout::RangeMax, v); }
    double GetRangeMin() const { return D(QuvaLayout::RangeMin); }
    void SetRangeMin(double v) { SetD(QuvaLayout::RangeMin, v); }
    double GetRangeSpan() const { return D(QuvaLayout::RangeSpan); }
    void SetRangeSpan(double v) { SetD(QuvaLayout::RangeSpan, v); }

    int GetMeterScale() const { return I(QuvaLayout::MeterScale); }
    void SetMeterScale(int v) { SetI(QuvaLayout::MeterScale, v); }
    RecordPoint GetAxisOrigin() const { return P(QuvaLayout::AxisOrigin); }
    void SetAxisOrigin(RecordPoint p) { SetP(QuvaLayout::AxisOrigin, p); }
    RecordPoint GetRefPoint1() const { return P(QuvaLayout::RefPoint1); }
    void SetRefPoint1(RecordPoint p) { SetP(QuvaLayout::RefPoint1, p); }
    RecordPoint GetRefPoint2() const { return P(QuvaLayout::RefPoint2); }
    void SetRefPoint2(RecordPoint p) { SetP(QuvaLayout::RefPoint2, p); }
    double GetAxisValue() const { return D(QuvaLayout::AxisValue); }
    void SetAxisValue(double v) { SetD(QuvaLayout::AxisValue, v); }
    double GetPixelsPerMetre() const { return D(QuvaLayout::PixelsPerMetre); }
    void SetPixelsPerMetre(double v) { SetD(QuvaLayout::PixelsPerMetre, v); }
    double GetRefLengthMetres() const { return D(QuvaLayout::RefLengthMetres); }
    void SetRefLengthMetres(double v) { SetD(QuvaLayout::RefLengthMetres, v); }
    double GetRefLengthPixels() const { return D(QuvaLayout::RefLengthPixels); }
    void SetRefLengthPixels(double v) { SetD(QuvaLayout::RefLengthPixels, v); }

    // Energy audit: 0 none, 1 inside wall, 2 outside wall.
    int GetWallSide() const { return I(QuvaLayout::WallSide); }
    void SetWallSide(int v) { SetI(QuvaLayout::WallSide, v); }
    int GetWallId() const { return I(QuvaLayout::WallId); }
    void SetWallId(int v) { SetI(QuvaLayout::WallId, v); }
    double GetAirTemp() const { return D(QuvaLayout::AirTemp); }
    void SetAirTemp(double v) { SetD(QuvaLayout::AirTemp, v); }
    double GetWallHeight() const { return D(QuvaLayout::WallHeight); }
    void SetWallHeight(double v) { SetD(QuvaLayout::WallHeight, v); }

    std::string GetPaletteName() const { return m_block.GetText(QuvaLayout::PaletteName); }
    // False when the name had to be cut to 259 bytes.
    bool SetPaletteName(std::string_view name) {
        return m_block.SetText(QuvaLayout::PaletteName, name);
    }
    int GetNumColours() const { return I(QuvaLayout::NumColours); }
    void SetNumColours(int n) { SetI(QuvaLayout::NumColours, n); }
    // Up to 256 colours; the unused entries are cleared. False (no change) for more.
    bool SetPalette(std::span<const RGBQUAD> colours);
    std::array<RGBQUAD, 256> GetPalette() const;

    // Non-zero when the image's regions are drawn on exported pictures.
    int GetRoiFlag() const { return I(QuvaLayout::RoiFlag); }
    void SetRoiFlag(int v) { SetI(QuvaLayout::RoiFlag, v); }

    // Refused: a size other than 1,680 bytes, a colour count outside 0..256.
    // On error the record is left as it was.
    RecordError FromBytes(std::span<const std::uint8_t> bytes);
    const Bytes& ToBytes() const { return m_block.ToBytes(); }

    bool operator==(const QUVA_DATA&) const = default;

private:
    double D(const RecordField& f) const { return m_block.Get<double>(f); }
    void SetD(const RecordField& f, double v) { m_block.Set<double>(f, v); }
    int I(const RecordField& f) const { return m_block.Get<std::int32_t>(f); }
    void SetI(const RecordField& f, int v) { m_block.Set<std::int32_t>(f, v); }
    int S(const RecordField& f) const { return m_block.Get<std::int16_t>(f); }
    void SetS(const RecordField& f, int v) {
        m_block.Set<std::int16_t>(f, static_cast<std::int16_t>(v));
    }
    RecordPoint P(const RecordField& f) const {
        return {m_block.Get<std::int32_t>(f, 0), m_block.Get<std::int32_t>(f, 1)};
    }
    void SetP(const RecordField& f, RecordPoint p) {
        m_block.Set<std::int32_t>(f, p.x, 0);
        m_block.Set<std::int32_t>(f, p.y, 1);
    }

    RecordBlock<kSize> m_block;
};

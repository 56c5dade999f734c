#pragma once

#include "app/imaging/RecordBlock.h"
#include "platform/thalix/records/RecordPoint.h"

#include <cstdint>
#include <span>
#include <string>

// A rectangle of the sensor as first/last column and row, 16-bit each.
struct SensorRect {
    int firstCol = 0;
    int firstRow = 0;
    int lastCol = 0;
    int lastRow = 0;
    bool operator==(const SensorRect&) const = default;
};

// The camera set-up of the shot (1,024 bytes): device texts, ranges,
// emissivity, shot date and time, conditions, the 640-character free text
// (which may hold a GEODATA block), boxes, the camera's display range.
// Texts are returned as stored. Bytes no accessor names are carried as read.
class TSETUP_DATA {
public:
    static constexpr std::size_t kSize = TSetupLayout::kSize;
    static constexpr int kBlockPoints = static_cast<int>(TSetupLayout::kBlockPoints);
    static constexpr int kBoxes = static_cast<int>(TSetupLayout::kBoxes);
    using Bytes = RecordBlock<kSize>::Bytes;

    // Setters of texts return false when the text had to be cut to fit.
    std::string GetControllerName() const { return T(TSetupLayout::ControllerName); }
    bool SetControllerName(std::string_view s) { return SetT(TSetupLayout::ControllerName, s); }
    std::string GetSensorName() const { return T(TSetupLayout::SensorName); }
    bool SetSensorName(std::string_view s) { return SetT(TSetupLayout::SensorName, s); }
    SensorRect GetSensorWindow() const;
    void SetSensorWindow(const SensorRect& r);

    int GetRangeNumber() const { return S(TSetupLayout::RangeNumber); }
    void SetRangeNumber(int v) { SetS(TSetupLayout::RangeNumber, v); }
    // The camera's measuring range.
    double GetRangeMin() const { return D(TSetupLayout::RangeMin); }
    void SetRangeMin(double v) { SetD(TSetupLayout::RangeMin, v); }
    double GetRangeMax() const { return D(TSetupLayout::RangeMax); }
    void SetRangeMax(double v) { SetD(TSetupLayout::RangeMax, v); }
    double GetSensMin() const { return D(TSetupLayout::SensMin); }
    void SetSensMin(double v) { SetD(TSetupLayout::SensMin, v); }
    double GetSensMax() const { return D(TSetupLayout::SensMax); }
    void SetSensMax(double v) { SetD(TSetupLayout::SensMax, v); }
    int GetFilterPosition() const { return S(TSetupLayout::FilterPosition); }
    void SetFilterPosition(int v) { SetS(TSetupLayout::FilterPosition, v); }
    int GetCameraType() const { return S(TSetupLayout::CameraType); }
    void SetCameraType(int v) { SetS(TSetupLayout::CameraType, v); }
    double GetDataLevel() const { return D(TSetupLayout::DataLevel); }
    void SetDataLevel(double v) { SetD(TSetupLayout::DataLevel, v); }
    double GetSensitivity() const { return D(TSetupLayout::Sensitivity); }
    void SetSensitivity(double v) { SetD(TSetupLayout::Sensitivity, v); }
    int GetImageMode() const { return S(TSetupLayout::ImageMode); }
    void SetImageMode(int v) { SetS(TSetupLayout::ImageMode, v); }
    int GetFrameTime() const { return S(TSetupLayout::FrameTime); }
    void SetFrameTime(int v) { SetS(TSetupLayout::FrameTime, v); }
    double GetDisplayLevel() const { return D(TSetupLayout::DisplayLevel); }
    void SetDisplayLevel(double v) { SetD(TSetupLayout::DisplayLevel, v); }
    double GetDisplaySens() const { return D(TSetupLayout::DisplaySens); }
    void SetDisplaySens(double v) { SetD(TSetupLayout::DisplaySens, v); }
    double GetEmissivity() const { return D(TSetupLayout::Emissivity); }
    void SetEmissivity(double v) { SetD(TSetupLayout::Emissivity, v); }
    int GetFocalPoint() const { return S(TSetupLayout::FocalPoint); }
    void SetFocalPoint(int v) { SetS(TSetupLayout::FocalPoint, v); }
    // Shot date "yymmdd" and time "hhmmss".
    std::string GetShotDate() const { return T(TSetupLayout::ShotDate); }
    bool SetShotDate(std::string_view s) { return SetT(TSetupLayout::ShotDate, s); }
    std::string GetShotTime() const { return T(TSetupLayout::ShotTime); }
    bool SetShotTime(std::string_view s) { return SetT(TSetupLayout::ShotTime, s); }

    int GetDisplayType() const { return S(TSetupLayout::DisplayType); }
    void SetDisplayType(int v) { SetS(TSetupLayout::DisplayType, v); }
    int GetNumBlockPoints() const { return S(TSetupLayout::NumBlockPoints); }
    // 0 to 10; false (no change) outside.
    bool SetNumBlockPoints(int n);
    // Block point i (0..9) as column x and row y; zero outside.
    RecordPoint GetBlockPoint(int i) const;
    void SetBlockPoint(int i, int col, int row);
    // Emissivity of block point i in hundredths.
    int GetBlockEmissivity(int i) const;
    void SetBlockEmissivity(int i, int hundredths);

    int GetEnvCorrection() const { return S(TSetupLayout::EnvCorrection); }
    void SetEnvCorrection(int v) { SetS(TSetupLayout::EnvCorrection, v); }
    int GetValueMode() const { return S(TSetupLayout::ValueMode); }
    void SetValueMode(int v) { SetS(TSetupLayout::ValueMode, v); }
    int GetAmbientTemp() const { return S(TSetupLayout::AmbientTemp); }
    void SetAmbientTemp(int v) { SetS(TSetupLayout::AmbientTemp, v); }
    int GetHumidity() const { return S(TSetupLayout::Humidity); }
    void SetHumidity(int v) { SetS(TSetupLayout::Humidity, v); }
    int GetDistance() const { return S(TSetupLayout::Distance); }
    void SetDistance(int v) { SetS(TSetupLayout::Distance, v); }
    int GetCorrectionValue() const { return S(TSetupLayout::CorrectionValue); }
    void SetCorrectionValue(int v) { SetS(TSetupLayout::CorrectionValue, v); }
    int GetSpatialFilter() const { return S(TSetupLayout::SpatialFilter); }
    void SetSpatialFilter(int v) { SetS(TSetupLayout::SpatialFilter, v); }
    double GetThreshold() const { return D(TSetupLayout::Threshold); }
    void SetThreshold(double v) { SetD(TSetupLayout::Threshold, v); }

    // The free text (note), up to 639 bytes.
    std::string GetFreeText() const { return T(TSetupLayout::FreeText); }
    bool SetFreeText(std::string_view s) { return SetT(TSetupLayout::FreeText, s); }

    int GetDisplayBoxTemp() const { return S(TSetupLayout::DisplayBoxTemp); }
    void SetDisplayBoxTemp(int v) { SetS(TSetupLayout::DisplayBoxTemp, v); }
    int GetNumBoxes() const { return S(TSetupLayout::NumBoxes); }
    // 0 to 5; false (no change) outside.
    bool SetNumBoxes(int n);
    SensorRect GetBox(int i) const;
    void SetBox(int i, const SensorRect& r);

    std::string GetMemo() const { return T(TSetupLayout::Memo); }
    bool SetMemo(std::string_view s) { return SetT(TSetupLayout::Memo, s); }
    double GetChopperTemp() const { return D(TSetupLayout::ChopperTemp); }
    void SetChopperTemp(double v) { SetD(TSetupLayout::ChopperTemp, v); }
    double GetLensTemp() const { return D(TSetupLayout::LensTemp); }
    void SetLensTemp(double v) { SetD(TSetupLayout::LensTemp, v); }
    // The display range set in the camera at the shot.
    double GetDisplayMin() const { return D(TSetupLayout::DisplayMin); }
    void SetDisplayMin(double v) { SetD(TSetupLayout::DisplayMin, v); }
    double GetDisplayMax() const { return D(TSetupLayout::DisplayMax); }
    void SetDisplayMax(double v) { SetD(TSetupLayout::DisplayMax, v); }
    // Set to 1 before a mosaic is rebuilt.
    int GetRebuildFlag() const { return m_block.Get<std::int32_t>(TSetupLayout::RebuildFlag); }
    void SetRebuildFlag(int v) { m_block.Set<std::int32_t>(TSetupLayout::RebuildFlag, v); }
    bool GetAudioFlag() const { return m_block.Get<std::uint8_t>(TSetupLayout::AudioFlag) != 0; }
    void SetAudioFlag(bool on) { m_block.Set<std::uint8_t>(TSetupLayout::AudioFlag, on ? 1 : 0); }
    bool GetVisibleFlag() const {
        return m_block.Get<std::uint8_t>(TSetupLayout::VisibleFlag) != 0;
    }
    void SetVisibleFlag(bool on) {
        m_block.Set<std::uint8_t>(TSetupLayout::VisibleFlag, on ? 1 : 0);
    }

    // Refused: a size other than 1,024 bytes, more than 10 block points or 5
    // boxes, or a negative count. On error the record is left as it was.
    RecordError FromBytes(std::span<const std::uint8_t> bytes);
    const Bytes& ToBytes() const { return m_block.ToBytes(); }

    bool operator==(const TSETUP_DATA&) const = default;

private:
    double D(const RecordField& f) const { return m_block.Get<double>(f); }
    void SetD(const RecordField& f, double v) { m_block.Set<double>(f, v); }
    int S(const RecordField& f, std::size_t i = 0) const { return m_block.Get<std::int16_t>(f, i); }
    void SetS(const RecordField& f, int v, std::size_t i = 0) {
        m_block.Set<std::int16_t>(f, static_cast<std::int16_t>(v), i);
    }
    std::string T(const RecordField& f) const { return m_block.GetText(f); }
    bool SetT(const RecordField& f, std::string_view s) { return m_block.SetText(f, s); }

    RecordBlock<kSize> m_block;
};

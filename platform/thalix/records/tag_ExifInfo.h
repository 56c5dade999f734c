#pragma once

#include "app/imaging/RecordBlock.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// EXIF data of a picture with its GPS block (1,808 bytes). Integers are
// 32-bit, real values floats, texts fixed fields with a terminator.
class tag_ExifInfo {
public:
    static constexpr std::size_t kSize = ExifLayout::kSize;
    using Bytes = RecordBlock<kSize>::Bytes;
    using Triple = std::array<float, 3>; // degrees/hours, minutes, seconds

    // Texts as stored; setters return false when the text had to be cut.
    std::string GetCameraMake() const { return T(ExifLayout::CameraMake); }
    // All text setters pass through SetT to RecordBlock::SetText, so they share its fitting rule
    // and return value. No format is checked here.
    bool SetCameraMake(std::string_view s) { return SetT(ExifLayout::CameraMake, s); }
    std::string GetCameraModel() const { return T(ExifLayout::CameraModel); }
    bool SetCameraModel(std::string_view s) { return SetT(ExifLayout::CameraModel, s); }
    // Kept as whatever text the caller gives; nothing here parses or checks it as a date.
    std::string GetDateTime() const { return T(ExifLayout::DateTime); }
    bool SetDateTime(std::string_view s) { return SetT(ExifLayout::DateTime, s); }
    // Height and width are signed 32-bit values stored without any range check, so a negative or
    // zero size passes through.
    int GetHeight() const { return I(ExifLayout::Height); }
    void SetHeight(int v) { SetI(ExifLayout::Height, v); }
    int GetWidth() const { return I(ExifLayout::Width); }
    void SetWidth(int v) { SetI(ExifLayout::Width, v); }
    int GetOrientation() const { return I(ExifLayout::Orientation); }
    void SetOrientation(int v) { SetI(ExifLayout::Orientation, v); }
    // An int rather than a bool: any value is stored and returned as it is.
    int GetIsColor() const { return I(ExifLayout::IsColor); }
    void SetIsColor(int v) { SetI(ExifLayout::IsColor, v); }
    // The JPEG frame marker of the compression process.
    int GetProcess() const { return I(ExifLayout::Process); }
    void SetProcess(int v) { SetI(ExifLayout::Process, v); }
    int GetFlashUsed() const { return I(ExifLayout::FlashUsed); }
    void SetFlashUsed(int v) { SetI(ExifLayout::FlashUsed, v); }
    // Real values here are floats. A double passed in is narrowed to float at the call, so it may
    // not read back equal.
    float GetFocalLength() const { return F(ExifLayout::FocalLength); }
    void SetFocalLength(float v) { SetF(ExifLayout::FocalLength, v); }
    float GetExposureTime() const { return F(ExifLayout::ExposureTime); }
    void SetExposureTime(float v) { SetF(ExifLayout::ExposureTime, v); }
    float GetApertureFNumber() const { return F(ExifLayout::ApertureFNumber); }
    void SetApertureFNumber(float v) { SetF(ExifLayout::ApertureFNumber, v); }
    float GetSubjectDistance() const { return F(ExifLayout::SubjectDistance); }
    void SetSubjectDistance(float v) { SetF(ExifLayout::SubjectDistance, v); }
    float GetCcdWidth() const { return F(ExifLayout::CcdWidth); }
    void SetCcdWidth(float v) { SetF(ExifLayout::CcdWidth, v); }
    float GetExposureBias() const { return F(ExifLayout::ExposureBias); }
    void SetExposureBias(float v) { SetF(ExifLayout::ExposureBias, v); }
    int GetWhiteBalance() const { return I(ExifLayout::WhiteBalance); }
    void SetWhiteBalance(int v) { SetI(ExifLayout::WhiteBalance, v); }
    int GetMeteringMode() const { return I(ExifLayout::MeteringMode); }
    void SetMeteringMode(int v) { SetI(ExifLayout::MeteringMode, v); }
    int GetExposureProgram() const { return I(ExifLayout::ExposureProgram); }
    void SetExposureProgram(int v) { SetI(ExifLayout::ExposureProgram, v); }
    int GetIsoEquivalent() const { return I(ExifLayout::IsoEquivalent); }
    void SetIsoEquivalent(int v) { SetI(ExifLayout::IsoEquivalent, v); }
    float GetCompressionLevel() const { return F(ExifLayout::CompressionLevel); }
    void SetCompressionLevel(float v) { SetF(ExifLayout::CompressionLevel, v); }
    float GetXResolution() const { return F(ExifLayout::XResolution); }
    void SetXResolution(float v) { SetF(ExifLayout::XResolution, v); }
    float GetYResolution() const { return F(ExifLayout::YResolution); }
    void SetYResolution(float v) { SetF(ExifLayout::YResolution, v); }
    float GetResolutionUnit() const { return F(ExifLayout::ResolutionUnit); }
    void SetResolutionUnit(float v) { SetF(ExifLayout::ResolutionUnit, v); }
    float GetBrightness() const { return F(ExifLayout::Brightness); }
    void SetBrightness(float v) { SetF(ExifLayout::Brightness, v); }
    std::string GetComments() const { return T(ExifLayout::Comments); }
    bool SetComments(std::string_view s) { return SetT(ExifLayout::Comments, s); }

    // Any non-zero byte reads as true. The setter writes only 0 or 1, so a loaded 2 reads true and
    // becomes 1 only if set again.
    bool GetGpsPresent() const { return B(ExifLayout::GpsPresent) != 0; }
    void SetGpsPresent(bool on) { SetB(ExifLayout::GpsPresent, on ? 1 : 0); }
    std::array<std::uint8_t, 4> GetGpsVersion() const;
    void SetGpsVersion(const std::array<std::uint8_t, 4>& v);
    // The reference letter and the degrees/minutes/seconds triple are separate fields. Setting one
    // never changes the other or the display text.
    std::string GetLatitudeRef() const { return T(ExifLayout::LatitudeRef); }
    bool SetLatitudeRef(std::string_view s) { return SetT(ExifLayout::LatitudeRef, s); }
    Triple GetLatitude() const { return Tri(ExifLayout::Latitude); }
    void SetLatitude(const Triple& v) { SetTri(ExifLayout::Latitude, v); }
    std::string GetLongitudeRef() const { return T(ExifLayout::LongitudeRef); }
    bool SetLongitudeRef(std::string_view s) { return SetT(ExifLayout::LongitudeRef, s); }
    Triple GetLongitude() const { return Tri(ExifLayout::Longitude); }
    void SetLongitude(const Triple& v) { SetTri(ExifLayout::Longitude, v); }
    // One unsigned byte. SetAltitudeRef narrows the int, so 256 is stored as 0 and -1 as 255, and
    // the getter returns 0..255.
    int GetAltitudeRef() const { return B(ExifLayout::AltitudeRef); }
    void SetAltitudeRef(int v) { SetB(ExifLayout::AltitudeRef, static_cast<std::uint8_t>(v)); }
    float GetAltitude() const { return F(ExifLayout::Altitude); }
    void SetAltitude(float v) { SetF(ExifLayout::Altitude, v); }
    // The GPS time is a float triple of hours, minutes and seconds, kept apart from the DateStamp
    // text.
    Triple GetTimeStamp() const { return Tri(ExifLayout::TimeStamp); }
    void SetTimeStamp(const Triple& v) { SetTri(ExifLayout::TimeStamp, v); }
    // Satellites, status and measure mode are kept as texts, not numbers, so no numeric range
    // applies here.
    std::string GetSatellites() const { return T(ExifLayout::Satellites); }
    bool SetSatellites(std::string_view s) { return SetT(ExifLayout::Satellites, s); }
    std::string GetStatus() const { return T(ExifLayout::Status); }
    bool SetStatus(std::string_view s) { return SetT(ExifLayout::Status, s); }
    std::string GetMeasureMode() const { return T(ExifLayout::MeasureMode); }
    bool SetMeasureMode(std::string_view s) { return SetT(ExifLayout::MeasureMode, s); }
    float GetDop() const { return F(ExifLayout::Dop); }
    void SetDop(float v) { SetF(ExifLayout::Dop, v); }
    // Speed and track each have a text reference next to the float value; the two are set
    // separately.
    std::string GetSpeedRef() const { return T(ExifLayout::SpeedRef); }
    bool SetSpeedRef(std::string_view s) { return SetT(ExifLayout::SpeedRef, s); }
    float GetSpeed() const { return F(ExifLayout::Speed); }
    void SetSpeed(float v) { SetF(ExifLayout::Speed, v); }
    std::string GetTrackRef() const { return T(ExifLayout::TrackRef); }
    bool SetTrackRef(std::string_view s) { return SetT(ExifLayout::TrackRef, s); }
    float GetTrack() const { return F(ExifLayout::Track); }
    void SetTrack(float v) { SetF(ExifLayout::Track, v); }
    // ReadGeoDataBlock sets the datum only once the block's twelfth line is read, so a shorter
    // block leaves the stored datum.
    std::string GetMapDatum() const { return T(ExifLayout::MapDatum); }
    bool SetMapDatum(std::string_view s) { return SetT(ExifLayout::MapDatum, s); }
    std::string GetProcessingMethod() const { return T(ExifLayout::ProcessingMethod); }
    bool SetProcessingMethod(std::string_view s) { return SetT(ExifLayout::ProcessingMethod, s); }
    std::string GetAreaInformation() const { return T(ExifLayout::AreaInformation); }
    bool SetAreaInformation(std::string_view s) { return SetT(ExifLayout::AreaInformation, s); }
    std::string GetDateStamp() const { return T(ExifLayout::DateStamp); }
    bool SetDateStamp(std::string_view s) { return SetT(ExifLayout::DateStamp, s); }
    // Display forms such as "N 45 30 12.5", made by SetGpsDisplayTexts from the stored position.
    // SetLatitude, SetLongitude and SetAltitude do not update them, so call it after changing the
    // position.
    std::string GetLatitudeText() const { return T(ExifLayout::LatitudeText); }
    bool SetLatitudeText(std::string_view s) { return SetT(ExifLayout::LatitudeText, s); }
    std::string GetLongitudeText() const { return T(ExifLayout::LongitudeText); }
    bool SetLongitudeText(std::string_view s) { return SetT(ExifLayout::LongitudeText, s); }
    std::string GetAltitudeText() const { return T(ExifLayout::AltitudeText); }
    bool SetAltitudeText(std::string_view s) { return SetT(ExifLayout::AltitudeText, s); }
    // Set when the picture's file carried EXIF data.
    bool GetExifPresent() const { return B(ExifLayout::ExifPresent) != 0; }
    void SetExifPresent(bool on) { SetB(ExifLayout::ExifPresent, on ? 1 : 0); }

    // Refused: a size other than 1,808 bytes. On error the record is left as it was.
    RecordError FromBytes(std::span<const std::uint8_t> bytes) {
        // Only the size is checked. Unlike the thermal and set-up records, no field value is
        // validated.
        return m_block.FromBytes(bytes, "EXIF record");
    }
    const Bytes& ToBytes() const { return m_block.ToBytes(); }

    // Defaulted over m_block, the only member, so equality is exactly that of the two blocks.
    bool operator==(const tag_ExifInfo&) const = default;

private:
    int I(const RecordField& f) const { return m_block.Get<std::int32_t>(f); }
    void SetI(const RecordField& f, int v) { m_block.Set<std::int32_t>(f, v); }
    float F(const RecordField& f) const { return m_block.Get<float>(f); }
    void SetF(const RecordField& f, float v) { m_block.Set<float>(f, v); }
    // The byte is unsigned, so GetAltitudeRef yields 0..255 and the flag getters test it against
    // 0.
    std::uint8_t B(const RecordField& f) const { return m_block.Get<std::uint8_t>(f); }
    void SetB(const RecordField& f, std::uint8_t v) { m_block.Set<std::uint8_t>(f, v); }
    // Three floats at element indices 0, 1 and 2 of the field; for Latitude these are degrees,
    // minutes and seconds.
    Triple Tri(const RecordField& f) const {
        return {m_block.Get<float>(f, 0), m_block.Get<float>(f, 1), m_block.Get<float>(f, 2)};
    }
    // Writes all three elements, so the stored triple is always replaced whole.
    void SetTri(const RecordField& f, const Triple& v) {
        for (std::size_t i = 0; i < 3; ++i) {
            m_block.Set<float>(f, v[i], i);
        }
    }
    std::string T(const RecordField& f) const { return m_block.GetText(f); }
    bool SetT(const RecordField& f, std::string_view s) { return m_block.SetText(f, s); }

    RecordBlock<kSize> m_block;
};

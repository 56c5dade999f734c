/*
 * Describes each fixed record as a namespace holding its size, the counts that size its arrays,
 * and one RecordField constant per field with offset, size and a readable name. RecordBlock reads
 * and writes a field through such a constant, so the offset and size set here decide which bytes
 * of the stored block a value occupies. Each namespace gathers its fields in kFields and checks
 * that list against its block size at compile time. Bytes that no field names lie between or after
 * fields.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Byte layout of the fixed records that travel with every thermal image: one
// table per record, each field a named (offset, size). Accessors use the
// named constants; the tables exist so that the compiler, and a test at run
// time, can prove that no two fields overlap and that all fit their block.
// docs/formats/records.md describes the same layouts for readers of files.

struct RecordField {
    // Position of the field's first byte from the start of its block; for the zone fields, from
    // the start of one zone.
    std::size_t offset;
    // Length in bytes. A text field's size includes the byte SetText keeps for the terminator, and
    // an array field's size is its element size times the count.
    std::size_t size;
    // A readable label; it plays no part in the offset checks.
    std::string_view name;
    // One past the last byte, so a field {40, 2} ends at 42 and a field starting at 42 does not
    // touch it.
    constexpr std::size_t end() const { return offset + size; }
};

// True when every field lies inside [0, blockSize) and no two fields share a byte.
template <std::size_t N>
constexpr bool FieldsFitApart(const std::array<RecordField, N>& fields, std::size_t blockSize) {
    // Each pair is tested once, i against every later j.
    for (std::size_t i = 0; i < N; ++i) {
        // A zero size is refused too. Such a field names no byte and, for example, {0, 0} beside
        // {0, 8} would pass the overlap test below.
        if (fields[i].size == 0 || fields[i].end() > blockSize) {
            return false;
        }
        for (std::size_t j = i + 1; j < N; ++j) {
            // Half-open ranges overlap when each starts before the other ends. {16, 8} and {20, 4}
            // give 16 < 24 and 20 < 24, a clash; {40, 2} and {42, 2} give 42 < 42 false, so they
            // are apart.
            if (fields[i].offset < fields[j].end() && fields[j].offset < fields[i].end()) {
                return false;
            }
        }
    }
    return true;
}

// The image's thermal data and display settings.
namespace QuvaLayout {
// RoiFlag at 1676 with four bytes ends exactly at the block's end.
inline constexpr std::size_t kSize = 1680;
// Five bytes for the unit, so SetText keeps at most four characters. Bytes 5 to 15 before
// DataLevel belong to no field.
inline constexpr std::size_t kUnitTextLen = 5;
inline constexpr std::size_t kPaletteNameLen = 260;
inline constexpr std::size_t kMaxColours = 256;

inline constexpr RecordField UnitText{0, kUnitTextLen, "unit text"};
inline constexpr RecordField DataLevel{16, 8, "data level"};
inline constexpr RecordField Sensitivity{24, 8, "sensitivity"};
inline constexpr RecordField Emissivity{32, 8, "emissivity"};
inline constexpr RecordField EnvCorrection{40, 2, "environment correction flag"};
inline constexpr RecordField ValueMode{42, 2, "value mode flag"};
inline constexpr RecordField AmbientTemp{48, 8, "ambient (background) temperature"};
inline constexpr RecordField Humidity{56, 2, "relative humidity"};
inline constexpr RecordField Distance{58, 2, "distance"};
inline constexpr RecordField TempMax{64, 8, "image maximum"};
inline constexpr RecordField TempMin{72, 8, "image minimum"};
inline constexpr RecordField TempMean{80, 8, "image mean"};
inline constexpr RecordField TempDev{88, 8, "image deviation"};
inline constexpr RecordField GainMode{96, 4, "gain mode"};
inline constexpr RecordField ScaleMax{104, 8, "scale maximum"};
inline constexpr RecordField ScaleMin{112, 8, "scale minimum"};
inline constexpr RecordField RangeMax{120, 8, "display range maximum"};
inline constexpr RecordField RangeMin{128, 8, "display range minimum"};
inline constexpr RecordField RangeSpan{136, 8, "display span"};
inline constexpr RecordField MeterScale{144, 4, "metre scale flag"};
// Eight bytes for two values, x then y, four bytes each. Get with a 4-byte type reads x at index 0
// and y at index 1, and index 2 falls outside and gives 0.
inline constexpr RecordField AxisOrigin{148, 8, "axis origin x, y"};
inline constexpr RecordField RefPoint1{156, 8, "first reference point x, y"};
inline constexpr RecordField RefPoint2{164, 8, "second reference point x, y"};
inline constexpr RecordField WallSide{172, 4, "wall side"};
inline constexpr RecordField WallId{176, 4, "wall id"};
// WallId ends at 180, so bytes 180 to 223 are named by no field and RecordBlock keeps them as
// read.
inline constexpr RecordField AxisValue{224, 8, "axis value"};
inline constexpr RecordField PixelsPerMetre{232, 8, "pixels per metre"};
inline constexpr RecordField RefLengthMetres{240, 8, "reference length, metres"};
inline constexpr RecordField RefLengthPixels{248, 8, "reference length, pixels"};
inline constexpr RecordField AirTemp{256, 8, "air temperature"};
inline constexpr RecordField WallHeight{264, 8, "inside wall height"};
// Bytes 272 to 383 before the palette name are unnamed. The name runs to 643 and NumColours starts
// at 644.
inline constexpr RecordField PaletteName{384, kPaletteNameLen, "palette name"};
inline constexpr RecordField NumColours{644, 4, "palette colour count"};
// Room for kMaxColours entries of four bytes, 648 to 1671. Entry i starts at 648 + 4 * i, and an
// index of 256 or more reads as 0 through RecordBlock::Get.
inline constexpr RecordField Colours{648, 4 * kMaxColours, "palette colours"};
inline constexpr RecordField RoiFlag{1676, 4, "ROI drawing flag"};

inline constexpr std::array kFields{
    UnitText,    DataLevel,   Sensitivity,    Emissivity,      EnvCorrection,   ValueMode,
    AmbientTemp, Humidity,    Distance,       TempMax,         TempMin,         TempMean,
    TempDev,     GainMode,    ScaleMax,       ScaleMin,        RangeMax,        RangeMin,
    RangeSpan,   MeterScale,  AxisOrigin,     RefPoint1,       RefPoint2,       WallSide,
    WallId,      AxisValue,   PixelsPerMetre, RefLengthMetres, RefLengthPixels, AirTemp,
    WallHeight,  PaletteName, NumColours,     Colours,         RoiFlag};
// Only fields listed in kFields are checked; a constant left out of the list could overlap another
// unnoticed.
static_assert(FieldsFitApart(kFields, kSize));
} // namespace QuvaLayout

// The camera set-up of the shot.
namespace TSetupLayout {
// VisibleFlag ends at 1022, leaving the last two bytes of the block unnamed.
inline constexpr std::size_t kSize = 1024;
inline constexpr std::size_t kFreeTextLen = 640;
inline constexpr std::size_t kBlockPoints = 10;
inline constexpr std::size_t kBoxes = 5;

inline constexpr RecordField ControllerName{0, 40, "controller (device) name"};
inline constexpr RecordField SensorName{40, 8, "sensor name (maker)"};
// Four corner values in eight bytes, two bytes each, in the order given.
inline constexpr RecordField SensorWindow{
    48, 8, "sensor window: first col, first row, last col, last row"};
inline constexpr RecordField RangeNumber{56, 2, "range number"};
inline constexpr RecordField RangeMin{64, 8, "measuring range minimum"};
inline constexpr RecordField RangeMax{72, 8, "measuring range maximum"};
inline constexpr RecordField SensMin{80, 8, "sensibility minimum"};
inline constexpr RecordField SensMax{88, 8, "sensibility maximum"};
inline constexpr RecordField FilterPosition{96, 2, "filter position"};
inline constexpr RecordField CameraType{98, 2, "camera type (lens code)"};
inline constexpr RecordField DataLevel{104, 8, "data level"};
inline constexpr RecordField Sensitivity{112, 8, "sensitivity"};
inline constexpr RecordField ImageMode{120, 2, "image mode"};
inline constexpr RecordField FrameTime{122, 2, "frame time, ms"};
inline constexpr RecordField DisplayLevel{128, 8, "display level"};
inline constexpr RecordField DisplaySens{136, 8, "display sensitivity"};
inline constexpr RecordField Emissivity{144, 8, "emissivity"};
inline constexpr RecordField FocalPoint{152, 2, "focal point"};
// Seven bytes, so SetText keeps at most six characters, the six digits of yymmdd, and the seventh
// stays zero. ShotTime is laid out the same way.
inline constexpr RecordField ShotDate{154, 7, "shot date text yymmdd"};
inline constexpr RecordField ShotTime{162, 7, "shot time text hhmmss"};
// Bytes 169 to 183 after the shot time are unnamed.
inline constexpr RecordField DisplayType{184, 2, "display type"};
inline constexpr RecordField NumBlockPoints{186, 2, "block point count"};
// Ten points of four bytes, column then row at two bytes each, from 188 to 227. BlockEmissivity
// follows at once with one two-byte value per point.
inline constexpr RecordField BlockPoints{188, 4 * kBlockPoints, "block points col, row"};
inline constexpr RecordField BlockEmissivity{228, 2 * kBlockPoints,
                                             "block point emissivities x100"};
inline constexpr RecordField EnvCorrection{248, 2, "environment correction flag"};
inline constexpr RecordField ValueMode{250, 2, "value mode flag"};
// Two bytes here, where the Quva record gives its ambient temperature eight.
inline constexpr RecordField AmbientTemp{252, 2, "ambient temperature"};
inline constexpr RecordField Humidity{254, 2, "relative humidity"};
inline constexpr RecordField Distance{256, 2, "distance, m"};
inline constexpr RecordField CorrectionValue{258, 2, "correction value x100"};
inline constexpr RecordField SpatialFilter{260, 2, "spatial filter flag"};
inline constexpr RecordField Threshold{264, 8, "threshold"};
// Runs from 272 to 911, so SetText keeps up to 639 characters.
inline constexpr RecordField FreeText{272, kFreeTextLen, "free text (note)"};
inline constexpr RecordField DisplayBoxTemp{912, 2, "display box temperature"};
inline constexpr RecordField NumBoxes{914, 2, "box count"};
// The four box arrays hold one two-byte value per box, so box i's corners are index i of each. Box
// 2's first column is at 920, its first row at 930, its last column at 940 and its last row at
// 950.
inline constexpr RecordField BoxFirstCol{916, 2 * kBoxes, "box first columns"};
inline constexpr RecordField BoxFirstRow{926, 2 * kBoxes, "box first rows"};
inline constexpr RecordField BoxLastCol{936, 2 * kBoxes, "box last columns"};
inline constexpr RecordField BoxLastRow{946, 2 * kBoxes, "box last rows"};
inline constexpr RecordField Memo{956, 28, "memo"};
inline constexpr RecordField ChopperTemp{984, 8, "chopper temperature"};
inline constexpr RecordField LensTemp{992, 8, "lens temperature"};
inline constexpr RecordField DisplayMin{1000, 8, "camera display range minimum"};
inline constexpr RecordField DisplayMax{1008, 8, "camera display range maximum"};
inline constexpr RecordField RebuildFlag{1016, 4, "mosaic rebuild value"};
inline constexpr RecordField AudioFlag{1020, 1, "audio recording flag"};
inline constexpr RecordField VisibleFlag{1021, 1, "visible image flag"};

inline constexpr std::array kFields{
    ControllerName, SensorName, SensorWindow,   RangeNumber,    RangeMin,    RangeMax,
    SensMin,        SensMax,    FilterPosition, CameraType,     DataLevel,   Sensitivity,
    ImageMode,      FrameTime,  DisplayLevel,   DisplaySens,    Emissivity,  FocalPoint,
    ShotDate,       ShotTime,   DisplayType,    NumBlockPoints, BlockPoints, BlockEmissivity,
    EnvCorrection,  ValueMode,  AmbientTemp,    Humidity,       Distance,    CorrectionValue,
    SpatialFilter,  Threshold,  FreeText,       DisplayBoxTemp, NumBoxes,    BoxFirstCol,
    BoxFirstRow,    BoxLastCol, BoxLastRow,     Memo,           ChopperTemp, LensTemp,
    DisplayMin,     DisplayMax, RebuildFlag,    AudioFlag,      VisibleFlag};
static_assert(FieldsFitApart(kFields, kSize));
} // namespace TSetupLayout

// The thermal palette: isotherm settings, zones, dew-point inputs, colours.
namespace ThermPalLayout {
// The palette name ends at 1924, and the bytes from there to 3071 are unnamed.
inline constexpr std::size_t kSize = 3072;
inline constexpr std::size_t kMaxZones = 30;
inline constexpr std::size_t kZoneSize = 20;
inline constexpr std::size_t kMaxColours = 256;
inline constexpr std::size_t kPaletteNameLen = 260;

inline constexpr RecordField IsoOn{0, 1, "isotherms on"};
inline constexpr RecordField Reverse{1, 1, "reversed"};
// Reverse is byte 1 and Mode starts at 4, so bytes 2 and 3 are unnamed.
inline constexpr RecordField Mode{4, 4, "isotherm mode"};
inline constexpr RecordField NumSeg{8, 4, "zone count"};
// Thirty zone records of 20 bytes, from 12 to 611. Zone i starts at 12 + 20 * i, so zone 2 starts
// at 52 and its colour at 68. Bytes 612 to 615 stay unnamed.
inline constexpr RecordField Zones{12, kZoneSize* kMaxZones, "zones"};
inline constexpr RecordField DewAirTemp{616, 8, "dew point air temperature"};
inline constexpr RecordField DewHumidity{624, 8, "dew point relative humidity"};
inline constexpr RecordField DewBand{632, 4, "dew zone band width"};
inline constexpr RecordField NumCol{636, 4, "colour count"};
// Four bytes per colour up to kMaxColours, 640 to 1663, followed directly by the palette name.
inline constexpr RecordField Colours{640, 4 * kMaxColours, "colours"};
inline constexpr RecordField PaletteName{1664, kPaletteNameLen, "palette name"};

inline constexpr std::array kFields{IsoOn,       Reverse, Mode,   NumSeg,  Zones,      DewAirTemp,
                                    DewHumidity, DewBand, NumCol, Colours, PaletteName};
static_assert(FieldsFitApart(kFields, kSize));

// One isotherm zone, offsets inside its 20-byte record.
inline constexpr RecordField ZoneActive{0, 1, "active"};
// Bytes 1 to 3 after the active flag are unnamed, so the four-byte fields start at 4.
inline constexpr RecordField ZoneDew{4, 4, "dew point zone"};
inline constexpr RecordField ZoneLower{8, 4, "lower temperature"};
inline constexpr RecordField ZoneUpper{12, 4, "upper temperature"};
inline constexpr RecordField ZoneColour{16, 4, "colour"};
inline constexpr std::array kZoneFields{ZoneActive, ZoneDew, ZoneLower, ZoneUpper, ZoneColour};
// These are checked against kZoneSize because their offsets lie inside one zone. A field past byte
// 20 would reach into the next zone.
static_assert(FieldsFitApart(kZoneFields, kZoneSize));
} // namespace ThermPalLayout

// EXIF data of a JPEG picture, with the GPS block.
namespace ExifLayout {
// ExifPresent is the last named byte, and bytes 1801 to 1807 are unnamed.
inline constexpr std::size_t kSize = 1808;

inline constexpr RecordField CameraMake{0, 32, "camera make"};
inline constexpr RecordField CameraModel{32, 40, "camera model"};
inline constexpr RecordField DateTime{72, 20, "date and time"};
inline constexpr RecordField Height{92, 4, "height"};
inline constexpr RecordField Width{96, 4, "width"};
inline constexpr RecordField Orientation{100, 4, "orientation"};
inline constexpr RecordField IsColor{104, 4, "colour flag"};
inline constexpr RecordField Process{108, 4, "JPEG process marker"};
inline constexpr RecordField FlashUsed{112, 4, "flash"};
inline constexpr RecordField FocalLength{116, 4, "focal length"};
inline constexpr RecordField ExposureTime{120, 4, "exposure time"};
inline constexpr RecordField ApertureFNumber{124, 4, "aperture number"};
inline constexpr RecordField SubjectDistance{128, 4, "subject distance"};
inline constexpr RecordField CcdWidth{132, 4, "CCD width"};
inline constexpr RecordField ExposureBias{136, 4, "exposure bias"};
inline constexpr RecordField WhiteBalance{140, 4, "white balance"};
inline constexpr RecordField MeteringMode{144, 4, "metering mode"};
inline constexpr RecordField ExposureProgram{148, 4, "exposure program"};
inline constexpr RecordField IsoEquivalent{152, 4, "ISO equivalent"};
inline constexpr RecordField CompressionLevel{156, 4, "compression level"};
inline constexpr RecordField XResolution{160, 4, "X resolution"};
inline constexpr RecordField YResolution{164, 4, "Y resolution"};
inline constexpr RecordField ResolutionUnit{168, 4, "resolution unit"};
inline constexpr RecordField Brightness{172, 4, "brightness"};
// 1,000 bytes of comment, so SetText keeps at most 999 characters.
inline constexpr RecordField Comments{176, 1000, "comment"};
inline constexpr RecordField GpsPresent{1176, 1, "GPS present"};
// Starts right after the one-byte GpsPresent, so it does not sit on a four-byte boundary.
// LatitudeRef follows at 1181, and bytes 1185 to 1187 are unnamed before Latitude.
inline constexpr RecordField GpsVersion{1177, 4, "GPS version"};
inline constexpr RecordField LatitudeRef{1181, 4, "latitude reference"};
// Three four-byte values, degrees, minutes and seconds, at indexes 0 to 2. Longitude and TimeStamp
// use the same shape.
inline constexpr RecordField Latitude{1188, 12, "latitude d, m, s"};
inline constexpr RecordField LongitudeRef{1200, 4, "longitude reference"};
inline constexpr RecordField Longitude{1204, 12, "longitude d, m, s"};
inline constexpr RecordField AltitudeRef{1216, 1, "altitude reference"};
inline constexpr RecordField Altitude{1220, 4, "altitude"};
inline constexpr RecordField TimeStamp{1224, 12, "GPS time h, m, s"};
inline constexpr RecordField Satellites{1236, 200, "satellites"};
inline constexpr RecordField Status{1436, 4, "status"};
inline constexpr RecordField MeasureMode{1440, 4, "measure mode"};
inline constexpr RecordField Dop{1444, 4, "DOP"};
inline constexpr RecordField SpeedRef{1448, 4, "speed reference"};
inline constexpr RecordField Speed{1452, 4, "speed"};
inline constexpr RecordField TrackRef{1456, 4, "track reference"};
inline constexpr RecordField Track{1460, 4, "track"};
inline constexpr RecordField MapDatum{1464, 20, "map datum"};
inline constexpr RecordField ProcessingMethod{1484, 100, "processing method"};
inline constexpr RecordField AreaInformation{1584, 100, "area information"};
inline constexpr RecordField DateStamp{1684, 16, "GPS date stamp"};
inline constexpr RecordField LatitudeText{1700, 30, "latitude text"};
inline constexpr RecordField LongitudeText{1730, 30, "longitude text"};
inline constexpr RecordField AltitudeText{1760, 40, "altitude text"};
inline constexpr RecordField ExifPresent{1800, 1, "EXIF present"};

inline constexpr std::array kFields{CameraMake,      CameraModel,
                                    DateTime,        Height,
                                    Width,           Orientation,
                                    IsColor,         Process,
                                    FlashUsed,       FocalLength,
                                    ExposureTime,    ApertureFNumber,
                                    SubjectDistance, CcdWidth,
                                    ExposureBias,    WhiteBalance,
                                    MeteringMode,    ExposureProgram,
                                    IsoEquivalent,   CompressionLevel,
                                    XResolution,     YResolution,
                                    ResolutionUnit,  Brightness,
                                    Comments,        GpsPresent,
                                    GpsVersion,      LatitudeRef,
                                    Latitude,        LongitudeRef,
                                    Longitude,       AltitudeRef,
                                    Altitude,        TimeStamp,
                                    Satellites,      Status,
                                    MeasureMode,     Dop,
                                    SpeedRef,        Speed,
                                    TrackRef,        Track,
                                    MapDatum,        ProcessingMethod,
                                    AreaInformation, DateStamp,
                                    LatitudeText,    LongitudeText,
                                    AltitudeText,    ExifPresent};
static_assert(FieldsFitApart(kFields, kSize));
} // namespace ExifLayout

// A voice note: a fixed header, then the samples (16-bit mono, 8 kHz).
namespace VoiceLayout {
// The header holds only the sample count, and the samples follow it.
inline constexpr std::size_t kHeaderSize = 4;
// At 8,000 samples a second and two bytes a sample, a count of 16,000 is two seconds and 32,000
// bytes after the 4-byte header.
inline constexpr std::size_t kSampleRate = 8000;
inline constexpr RecordField SampleCount{0, 4, "sample count"};
inline constexpr std::array kFields{SampleCount};
// One field covering the whole header, checked the same way as the larger records.
static_assert(FieldsFitApart(kFields, kHeaderSize));
} // namespace VoiceLayout

/*
 * Writes EXIF metadata into JPEG files with the Exiv2 library, taking the values from an image's
 * EXIF record. TagJpegFile copies the source record and lets FillExifGeoData complete it from a
 * SIT image's set-up, then hands it to WriteJpegExif. WriteJpegExif opens the file, drops all its
 * EXIF tags, has SetTags set them again from the record, and writes the file back. The helpers in
 * the anonymous namespace turn the record's numbers into the unsigned, signed, short and rational
 * types the tags need. PrepareExifForThreads must have run once before writes start from several
 * threads.
 */
#include "app/core/JpegExif.h"

#include "app/core/CFileName.h"
#include "app/core/Utilities.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/records/GeoData.h"

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

namespace {

// Longest camera model taken from the controller name; longer names are cut.
constexpr std::size_t kModelChars = 40;

// Unsigned EXIF fields take the value's size; the sign travels in the
// reference tags. NaN and out-of-range values become 0 or the largest value.
std::uint32_t Unsigned(double v) {
    // Examples: -12.7 gives 12, 5e9 gives 4294967295, and NaN gives 0.
    if (!std::isfinite(v))
        return 0;
    v = std::fabs(v);
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

std::int32_t Signed(double v) {
    if (!std::isfinite(v))
        return 0;
    // Clamped at both ends and truncated toward zero, so 72.9 gives 72 and -1e12 gives the int32
    // minimum.
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::uint16_t Short(double v) {
    const std::uint32_t u = Unsigned(v);
    // The value is capped at 65535; for example, orientation 3 stays 3.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(u, 0xffff));
}

Exiv2::URational Rational(double v, std::uint32_t den) {
    // The value is scaled by den and truncated, so Rational(1.237, 100) is 123/100.
    return {Unsigned(v * den), den};
}

void AddRationals(Exiv2::ExifData& ed, const char* key,
                  std::initializer_list<Exiv2::URational> values) {
    // Degrees, minutes and seconds (or hours, minutes and seconds) go into one tag, so all parts
    // are collected in one value before it is set.
    Exiv2::URationalValue v;
    for (const auto& r : values)
        v.value_.push_back(r);
    ed[key].setValue(&v);
}

void AddBytes(Exiv2::ExifData& ed, const char* key, std::initializer_list<std::uint8_t> bytes) {
    // GPSVersionID and GPSAltitudeRef are byte tags, so the bytes are read into an unsignedByte
    // value.
    Exiv2::DataValue v(Exiv2::unsignedByte);
    std::vector<Exiv2::byte> b(bytes.begin(), bytes.end());
    v.read(b.data(), static_cast<long>(b.size()));
    ed[key].setValue(&v);
}

void SetTags(Exiv2::ExifData& ed, const tag_ExifInfo& e) {
    ed["Exif.Image.Make"] = e.GetCameraMake();
    ed["Exif.Image.Model"] = e.GetCameraModel();
    ed["Exif.Image.Software"] = std::string("QUVA-RT GPS add-on");
    ed["Exif.Image.Copyright"] = std::string("Brellin");
    ed["Exif.Image.ImageWidth"] = Unsigned(e.GetWidth());
    ed["Exif.Image.ImageLength"] = Unsigned(e.GetHeight());
    ed["Exif.Image.Orientation"] = Short(e.GetOrientation());
    ed["Exif.Image.XResolution"] = Exiv2::Rational(Signed(e.GetXResolution()), 1);
    ed["Exif.Image.YResolution"] = Exiv2::Rational(Signed(e.GetYResolution()), 1);
    ed["Exif.Image.ResolutionUnit"] = Short(e.GetResolutionUnit());
    ed["Exif.Image.DateTime"] = e.GetDateTime();
    ed["Exif.Photo.DateTimeOriginal"] = e.GetDateTime();
    ed["Exif.Photo.DateTimeDigitized"] = e.GetDateTime();
    ed["Exif.Photo.SubjectDistance"] = Short(e.GetSubjectDistance());
    ed["Exif.Photo.MeteringMode"] = Short(e.GetMeteringMode());
    ed["Exif.Photo.ExposureProgram"] = Short(e.GetExposureProgram());
    ed["Exif.Photo.UserComment"] = std::string("Image generated from QUVA");
    // Records without a position get no GPS tags at all; the tags above are already set.
    if (!e.GetGpsPresent())
        return;

    const auto ver = e.GetGpsVersion();
    AddBytes(ed, "Exif.GPSInfo.GPSVersionID", {ver[0], ver[1], ver[2], ver[3]});
    // Below sea level is reference 1 with the depth as a positive value; an
    // unsigned rational cannot hold a negative altitude.
    const float altitude = e.GetAltitude();
    // Example: an altitude of -35.5 gives reference 1 and a GPSAltitude of 3550/100.
    const std::uint8_t altitudeRef =
        altitude < 0 ? 1 : static_cast<std::uint8_t>(e.GetAltitudeRef());
    AddBytes(ed, "Exif.GPSInfo.GPSAltitudeRef", {altitudeRef});
    ed["Exif.GPSInfo.GPSLatitudeRef"] = e.GetLatitudeRef();
    ed["Exif.GPSInfo.GPSLongitudeRef"] = e.GetLongitudeRef();
    const auto lon = e.GetLongitude();
    // Degrees and minutes are whole numbers, while seconds keep hundredths after rounding: 12.346
    // s becomes 1235/100.
    AddRationals(ed, "Exif.GPSInfo.GPSLongitude",
                 {Rational(lon[0], 1),
                  Rational(lon[1], 1),
                  {Unsigned(RoundNearest(static_cast<double>(lon[2]) * 100.0)), 100}});
    const auto lat = e.GetLatitude();
    AddRationals(ed, "Exif.GPSInfo.GPSLatitude",
                 {Rational(lat[0], 1),
                  Rational(lat[1], 1),
                  {Unsigned(RoundNearest(static_cast<double>(lat[2]) * 100.0)), 100}});
    ed["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(Unsigned(std::fabs(altitude) * 100.0), 100);
    const auto time = e.GetTimeStamp();
    AddRationals(ed, "Exif.GPSInfo.GPSTimeStamp",
                 {Rational(time[0], 1), Rational(time[1], 1), Rational(time[2], 1)});
    ed["Exif.GPSInfo.GPSDateStamp"] = e.GetDateStamp();
    ed["Exif.GPSInfo.GPSSpeedRef"] = e.GetSpeedRef();
    ed["Exif.GPSInfo.GPSSpeed"] = Rational(e.GetSpeed(), 1);
    ed["Exif.GPSInfo.GPSTrackRef"] = e.GetTrackRef();
    ed["Exif.GPSInfo.GPSTrack"] = Rational(e.GetTrack(), 1);
    ed["Exif.GPSInfo.GPSImgDirectionRef"] = e.GetTrackRef();
    ed["Exif.GPSInfo.GPSImgDirection"] = Rational(e.GetTrack(), 10);
    ed["Exif.GPSInfo.GPSDOP"] = Rational(e.GetDop(), 100);
    ed["Exif.GPSInfo.GPSSatellites"] = e.GetSatellites();
    ed["Exif.GPSInfo.GPSStatus"] = e.GetStatus();
    ed["Exif.GPSInfo.GPSMeasureMode"] = e.GetMeasureMode();
    ed["Exif.GPSInfo.GPSMapDatum"] = e.GetMapDatum();
}

} // namespace

bool FillExifGeoData(const CxImage& image, tag_ExifInfo& exif) {
    const TSETUP_DATA* setup = image.GetTSETUPData();
    // All three are needed: the SIT format, the set-up to read from, and an EXIF record on the
    // image.
    if (!image.IsFormatSIT() || !setup || !image.GetEXIFData())
        return false;
    exif.SetExifPresent(true);
    exif.SetCameraMake("NEC");
    // substr keeps names up to kModelChars characters whole and cuts longer ones.
    exif.SetCameraModel(setup->GetControllerName().substr(0, kModelChars));
    exif.SetWidth(static_cast<int>(image.GetWidth()));
    exif.SetHeight(static_cast<int>(image.GetHeight()));
    // The GPS fields come from the set-up's free text; the true result does not depend on whether
    // that text held a position block.
    ReadGeoDataBlock(setup->GetFreeText(), exif);
    return true;
}

void SetExifGeoData(CxImage* image) {
    if (!image || !image->GetEXIFData())
        return;
    // The record is filled on a copy and written back only on success, so a refused image keeps
    // its record untouched.
    tag_ExifInfo exif = *image->GetEXIFData();
    if (FillExifGeoData(*image, exif))
        *image->GetEXIFData() = exif;
}

void PrepareExifForThreads() {
    static std::mutex xmpMutex;
    static std::once_flag once;
    // call_once installs the lock callback only the first time; the callback locks or unlocks the
    // static mutex as the library asks, and the mutex lives as long as the program.
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(
            [](void* data, bool lock) {
                auto* m = static_cast<std::mutex*>(data);
                if (lock)
                    m->lock();
                else
                    m->unlock();
            },
            &xmpMutex);
    });
}

JpegExifResult WriteJpegExif(const std::string& path, const tag_ExifInfo& exif) {
    // A missing file counts as Skipped, not Failed, so callers treat it as nothing to tag.
    if (!exif.GetExifPresent() || !CFileName(path).Exist())
        return {JpegExifStatus::Skipped, {}};
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get())
            return {JpegExifStatus::Failed, path + ": not an image file"};
        image->readMetadata();
        Exiv2::ExifData& ed = image->exifData();
        // Every existing tag is dropped, so the file ends up with only the tags SetTags writes.
        ed.clear();
        SetTags(ed, exif);
        image->writeMetadata();
        return {JpegExifStatus::Written, {}};
    } catch (const std::exception& e) {
        return {JpegExifStatus::Failed, path + ": " + e.what()};
    } catch (...) {
        return {JpegExifStatus::Failed, path + ": unknown error of the EXIF library"};
    }
}

JpegExifResult TagJpegFile(const std::string& path, const CxImage& source) {
    const tag_ExifInfo* record = source.GetEXIFData();
    if (!record)
        return {JpegExifStatus::Skipped, {}};
    tag_ExifInfo exif = *record;
    // The result is ignored, so a record of a non-SIT image is still written as it stands.
    FillExifGeoData(source, exif);
    return WriteJpegExif(path, exif);
}

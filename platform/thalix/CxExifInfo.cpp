/*
 * Reads EXIF metadata out of a JPEG into tag_ExifInfo. DecodeExif walks the marker segments up to
 * the first frame header and keeps the first APP1 block marked as Exif. ReadTiff parses that block
 * as TIFF: directory 0 first, then the Exif and GPS directories it points to, passing each entry
 * to a per-directory reader. Width, height, colour and process come from the frame header. A
 * successful parse is stored in m_exif and m_info, and FLIR or NEC thermal blocks are copied to
 * their targets when found.
 */
#include "platform/thalix/CxExifInfo.h"

#include "app/imaging/ByteOrder.h"
#include "app/imaging/IrExif.h"
#include "app/imaging/JpegSegments.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/flir/FlirFile.h"
#include "platform/thalix/records/GeoData.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kApp1 = 0xE1;
constexpr char kExifId[] = "Exif\0"; // with the terminator: "Exif\0\0"
constexpr std::size_t kExifIdLen = 6;
constexpr std::size_t kEntrySize = 12;

// Directory pointers and the tags read from each directory.
enum Tag : std::uint16_t {
    ImageDescriptionTag = 0x010E,
    MakeTag = 0x010F,
    ModelTag = 0x0110,
    OrientationTag = 0x0112,
    XResolutionTag = 0x011A,
    YResolutionTag = 0x011B,
    ResolutionUnitTag = 0x0128,
    DateTimeTag = 0x0132,
    ExifIfdTag = 0x8769,
    GpsIfdTag = 0x8825,

    ExposureTimeTag = 0x829A,
    FNumberTag = 0x829D,
    ExposureProgramTag = 0x8822,
    IsoTag = 0x8827,
    DateTimeOriginalTag = 0x9003,
    CompressedBitsTag = 0x9102,
    ApertureValueTag = 0x9202,
    BrightnessTag = 0x9203,
    ExposureBiasTag = 0x9204,
    SubjectDistanceTag = 0x9206,
    MeteringModeTag = 0x9207,
    FlashTag = 0x9209,
    FocalLengthTag = 0x920A,
    UserCommentTag = 0x9286,
    ExifImageWidthTag = 0xA002,
    FocalPlaneXResTag = 0xA20E,
    FocalPlaneUnitTag = 0xA210,
    WhiteBalanceTag = 0xA403,
};

enum GpsTag : std::uint16_t {
    GpsVersion = 0x00,
    GpsLatitudeRef = 0x01,
    GpsLatitude = 0x02,
    GpsLongitudeRef = 0x03,
    GpsLongitude = 0x04,
    GpsAltitudeRef = 0x05,
    GpsAltitude = 0x06,
    GpsTimeStamp = 0x07,
    GpsSatellites = 0x08,
    GpsStatus = 0x09,
    GpsMeasureMode = 0x0A,
    GpsDop = 0x0B,
    GpsSpeedRef = 0x0C,
    GpsSpeed = 0x0D,
    GpsTrackRef = 0x0E,
    GpsTrack = 0x0F,
    GpsMapDatum = 0x12,
    GpsProcessingMethod = 0x1B,
    GpsAreaInformation = 0x1C,
    GpsDateStamp = 0x1D,
};

// Bytes per value of each TIFF field type. 0 marks a type this reader does not know, and Directory
// drops such entries.
std::size_t TypeSize(std::uint16_t type) {
    switch (type) {
    case 1: // byte
    case 2: // ASCII
    case 6: // signed byte
    case 7: // undefined
        return 1;
    case 3: // short
    case 8: // signed short
        return 2;
    case 4:  // long
    case 9:  // signed long
    case 11: // float
    case 13: // directory offset
        return 4;
    case 5:  // rational
    case 10: // signed rational
    case 12: // double
        return 8;
    default:
        return 0;
    }
}

struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    Bytes data; // count values, inside the block
};

// A view over the TIFF bytes, in which every offset counts from the block's first byte, the
// byte-order mark. It holds no copy, so the JPEG bytes must outlive it and the entries it returns.
class TiffBlock {
public:
    TiffBlock(Bytes bytes, bool littleEndian) : m_b(bytes), m_le(littleEndian) {}

    std::uint16_t U16(std::size_t at) const {
        return LoadOrdered<std::uint16_t>(m_b.data() + at, m_le);
    }
    std::uint32_t U32(std::size_t at) const {
        return LoadOrdered<std::uint32_t>(m_b.data() + at, m_le);
    }

    // The entries of the directory at offset; nullopt when it lies outside
    // the block. Entries of unknown types or whose values lie outside are left out.
    std::optional<std::vector<Entry>> Directory(std::uint32_t offset) const {
        // Layout: a 2-byte count, then 12-byte entries of tag, type, count and a 4-byte value
        // field.
        if (!InRange(m_b.size(), offset, 2))
            return std::nullopt;
        const std::size_t count = U16(offset);
        if (!InRange(m_b.size(), offset + 2, count * kEntrySize))
            return std::nullopt;
        std::vector<Entry> entries;
        entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = offset + 2 + i * kEntrySize;
            Entry e{U16(at), U16(at + 2), U32(at + 4), {}};
            // Computed in 64 bits, so a huge count cannot wrap before the range check.
            const std::uint64_t size = std::uint64_t{TypeSize(e.type)} * e.count;
            if (size == 0)
                continue;
            std::size_t from = at + 8;
            // Values of up to 4 bytes sit in the entry's own 4-byte field; larger ones sit at the
            // offset stored there. For example, two shorts (4 bytes) are inline, while one
            // rational (8 bytes) is elsewhere.
            if (size > 4)
                from = U32(at + 8);
            if (!InRange(m_b.size(), from, static_cast<std::size_t>(size)))
                continue;
            e.data = m_b.subspan(from, static_cast<std::size_t>(size));
            entries.push_back(e);
        }
        return entries;
    }

    // Value i of a numeric entry; nullopt past its count, for texts and for
    // a fraction over zero.
    std::optional<double> Number(const Entry& e, std::size_t i = 0) const {
        if (i >= e.count)
            return std::nullopt;
        // Value i starts i type-sizes into the entry's data, which Directory sized to exactly
        // count values.
        const std::uint8_t* p = e.data.data() + i * TypeSize(e.type);
        switch (e.type) {
        case 1:
            return p[0];
        case 6:
            return static_cast<std::int8_t>(p[0]);
        case 3:
            return LoadOrdered<std::uint16_t>(p, m_le);
        case 8:
            return static_cast<std::int16_t>(LoadOrdered<std::uint16_t>(p, m_le));
        case 4:
        case 13:
            return LoadOrdered<std::uint32_t>(p, m_le);
        case 9:
            return static_cast<std::int32_t>(LoadOrdered<std::uint32_t>(p, m_le));
        case 5:
        case 10: {
            const std::uint32_t n = LoadOrdered<std::uint32_t>(p, m_le);
            const std::uint32_t d = LoadOrdered<std::uint32_t>(p + 4, m_le);
            if (d == 0)
                return std::nullopt;
            if (e.type == 5)
                return static_cast<double>(n) / d;
            // A signed rational reads both halves as signed, so 0xFFFFFFFF over 2 gives -0.5.
            return static_cast<double>(static_cast<std::int32_t>(n)) / static_cast<std::int32_t>(d);
        }
        case 11:
            return std::bit_cast<float>(LoadOrdered<std::uint32_t>(p, m_le));
        case 12:
            return std::bit_cast<double>(LoadOrdered<std::uint64_t>(p, m_le));
        default:
            return std::nullopt;
        }
    }

private:
    Bytes m_b;
    bool m_le;
};

// Text up to its terminator, without the trailing blanks some cameras pad with.
std::string Text(const Entry& e) {
    // For example, "Canon  " followed by zero bytes gives "Canon". Data without a terminator is
    // kept whole before trimming.
    std::string s(reinterpret_cast<const char*>(e.data.data()), e.data.size());
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Texts of undefined type start with an 8-byte character-set code; only ASCII
// (or an unnamed set) is kept.
std::string CodedText(const Entry& e) {
    if (e.data.size() < 8)
        return {};
    const std::string code(reinterpret_cast<const char*>(e.data.data()), 8);
    if (code != std::string("ASCII\0\0\0", 8) && code != std::string(8, '\0'))
        return {};
    Entry rest = e;
    rest.data = e.data.subspan(8);
    return Text(rest);
}

int ToInt(double v) {
    // Written as a negated range test so that NaN, which fails every comparison, also gives 0, as
    // do values beyond int.
    if (!(v >= INT_MIN && v <= INT_MAX))
        return 0;
    return static_cast<int>(v);
}

float ToFloat(double v) {
    if (std::isnan(v))
        return 0.0f;
    // Infinities and values too large for float are clamped to ±FLT_MAX.
    return static_cast<float>(
        std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Three values such as degrees, minutes and seconds; a value past the entry's count or unreadable
// becomes 0.
tag_ExifInfo::Triple Triple(const TiffBlock& t, const Entry& e) {
    tag_ExifInfo::Triple v{};
    for (std::size_t i = 0; i < 3; ++i)
        v[i] = ToFloat(t.Number(e, i).value_or(0.0));
    return v;
}

// Collects the values the CCD width needs, which may come in any order within the Exif directory.
struct CcdData {
    double planeXRes = 0;
    double unitMm = 25.4; // inches unless the file says otherwise
    double imageWidth = 0;
};

void ReadImageTag(const TiffBlock& t, const Entry& e, tag_ExifInfo& x) {
    const std::optional<double> v = t.Number(e);
    switch (e.tag) {
    case MakeTag:
        x.SetCameraMake(Text(e));
        break;
    case ModelTag:
        x.SetCameraModel(Text(e));
        break;
    case DateTimeTag:
        // Fills only an empty date. ReadTiff reads this directory first, and a DateTimeOriginal
        // from the Exif directory later replaces it.
        if (x.GetDateTime().empty())
            x.SetDateTime(Text(e));
        break;
    case OrientationTag:
        if (v)
            x.SetOrientation(ToInt(*v));
        break;
    case XResolutionTag:
        if (v)
            x.SetXResolution(ToFloat(*v));
        break;
    case YResolutionTag:
        if (v)
            x.SetYResolution(ToFloat(*v));
        break;
    case ResolutionUnitTag:
        if (v)
            x.SetResolutionUnit(ToFloat(*v));
        break;
    default:
        break;
    }
}

void ReadExifTag(const TiffBlock& t, const Entry& e, tag_ExifInfo& x, CcdData& ccd) {
    const std::optional<double> v = t.Number(e);
    switch (e.tag) {
    case DateTimeOriginalTag:
        // The moment of the shot wins over the file's last change.
        if (const std::string s = Text(e); !s.empty())
            x.SetDateTime(s);
        break;
    case UserCommentTag:
        x.SetComments(CodedText(e));
        break;
    default:
        break;
    }
    if (!v)
        return;
    switch (e.tag) {
    case ExposureTimeTag:
        x.SetExposureTime(ToFloat(*v));
        break;
    case FNumberTag:
        x.SetApertureFNumber(ToFloat(*v));
        break;
    case ApertureValueTag:
        // An APEX value; the f-number, when also given, is read as written.
        if (x.GetApertureFNumber() == 0.0f && *v < 64)
            x.SetApertureFNumber(ToFloat(std::pow(std::sqrt(2.0), *v)));
        break;
    case ExposureProgramTag:
        x.SetExposureProgram(ToInt(*v));
        break;
    case IsoTag:
        x.SetIsoEquivalent(ToInt(*v));
        break;
    case CompressedBitsTag:
        x.SetCompressionLevel(ToFloat(*v));
        break;
    case BrightnessTag:
        x.SetBrightness(ToFloat(*v));
        break;
    case ExposureBiasTag:
        x.SetExposureBias(ToFloat(*v));
        break;
    case SubjectDistanceTag:
        x.SetSubjectDistance(ToFloat(*v));
        break;
    case MeteringModeTag:
        x.SetMeteringMode(ToInt(*v));
        break;
    case FlashTag:
        x.SetFlashUsed(ToInt(*v));
        break;
    case FocalLengthTag:
        x.SetFocalLength(ToFloat(*v));
        break;
    case WhiteBalanceTag:
        x.SetWhiteBalance(ToInt(*v));
        break;
    case ExifImageWidthTag:
        ccd.imageWidth = *v;
        break;
    case FocalPlaneXResTag:
        ccd.planeXRes = *v;
        break;
    case FocalPlaneUnitTag:
        // Unit codes 3, 4 and 5 are centimetres, millimetres and micrometres; any other code is
        // taken as inches.
        switch (ToInt(*v)) {
        case 3:
            ccd.unitMm = 10.0;
            break;
        case 4:
            ccd.unitMm = 1.0;
            break;
        case 5:
            ccd.unitMm = 0.001;
            break;
        default:
            ccd.unitMm = 25.4;
            break;
        }
        break;
    default:
        break;
    }
}

void ReadGpsTag(const TiffBlock& t, const Entry& e, tag_ExifInfo& x) {
    const std::optional<double> v = t.Number(e);
    switch (e.tag) {
    case GpsVersion:
        // Needs four one-byte values; a shorter version entry, or one with wider values, is
        // ignored.
        if (e.count >= 4 && TypeSize(e.type) == 1)
            x.SetGpsVersion({e.data[0], e.data[1], e.data[2], e.data[3]});
        break;
    case GpsLatitudeRef:
        x.SetLatitudeRef(Text(e));
        break;
    case GpsLatitude:
        x.SetLatitude(Triple(t, e));
        break;
    case GpsLongitudeRef:
        x.SetLongitudeRef(Text(e));
        break;
    case GpsLongitude:
        x.SetLongitude(Triple(t, e));
        break;
    case GpsAltitudeRef:
        if (v)
            x.SetAltitudeRef(ToInt(*v) & 0xFF);
        break;
    case GpsAltitude:
        if (v)
            x.SetAltitude(ToFloat(*v));
        break;
    case GpsTimeStamp:
        x.SetTimeStamp(Triple(t, e));
        break;
    case GpsSatellites:
        x.SetSatellites(Text(e));
        break;
    case GpsStatus:
        x.SetStatus(Text(e));
        break;
    case GpsMeasureMode:
        x.SetMeasureMode(Text(e));
        break;
    case GpsDop:
        if (v)
            x.SetDop(ToFloat(*v));
        break;
    case GpsSpeedRef:
        x.SetSpeedRef(Text(e));
        break;
    case GpsSpeed:
        if (v)
            x.SetSpeed(ToFloat(*v));
        break;
    case GpsTrackRef:
        x.SetTrackRef(Text(e));
        break;
    case GpsTrack:
        if (v)
            x.SetTrack(ToFloat(*v));
        break;
    case GpsMapDatum:
        x.SetMapDatum(Text(e));
        break;
    case GpsProcessingMethod:
        x.SetProcessingMethod(CodedText(e));
        break;
    case GpsAreaInformation:
        x.SetAreaInformation(CodedText(e));
        break;
    case GpsDateStamp:
        x.SetDateStamp(Text(e));
        break;
    default:
        break;
    }
}

// The TIFF structure after "Exif\0\0" into x.
ExifResult ReadTiff(Bytes b, tag_ExifInfo& x) {
    // The 8-byte header holds the byte-order mark, the number 42 and the offset of directory 0.
    if (b.size() < 8)
        return ExifResult::Fail(ExifStatus::BadExif, "Exif block shorter than its TIFF header");
    bool le = false;
    if (b[0] == 'I' && b[1] == 'I')
        le = true;
    else if (!(b[0] == 'M' && b[1] == 'M'))
        return ExifResult::Fail(ExifStatus::BadExif, "Exif block of unknown byte order");
    const TiffBlock t(b, le);
    if (t.U16(2) != 42)
        return ExifResult::Fail(ExifStatus::BadExif, "Exif block without the TIFF mark");
    const auto ifd0 = t.Directory(t.U32(4));
    if (!ifd0)
        return ExifResult::Fail(ExifStatus::BadExif, "Exif directory outside its block");

    std::optional<std::uint32_t> exifAt, gpsAt;
    for (const Entry& e : *ifd0) {
        ReadImageTag(t, e, x);
        // Only a single LONG or IFD value counts as a pointer. Number always yields a value for
        // such an entry, so the dereference below has one.
        const bool pointer = (e.type == 4 || e.type == 13) && e.count == 1;
        if (pointer && e.tag == ExifIfdTag)
            exifAt = static_cast<std::uint32_t>(*t.Number(e));
        if (pointer && e.tag == GpsIfdTag)
            gpsAt = static_cast<std::uint32_t>(*t.Number(e));
    }
    // Each directory is read once, so pointers that loop back cannot recurse.
    CcdData ccd;
    if (exifAt)
        if (const auto dir = t.Directory(*exifAt))
            for (const Entry& e : *dir)
                ReadExifTag(t, e, x, ccd);
    // Millimetres across the sensor: 3000 pixels wide at 2000 pixels per inch gives 3000 × 25.4 /
    // 2000 = 38.1.
    if (ccd.planeXRes > 0 && ccd.imageWidth > 0)
        x.SetCcdWidth(ToFloat(ccd.imageWidth * ccd.unitMm / ccd.planeXRes));
    if (gpsAt)
        if (const auto dir = t.Directory(*gpsAt); dir && !dir->empty()) {
            for (const Entry& e : *dir)
                ReadGpsTag(t, e, x);
            x.SetGpsPresent(true);
            SetGpsDisplayTexts(x);
        }
    // Reached even when the Exif or GPS directory is missing or out of range; only a bad header or
    // a bad directory 0 fails.
    x.SetExifPresent(true);
    return {};
}

// Appends n bytes of the file; false when it ends first.
bool Append(CxFile& f, std::vector<std::uint8_t>& out, std::size_t n) {
    const std::size_t at = out.size();
    // Resized to what was actually read, so a short read keeps the bytes that did arrive.
    out.resize(at + n);
    const std::size_t got = f.Read(out.data() + at, 1, n);
    out.resize(at + got);
    return got == n;
}

// Copies the marker segments from the start of the image up to its first
// scan. Stops early at the end of the file, at bytes that are no marker or
// past the size limit; the parse then says what is missing.
void ReadHeader(CxFile& f, std::vector<std::uint8_t>& out) {
    using Kind = jpeg::Segment::Kind;
    // A file that does not start with the start-of-image marker stops at two bytes, and the parse
    // then reports NotJpeg.
    if (!Append(f, out, 2) || out[0] != 0xFF || out[1] != 0xD8)
        return;
    std::size_t pos = 2;
    for (;;) {
        const jpeg::Segment s = jpeg::At(out, pos);
        // The segment at pos needs bytes not yet read, so this reads up to s.next and looks at the
        // same position again.
        if (s.kind == Kind::Short || s.kind == Kind::Truncated) {
            if (!Append(f, out, s.next - out.size()))
                return;
            continue;
        }
        if (s.kind != Kind::Payload && s.kind != Kind::Standalone)
            return;
        pos = s.next;
        // Checked where a marker starts, not between fill bytes.
        if (s.marker != 0xFF && pos >= CxImageJPG::CxExifInfo::kMaxHeaderBytes)
            return;
    }
}

} // namespace

ExifResult CxImageJPG::CxExifInfo::DecodeExif(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return ExifResult::Fail(ExifStatus::NotJpeg, "not a JPEG file");
    std::optional<Bytes> exifBlock, frame;
    std::uint8_t process = 0;
    // The callback returns false to stop the walk. Only the first Exif APP1 is kept.
    const jpeg::Segment end = jpeg::Walk(jpeg, [&](std::uint8_t marker, Bytes payload) {
        if (!exifBlock && marker == kApp1 && payload.size() >= kExifIdLen &&
            std::memcmp(payload.data(), kExifId, kExifIdLen) == 0)
            exifBlock = payload.subspan(kExifIdLen);
        if (jpeg::IsFrameMarker(marker)) {
            frame = payload;
            process = marker;
            return false; // the Exif block comes before the frame
        }
        return true;
    });
    if (end.Broken())
        return ExifResult::Fail(ExifStatus::Truncated, "JPEG marker segment runs past the end");
    if (!exifBlock)
        return ExifResult::Fail(ExifStatus::NoExif, "JPEG without EXIF data");
    // The frame payload is precision (1 byte), height and width (2 bytes each, big-endian) and the
    // component count, so it needs at least 6 bytes.
    if (!frame || frame->size() < 6)
        return ExifResult::Fail(ExifStatus::NoFrame, "JPEG without a frame header");

    tag_ExifInfo x;
    if (ExifResult r = ReadTiff(*exifBlock, x); !r.ok())
        return r;
    const Bytes f = *frame;
    x.SetHeight(LoadBE<std::uint16_t>(f.data() + 1));
    x.SetWidth(LoadBE<std::uint16_t>(f.data() + 3));
    // More than one component means colour.
    x.SetIsColor(f[5] > 1 ? 1 : 0);
    // The frame marker itself is stored as the process.
    x.SetProcess(process);

    // Stored only after the whole parse has succeeded, so a failure leaves m_exif and m_info as
    // they were.
    m_exif = x;
    if (m_info)
        *m_info = x;
    // A broken radiometric block does not spoil the EXIF data; its target
    // just stays as it was.
    if (m_fff && irexif::Detect(jpeg) == irexif::kFff) {
        std::vector<std::uint8_t> fff;
        if (FlirFile::ExtractFff(jpeg, fff).ok()) {
            m_fff->bytes = std::move(fff);
            m_fff->pos = 0;
        }
    }
    // Each target is filled only when the JPEG is detected as that kind and its block extracts.
    // flag is the block's first byte, or 0 for an empty block.
    if (m_nec && irexif::Detect(jpeg) == irexif::kNec) {
        std::vector<std::uint8_t> block;
        std::string error;
        if (irexif::ExtractNec(jpeg, block, error)) {
            m_nec->flag = block.empty() ? 0 : block[0];
            m_nec->bytes = std::move(block);
        }
    }
    return {};
}

// Reads only the marker segments before the first scan, not the whole file, then parses those
// bytes like an in-memory JPEG.
ExifResult CxImageJPG::CxExifInfo::DecodeExif(CxFile* file) {
    if (!file)
        return ExifResult::Fail(ExifStatus::NotJpeg, "no file to read");
    std::vector<std::uint8_t> header;
    ReadHeader(*file, header);
    return DecodeExif(std::span<const std::uint8_t>(header));
}

namespace codecs {
bool DecodeJpegWithExif(CxImage& image, const std::uint8_t* data, std::size_t size) {
    // Fails only when the pixels cannot be decoded.
    if (!DecodeJpegThermal(image, data, size))
        return false;
    // A JPEG without EXIF data or with an unusable block still shows its pixels.
    CxImageJPG::CxExifInfo reader;
    if (reader.DecodeExif(std::span<const std::uint8_t>(data, size)).ok())
        image.SetEXIFData(reader.GetExifInfo());
    return true;
}
} // namespace codecs

bool CxImageJPG::DecodeExif(CxFile* file) {
    CxExifInfo reader;
    // Unlike DecodeJpegWithExif, a missing or unusable Exif block fails here.
    if (const ExifResult r = reader.DecodeExif(file); !r.ok())
        return Fail("JPEG: " + r.message);
    SetEXIFData(reader.GetExifInfo());
    return true;
}

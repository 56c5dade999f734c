/*
 * Reads FLIR radiometric images: gathers the FFF stream spread over JPEG APP1 segments, reads its
 * record directory and fills a FlirImage with raw 16-bit counts, camera calibration, the embedded
 * visual picture and, on request, Celsius temperatures. ReadJpeg runs ExtractFff and then Parse;
 * Parse keeps the pixel buffers, resets the rest and calls ParseInto, which walks the directory,
 * takes the first RawData, CameraInfo and embedded-image records and decodes each. Field reads go
 * through Reader or follow explicit length checks. A failed read leaves the image reset.
 */
#include "platform/thalix/flir/FlirFile.h"

#include "app/imaging/ByteOrder.h"
#include "app/imaging/IrExif.h"
#include "app/imaging/JpegSegments.h"
#include "app/imaging/PngChunks.h"

#include "platform/thalix/flir/FlirRadiometry.h"

#include <png.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Bytes = std::span<const std::uint8_t>;

// Record types as they appear in directory entries; records of any other type are skipped.
constexpr std::uint16_t kRecRawData = 0x01;
constexpr std::uint16_t kRecEmbeddedImage = 0x0e;
constexpr std::uint16_t kRecCameraInfo = 0x20;
// The FFF header holds the version at 20, the directory offset at 24 and the entry count at 28;
// each entry holds its type at 0, offset at 12 and length at 16.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kRecordHeader = 32; // pixel data follows a 32-byte sub-header

// Bounds-checked little/big-endian field access; callers check `ok` once.
struct Reader {
    Bytes b;
    bool le;
    // Goes false on the first U16 or U32 outside the bytes and stays false; such reads return 0,
    // so a run of reads is checked once at its end.
    bool ok = true;

    // Written as n <= size - off after off <= size so that off + n cannot wrap: with size 10, off
    // 8, n 4 the test is 4 <= 2, false.
    bool Has(std::size_t off, std::size_t n) const {
        return off <= b.size() && n <= b.size() - off;
    }
    std::uint16_t U16(std::size_t off) {
        if (!Has(off, 2)) {
            ok = false;
            return 0;
        }
        return LoadOrdered<std::uint16_t>(b.data() + off, le);
    }
    std::uint32_t U32(std::size_t off) {
        if (!Has(off, 4)) {
            ok = false;
            return 0;
        }
        return LoadOrdered<std::uint32_t>(b.data() + off, le);
    }
    // Reinterprets the 32-bit pattern as an IEEE float; out of range it yields 0.0 and clears ok.
    double F32(std::size_t off) {
        const std::uint32_t bits = U32(off);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // Stops at the first NUL or after n bytes; a field beyond the record gives an empty string
    // without clearing ok, so missing text never fails a record.
    std::string Text(std::size_t off, std::size_t n) {
        if (!Has(off, n))
            return {};
        std::string s;
        for (std::size_t i = 0; i < n && b[off + i] != 0; ++i)
            s.push_back(static_cast<char>(b[off + i]));
        return s;
    }
};

// Read without bounds checks; each caller checks the length first.
std::uint16_t Be16(Bytes b, std::size_t off) {
    return LoadBE<std::uint16_t>(b.data() + off);
}
std::uint16_t Le16(Bytes b, std::size_t off) {
    return LoadLE<std::uint16_t>(b.data() + off);
}

// RawData and CameraInfo open with the value 2 in their own byte order.
bool RecordOrder(Bytes rec, bool& le) {
    if (rec.size() < 2)
        return false;
    // Little-endian is tried first: bytes 02 00 read as 2 and set le; bytes 00 02 read
    // little-endian as 512 and match only big-endian.
    if (Le16(rec, 0) == 2)
        le = true;
    else if (Be16(rec, 0) == 2)
        le = false;
    else
        return false;
    return true;
}

std::string Num(long long v) {
    return std::to_string(v);
}

constexpr std::array<std::uint8_t, 8> kPngSig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(Bytes b) {
    return b.size() >= 8 && std::memcmp(b.data(), kPngSig.data(), 8) == 0;
}

// Byte source libpng pulls from through PngRead, with pos advancing through data. message is a
// plain char array, so the text PngFail stores survives the longjmp without a destructor.
struct PngSource {
    Bytes data;
    std::size_t pos = 0;
    char message[200] = {};
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // pos only advances after this test, so pos <= size holds and the subtraction cannot wrap;
    // png_error does not return.
    if (n > src->data.size() - src->pos)
        png_error(png, "PNG data end before the picture does");
    std::memcpy(out, src->data.data() + src->pos, n);
    src->pos += n;
}

// Must not return to libpng: it stores the text and jumps back to the setjmp in PngDecodeRows.
void PngFail(png_structp png, png_const_charp text) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", text);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors end decoding.
void PngWarn(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool PngDecodeRows(png_structp png, png_infop info, png_bytep* rows, PngSource* src) {
    // setjmp returns nonzero when PngFail jumps back, leaving src->message set.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Caps width and height at kMaxSide and any single chunk allocation at 8u << 20, 8388608
    // bytes.
    png_set_user_limits(png, FlirFile::kMaxSide, FlirFile::kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    // Lets png_read_image hand back complete rows for interlaced files too.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row-byte test makes sure each row fits the w samples the caller reserved for it.
    if (png_get_bit_depth(png, info) != 16 ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY ||
        png_get_rowbytes(png, info) != 2 * png_get_image_width(png, info)) {
        std::snprintf(src->message, sizeof src->message, "PNG is not 16-bit grey");
        return false;
    }
    png_read_image(png, rows);
    return true;
}

// The PNG's samples are big-endian as PNG demands; cameras that write the
// record little-endian put the bytes in that order instead, so swap them then.
FlirStatus DecodePng(Bytes payload, int w, int h, bool recordLe, std::vector<std::uint16_t>& out) {
    // Read the header ourselves first: nothing is allocated for a picture that
    // contradicts the record.
    if (payload.size() < 33 || std::memcmp(payload.data() + 12, "IHDR", 4) != 0)
        return FlirStatus::Fail(FlirError::BadRawData, "RawData PNG has no header");
    // Signature (8 bytes), chunk length (4) and "IHDR" (4) come first, so width sits at 16 and
    // height at 20 as big-endian 32-bit values; 33 bytes also cover the 13 header bytes and CRC.
    // Bytes 00 00 01 40 give a width of 320.
    const Bytes p = payload;
    const std::uint32_t pw = std::uint32_t(Be16(p, 16)) << 16 | Be16(p, 18);
    const std::uint32_t ph = std::uint32_t(Be16(p, 20)) << 16 | Be16(p, 22);
    // Colour type 0 is greyscale.
    const int depth = p[24], colour = p[25];
    if (pw != std::uint32_t(w) || ph != std::uint32_t(h) || depth != 16 || colour != 0)
        return FlirStatus::Fail(
            FlirError::BadRawData,
            "RawData declares a " + Num(w) + "x" + Num(h) + " 16-bit grey picture but its PNG is " +
                Num(pw) + "x" + Num(ph) + ", " + Num(depth) + "-bit, colour type " + Num(colour));

    // libpng reads no further than the picture's data here.
    if (const std::string overrun = pngchunks::Overrun(p, pngchunks::Until::ImageData);
        !overrun.empty())
        return FlirStatus::Fail(FlirError::BadRawData, "RawData PNG: " + overrun);

    // Rejects a stream whose image data, as pngchunks counts it, is absent or smaller than its
    // least size.
    if (const pngchunks::ImageData d = pngchunks::DataFor(p); d.held == 0 || d.held < d.least)
        return FlirStatus::Fail(FlirError::BadRawData, "RawData PNG: pixel data truncated (" +
                                                           Num(static_cast<long long>(d.held)) +
                                                           " bytes cannot hold a " + Num(w) + "x" +
                                                           Num(h) + " picture)");

    // Every row is written by the decoder or the buffer is dropped.
    out.resize(std::size_t(w) * h);
    // Each row pointer aims into out, w samples or 2 * w bytes apart, so libpng decodes straight
    // into the result.
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out.data() + std::size_t(y) * w);
    PngSource src{payload};
    // src is also the error pointer, which is how PngFail finds message.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, PngFail, PngWarn);
    if (!png)
        return FlirStatus::Fail(FlirError::BadRawData, "PNG decoder unavailable");
    png_infop info = png_create_info_struct(png);
    bool decoded = false;
    if (info) {
        png_set_read_fn(png, &src, PngRead);
        decoded = PngDecodeRows(png, info, rows.data(), &src);
    }
    // The info struct is passed only when it was created.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded) {
        // Rows may be partly written; clearing drops them.
        out.clear();
        return FlirStatus::Fail(FlirError::BadRawData,
                                std::string("RawData PNG cannot be decoded: ") + src.message);
    }
    // Rows now hold big-endian bytes; bring each sample to a host value in the record's order.
    for (auto& v : out) {
        std::uint8_t b[2];
        std::memcpy(b, &v, 2);
        // With bytes 12 34 in memory, a little-endian record gives 0x3412 and a big-endian one
        // 0x1234, whatever the host order.
        v = recordLe ? std::uint16_t(b[0] | b[1] << 8) : std::uint16_t(b[0] << 8 | b[1]);
    }
    return {};
}

FlirStatus ReadRawData(Bytes rec, FlirImage& img) {
    bool le = true;
    if (rec.size() < kRecordHeader || !RecordOrder(rec, le))
        return FlirStatus::Fail(FlirError::BadRawData, "RawData record has no valid header");
    Reader r{rec, le};
    // Width at 2 and height at 4 cannot fail: the record holds at least 32 bytes.
    const int w = r.U16(2), h = r.U16(4);
    if (w == 0 || h == 0)
        return FlirStatus::Fail(FlirError::BadRawData, "RawData declares an empty picture");
    // Checked before anything is allocated from these sizes.
    if (w > FlirFile::kMaxSide || h > FlirFile::kMaxSide)
        return FlirStatus::Fail(FlirError::TooLarge, "RawData declares " + Num(w) + "x" + Num(h));
    const Bytes payload = rec.subspan(kRecordHeader);
    img.width = w;
    img.height = h;
    img.rawLittleEndian = le;
    if (IsPng(payload)) {
        img.rawFromPng = true;
        return DecodePng(payload, w, h, le, img.raw);
    }
    const std::size_t count = std::size_t(w) * h;
    // A 320 x 240 picture needs 153600 bytes; bytes beyond that are ignored.
    if (payload.size() < 2 * count)
        return FlirStatus::Fail(FlirError::BadRawData, "RawData declares " + Num(w) + "x" + Num(h) +
                                                           " 16-bit values but holds " +
                                                           Num(payload.size()) + " bytes");
    img.raw.resize(count);
    const std::uint8_t* s = payload.data();
    // A little-endian record on a little-endian host is copied as it is; other cases assemble each
    // sample from its two bytes.
    if (le && std::endian::native == std::endian::little) {
        std::memcpy(img.raw.data(), s, 2 * count);
    } else if (le) {
        for (std::size_t i = 0; i < count; ++i)
            img.raw[i] = std::uint16_t(s[2 * i] | s[2 * i + 1] << 8);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            img.raw[i] = std::uint16_t(s[2 * i] << 8 | s[2 * i + 1]);
    }
    return {};
}

// Offsets inside CameraInfo; its known lengths (1148 to 2476 bytes) all hold these.
namespace ci {
constexpr std::size_t Emissivity = 32, ObjectDistance = 36, ReflectedTemp = 40, AtmTemp = 44,
                      WindowTemp = 48, WindowTrans = 52, Humidity = 60, PlanckR1 = 88, PlanckB = 92,
                      PlanckF = 96, Alpha1 = 112, Alpha2 = 116, Beta1 = 120, Beta2 = 124,
                      AtmX = 128, RangeMax = 144, RangeMin = 148, ClipMax = 152, ClipMin = 156,
                      Model = 212, PartNumber = 244, Serial = 260, Software = 276, LensModel = 368,
                      LensPart = 400, LensSerial = 416, PlanckO = 776, PlanckR2 = 780,
                      RawRangeMin = 784, RawRangeMax = 786, ShotTime = 900, ShotZoneMinutes = 908;
}

FlirStatus ReadCameraInfo(Bytes rec, FlirCameraParams& p) {
    bool le = true;
    if (!RecordOrder(rec, le))
        return FlirStatus::Fail(FlirError::BadCameraInfo, "CameraInfo record has no valid header");
    Reader r{rec, le};
    // Temperatures are stored in kelvin: 293.15 becomes 20.0.
    constexpr double k = 273.15;
    p.emissivity = r.F32(ci::Emissivity);
    p.objectDistance = r.F32(ci::ObjectDistance);
    p.reflectedTemp = r.F32(ci::ReflectedTemp) - k;
    p.atmosphericTemp = r.F32(ci::AtmTemp) - k;
    p.irWindowTemp = r.F32(ci::WindowTemp) - k;
    p.irWindowTransmission = r.F32(ci::WindowTrans);
    p.relativeHumidity = r.F32(ci::Humidity);
    p.planckR1 = r.F32(ci::PlanckR1);
    p.planckB = r.F32(ci::PlanckB);
    p.planckF = r.F32(ci::PlanckF);
    p.alpha1 = r.F32(ci::Alpha1);
    p.alpha2 = r.F32(ci::Alpha2);
    p.beta1 = r.F32(ci::Beta1);
    p.beta2 = r.F32(ci::Beta2);
    p.atmTransX = r.F32(ci::AtmX);
    // Reinterprets the 32 bits as signed: 0xFFFFF000 becomes -4096.
    p.planckO = static_cast<std::int32_t>(r.U32(ci::PlanckO));
    p.planckR2 = r.F32(ci::PlanckR2);
    // The required values end with PlanckR2 at 780 to 784, so any record shorter than 784 bytes
    // fails here.
    if (!r.ok)
        return FlirStatus::Fail(FlirError::BadCameraInfo,
                                "CameraInfo record of " + Num(rec.size()) +
                                    " bytes is too short for the calibration values");
    // Optional values are set only when present; otherwise they keep what they held, empty after
    // Reset.
    auto optTemp = [&](std::size_t off, std::optional<double>& dst) {
        if (r.Has(off, 4))
            dst = r.F32(off) - k;
    };
    optTemp(ci::RangeMax, p.tempRangeMax);
    optTemp(ci::RangeMin, p.tempRangeMin);
    optTemp(ci::ClipMax, p.clipMax);
    optTemp(ci::ClipMin, p.clipMin);
    // One test covers both 16-bit values at 784 and 786.
    if (r.Has(ci::RawRangeMin, 4)) {
        p.rawRangeMin = r.U16(ci::RawRangeMin);
        p.rawRangeMax = r.U16(ci::RawRangeMax);
    }
    // Seconds since 1970 in UTC and the zone as minutes west of UTC.
    if (r.Has(ci::ShotZoneMinutes, 2)) {
        const std::uint32_t utc = r.U32(ci::ShotTime);
        const auto west = static_cast<std::int16_t>(r.U16(ci::ShotZoneMinutes));
        // A zero time stands for none and leaves shotLocalTime as it was. With utc 1000000 and
        // west -60 the local time is 1003600.
        if (utc != 0)
            p.shotLocalTime = std::int64_t{utc} - std::int64_t{west} * 60;
    }
    // Each text is read up to its field length or first NUL; fields past the record's end come
    // back empty.
    p.cameraModel = r.Text(ci::Model, 32);
    p.cameraPartNumber = r.Text(ci::PartNumber, 16);
    p.cameraSerial = r.Text(ci::Serial, 16);
    p.cameraSoftware = r.Text(ci::Software, 16);
    p.lensModel = r.Text(ci::LensModel, 32);
    p.lensPartNumber = r.Text(ci::LensPart, 16);
    p.lensSerial = r.Text(ci::LensSerial, 16);
    return {};
}

// Keeps the bytes after the 32-byte header as they are, in whatever format they hold; only the
// size is read from the header.
void ReadEmbeddedImage(Bytes rec, FlirImage& img) {
    if (rec.size() <= kRecordHeader)
        return;
    // The record's type word is small; its byte order tells how to read the size.
    Reader r{rec, Le16(rec, 0) <= 0xff};
    // The record's size is above 32 bytes, so these reads stay in range; bytes 03 00 read
    // little-endian as 3, 00 03 as 0x300, which selects big-endian.
    img.visualWidth = r.U16(2);
    img.visualHeight = r.U16(4);
    const Bytes data = rec.subspan(kRecordHeader);
    img.visual.assign(data.begin(), data.end());
}

// Versions 100 to 199 are accepted; ReadDirectory uses this to choose the header's byte order.
bool ValidVersion(std::uint32_t v) {
    return v >= 100 && v < 200;
}

// index and last come from header bytes 6 and 7 of each FLIR segment; data is what follows its
// 8-byte header.
struct Segment {
    unsigned index;
    unsigned last;
    Bytes data;
};

// Collects the FLIR APP1 chunks from the JPEG marker segments. Returns false
// with a reason when the segments are unusable.
FlirStatus CollectChunks(Bytes j, std::vector<Segment>& chunks, bool headersOnly) {
    FlirStatus bad;
    // Returning true continues the walk; with headersOnly the first FLIR segment ends it.
    const jpeg::Segment end = jpeg::Walk(j, [&](std::uint8_t marker, Bytes seg) {
        if (!irexif::IsFffSegment(marker, seg))
            return true;
        // Byte 5 of the segment header must be 0x01.
        if (seg.size() < 8 || seg[5] != 0x01) {
            bad = FlirStatus::Fail(FlirError::BadSegments, "FLIR segment with an unknown header");
            return false;
        }
        chunks.push_back({seg[6], seg[7], seg.subspan(8)});
        return !headersOnly;
    });
    if (end.kind == jpeg::Segment::Kind::NotJpeg)
        return FlirStatus::Fail(FlirError::NotFlir, "not a JPEG file");
    if (!bad.ok())
        return bad;
    // A truncated segment fails only when it is a FLIR one; a broken tail in other segments is
    // tolerated.
    if (end.Broken() && irexif::IsFffSegment(end.marker, end.payload))
        return FlirStatus::Fail(FlirError::BadSegments,
                                "FLIR segment runs past the end of the file");
    if (chunks.empty())
        return FlirStatus::Fail(FlirError::NotFlir, "JPEG carries no FLIR segments");
    return {};
}

} // namespace

// Leaves fff alone: Parse runs over out.fff in ReadJpeg, so clearing it here would pull the bytes
// from under the parse.
void FlirFile::Reset(FlirImage& img) {
    img.width = img.height = 0;
    img.raw.clear();
    img.temperatures.clear();
    img.camera = {};
    img.headerLittleEndian = false;
    img.rawLittleEndian = true;
    img.rawFromPng = false;
    img.visual.clear();
    img.visualWidth = img.visualHeight = 0;
}

// Needs only one FLIR segment header; the stream itself is not checked.
bool FlirFile::IsFlirJpeg(Bytes jpeg) {
    std::vector<Segment> chunks;
    return CollectChunks(jpeg, chunks, true).ok() && !chunks.empty();
}

FlirStatus FlirFile::ExtractFff(Bytes jpeg, std::vector<std::uint8_t>& fff) {
    fff.clear();
    std::vector<Segment> chunks;
    if (auto st = CollectChunks(jpeg, chunks, false); !st.ok())
        return st;
    // The first segment's count is the reference; byIndex has last + 1 slots, so with last 2
    // indexes 0, 1 and 2 must each appear once.
    const unsigned last = chunks.front().last;
    std::vector<const Segment*> byIndex(last + 1, nullptr);
    std::size_t total = 0;
    for (const Segment& s : chunks) {
        if (s.last != last)
            return FlirStatus::Fail(FlirError::BadSegments,
                                    "FLIR segments disagree on their count");
        // Checked before byIndex is indexed.
        if (s.index > last)
            return FlirStatus::Fail(FlirError::BadSegments, "FLIR segment " + Num(s.index) +
                                                                " beyond the last, " + Num(last));
        if (byIndex[s.index])
            return FlirStatus::Fail(FlirError::BadSegments,
                                    "FLIR segment " + Num(s.index) + " repeated");
        byIndex[s.index] = &s;
        total += s.data.size();
    }
    for (unsigned i = 0; i <= last; ++i)
        if (!byIndex[i])
            return FlirStatus::Fail(FlirError::BadSegments, "FLIR segment " + Num(i) + " missing");
    if (total == 0)
        return FlirStatus::Fail(FlirError::BadSegments, "FLIR segments hold no data");
    fff.reserve(total);
    // Pieces are joined in index order, not file order.
    for (const Segment* s : byIndex)
        fff.insert(fff.end(), s->data.begin(), s->data.end());
    return {};
}

FlirStatus FlirFile::ReadJpeg(Bytes jpeg, FlirImage& out, const FlirReadOptions& options) {
    FlirStatus st = ExtractFff(jpeg, out.fff);
    // Parse reads spans into out.fff, which stays as the image's copy of the stream on success.
    if (st.ok())
        st = Parse(out.fff, out, options);
    if (!st.ok()) {
        Reset(out);
        out.fff.clear();
    }
    return st;
}

FlirStatus FlirFile::ReadFff(Bytes fff, FlirImage& out, const FlirReadOptions& options) {
    // The stream belongs to the caller here, so no copy is kept.
    out.fff.clear();
    return Parse(fff, out, options);
}

// Fills `img` in place, keeping its buffers, so a batch reader allocates once.
FlirStatus FlirFile::Parse(Bytes f, FlirImage& img, const FlirReadOptions& options) {
    // The pixel buffers keep their size: images of one camera are read one
    // after the other without clearing them first.
    std::vector<std::uint16_t> raw = std::move(img.raw);
    // The vectors keep their capacity and contents through Reset; ParseInto overwrites raw and
    // resizes or clears temperatures.
    std::vector<float> temperatures = std::move(img.temperatures);
    Reset(img);
    img.raw = std::move(raw);
    img.temperatures = std::move(temperatures);
    FlirStatus st = ParseInto(f, img, options);
    // A failure resets the image, emptying both buffers.
    if (!st.ok())
        Reset(img);
    return st;
}

FlirStatus FlirFile::ReadDirectory(Bytes f, FffDirectory& dir) {
    dir = {};
    // Compares four bytes, the letters and the byte after them.
    if (f.size() < 4 || std::memcmp(f.data(), "FFF", 4) != 0)
        return FlirStatus::Fail(FlirError::NotFlir, "no FFF signature");
    if (f.size() < kHeaderSize)
        return FlirStatus::Fail(FlirError::BadHeader, "FFF header is truncated");
    // Both orders exist in the field; the version number tells which one this is.
    const std::uint32_t beVersion = Reader{f, false}.U32(20);
    const std::uint32_t leVersion = Reader{f, true}.U32(20);
    bool le;
    if (ValidVersion(beVersion))
        le = false;
    else if (ValidVersion(leVersion))
        le = true;
    else
        return FlirStatus::Fail(FlirError::BadHeader, "unknown FFF version");
    Reader h{f, le};
    // Held in 64 bits so offset plus count * 32 cannot wrap for any 32-bit values.
    const std::uint64_t indexOff = h.U32(24);
    const std::uint64_t count = h.U32(28);
    if (indexOff + count * kEntrySize > f.size())
        return FlirStatus::Fail(FlirError::BadDirectory, "record directory of " + Num(count) +
                                                             " entries runs past the stream");
    dir.littleEndian = le;
    dir.offset = static_cast<std::size_t>(indexOff);
    dir.entries.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        // The whole directory lies inside the stream, so these reads do not fail.
        const std::size_t e = static_cast<std::size_t>(indexOff + i * kEntrySize);
        FffDirectory::Entry entry;
        entry.type = h.U16(e);
        // Entries of type 0 are kept as placeholders so positions match i; ParseInto skips them.
        if (entry.type != 0) {
            const std::uint64_t off = h.U32(e + 12);
            const std::uint64_t len = h.U32(e + 16);
            // The sum is 64-bit; on failure the partly filled directory is cleared.
            if (off + len > f.size()) {
                dir = {};
                return FlirStatus::Fail(FlirError::BadDirectory, "record " + Num(i) + " (type " +
                                                                     Num(entry.type) +
                                                                     ") lies outside the stream");
            }
            entry.offset = static_cast<std::size_t>(off);
            entry.length = static_cast<std::size_t>(len);
        }
        dir.entries.push_back(entry);
    }
    return {};
}

FlirStatus FlirFile::ParseInto(Bytes f, FlirImage& img, const FlirReadOptions& options) {
    FffDirectory dir;
    if (auto st = ReadDirectory(f, dir); !st.ok())
        return st;
    img.headerLittleEndian = dir.littleEndian;
    Bytes rawRec, cameraRec, visualRec;
    bool haveRaw = false, haveCamera = false, haveVisual = false;
    // The first record of each type is used; later ones of the same type are ignored.
    for (const FffDirectory::Entry& entry : dir.entries) {
        if (entry.type == 0)
            continue;
        // ReadDirectory has checked that every non-empty entry lies inside f.
        const Bytes rec = f.subspan(entry.offset, entry.length);
        if (entry.type == kRecRawData && !haveRaw) {
            rawRec = rec;
            haveRaw = true;
        } else if (entry.type == kRecCameraInfo && !haveCamera) {
            cameraRec = rec;
            haveCamera = true;
        } else if (entry.type == kRecEmbeddedImage && !haveVisual) {
            visualRec = rec;
            haveVisual = true;
        }
    }
    if (!haveRaw)
        return FlirStatus::Fail(FlirError::MissingRecord, "no RawData record");
    if (!haveCamera)
        return FlirStatus::Fail(FlirError::MissingRecord, "no CameraInfo record");
    // RawData and CameraInfo are required; the embedded image is optional and reports no errors.
    if (auto st = ReadRawData(rawRec, img); !st.ok())
        return st;
    if (auto st = ReadCameraInfo(cameraRec, img.camera); !st.ok())
        return st;
    if (haveVisual)
        ReadEmbeddedImage(visualRec, img);
    // Temperatures are computed only on request, one per raw sample, from the calibration just
    // read; an Init failure returns and Parse resets the image.
    if (options.temperatures) {
        FlirRadiometry model;
        if (auto st = model.Init(img.camera); !st.ok())
            return st;
        img.temperatures.resize(img.raw.size());
        model.ToCelsius(img.raw, img.temperatures);
    } else {
        img.temperatures.clear();
    }
    return {};
}

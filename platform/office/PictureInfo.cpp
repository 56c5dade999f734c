/*
 * Reads the pixel size, resolution and format of a BMP, PNG, JPEG or GIF picture from its leading
 * bytes, and loads a picture file's bytes for a package. ReadPictureInfo picks one header reader
 * by the file's signature, then rejects any side outside 1 to kMaxSide. On any failure the info is
 * reset, so no partial values reach the caller. The points conversions fall back to 96 dpi when a
 * header gives no resolution.
 */
#include "platform/office/PictureInfo.h"

#include "app/imaging/ByteOrder.h"
#include "app/imaging/JpegSegments.h"
#include "app/imaging/RegularFile.h"
#include "platform/office/ZipPackage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Largest width or height accepted, 65536 pixels.
constexpr int kMaxSide = 1 << 16;
constexpr double kDefaultDpi = 96.0;

const std::uint8_t* At(std::string_view b, std::size_t at) {
    return reinterpret_cast<const std::uint8_t*>(b.data()) + at;
}
std::uint32_t Le16(std::string_view b, std::size_t at) {
    return LoadLE<std::uint16_t>(At(b, at));
}
std::uint32_t Le32(std::string_view b, std::size_t at) {
    return LoadLE<std::uint32_t>(At(b, at));
}
std::uint32_t Be32(std::string_view b, std::size_t at) {
    return LoadBE<std::uint32_t>(At(b, at));
}

bool ReadBmp(std::string_view b, PictureInfo& info) {
    if (b.size() < 54)
        return false;
    // Offsets 18 and 22 lie in the 40-byte info header that follows the 14-byte file header, which
    // is why 54 bytes are needed.
    const auto w = static_cast<std::int32_t>(Le32(b, 18));
    const auto h = static_cast<std::int32_t>(Le32(b, 22));
    // A negative height means top-down rows; no width or height is ever
    // negative beyond that, and the most negative height has no magnitude.
    if (w <= 0 || h == 0 || h == std::numeric_limits<std::int32_t>::min())
        return false;
    info.width = w;
    info.height = h < 0 ? -h : h;
    // Pixels per metre to dots per inch; our resolutions are whole numbers.
    info.xDpi = std::round(Le32(b, 38) * 0.0254);
    info.yDpi = std::round(Le32(b, 42) * 0.0254);
    info.format = PictureInfo::Format::Bmp;
    return true;
}

bool ReadPng(std::string_view b, PictureInfo& info) {
    // The IHDR chunk must come first: length at 8, type at 12, width at 16 and height at 20; 33
    // bytes is the signature plus that whole 25-byte chunk.
    if (b.size() < 33 || b.substr(12, 4) != "IHDR")
        return false;
    info.width = static_cast<int>(Be32(b, 16));
    info.height = static_cast<int>(Be32(b, 20));
    info.format = PictureInfo::Format::Png;
    std::size_t at = 8;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC; the walk starts at
    // IHDR and stops at a chunk whose data would run past the end.
    while (at + 12 <= b.size()) {
        const std::uint32_t len = Be32(b, at);
        const std::string_view type = b.substr(at + 4, 4);
        if (len > b.size() - at - 12)
            break;
        // Whole dots per inch, as the pictures are written: the metre unit only rounds them.
        if (type == "pHYs" && len >= 9 && static_cast<std::uint8_t>(b[at + 16]) == 1) {
            // The pHYs data holds x and y pixels per unit, then the unit byte at data offset 8,
            // where 1 means metre; 2835 per metre becomes 72 dpi.
            info.xDpi = std::round(Be32(b, at + 8) * 0.0254);
            info.yDpi = std::round(Be32(b, at + 12) * 0.0254);
        }
        // A pHYs chunk comes before the image data, so nothing after it is read.
        if (type == "IDAT" || type == "IEND")
            break;
        at += 12 + len;
    }
    return true;
}

bool ReadJpeg(std::string_view b, PictureInfo& info) {
    const std::span<const std::uint8_t> bytes(At(b, 0), b.size());
    bool found = false;
    // Payloads start after the length field: in a JFIF APP0 segment "JFIF" and its terminating
    // zero take 5 bytes, the unit is at 7 and the two densities at 8 and 10.
    jpeg::Walk(bytes, [&](std::uint8_t marker, std::span<const std::uint8_t> seg) {
        if (marker == 0xE0 && seg.size() >= 12 && std::memcmp(seg.data(), "JFIF", 5) == 0) {
            const int unit = seg[7];
            const double x = LoadBE<std::uint16_t>(seg.data() + 8);
            const double y = LoadBE<std::uint16_t>(seg.data() + 10);
            if (unit == 1) {
                info.xDpi = x;
                info.yDpi = y;
            } else if (unit == 2) {
                info.xDpi = x * 2.54;
                info.yDpi = y * 2.54;
            }
        }
        // A start-of-frame payload holds the sample precision, then height and width as 16-bit
        // big-endian values.
        if (jpeg::IsFrameMarker(marker) && seg.size() >= 5) {
            info.height = static_cast<int>(LoadBE<std::uint16_t>(seg.data() + 1));
            info.width = static_cast<int>(LoadBE<std::uint16_t>(seg.data() + 3));
            info.format = PictureInfo::Format::Jpeg;
            found = true;
        }
        // The callback returns false once a frame header is seen, so a JFIF segment after it is
        // not used; a file without any frame header fails.
        return !found;
    });
    return found;
}

bool ReadGif(std::string_view b, PictureInfo& info) {
    if (b.size() < 10)
        return false;
    // The logical screen width and height follow the 6-byte signature, little-endian.
    info.width = static_cast<int>(Le16(b, 6));
    info.height = static_cast<int>(Le16(b, 8));
    info.format = PictureInfo::Format::Gif;
    return true;
}

} // namespace

const char* PictureInfo::Extension() const {
    switch (format) {
    case Format::Bmp:
        return "bmp";
    case Format::Png:
        return "png";
    case Format::Jpeg:
        return "jpeg";
    case Format::Gif:
        return "gif";
    case Format::None:
        break;
    }
    // Format::None has no extension, so the empty string is returned.
    return "";
}

const char* PictureInfo::ContentType() const {
    switch (format) {
    case Format::Bmp:
        return "image/bmp";
    case Format::Png:
        return "image/png";
    case Format::Jpeg:
        return "image/jpeg";
    case Format::Gif:
        return "image/gif";
    case Format::None:
        break;
    }
    return "";
}

double PictureInfo::WidthPoints() const {
    // For example 960 pixels at 96 dpi are 720 points, and at 144 dpi 480 points.
    return width * 72.0 / (xDpi > 0 ? xDpi : kDefaultDpi);
}

double PictureInfo::HeightPoints() const {
    return height * 72.0 / (yDpi > 0 ? yDpi : kDefaultDpi);
}

bool ReadPictureInfo(std::string_view b, PictureInfo& info, std::string& error) {
    info = PictureInfo{};
    bool ok = false;
    // The first matching signature chooses the reader; bytes that match none leave ok false.
    if (b.size() >= 2 && b.substr(0, 2) == "BM")
        ok = ReadBmp(b, info);
    else if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n")
        ok = ReadPng(b, info);
    else if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF")
        ok = ReadJpeg(b, info);
    else if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        ok = ReadGif(b, info);
    if (!ok) {
        error = "not a BMP, PNG, JPEG or GIF picture";
        info = PictureInfo{};
        return false;
    }
    // Catches sides the readers take as given, such as a zero GIF side or an oversized PNG one.
    if (info.width <= 0 || info.height <= 0 || info.width > kMaxSide || info.height > kMaxSide) {
        error = "picture size out of range";
        info = PictureInfo{};
        return false;
    }
    return true;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    // A picture goes into a package as one part: a larger one could not be read back.
    const regular_file::Result r = regular_file::Read(path, kMaxPackagePart, bytes);
    // CannotOpen and NotAFile share one message, and any other failed status gets the generic one;
    // on success error is left as it was.
    if (r.status == regular_file::Status::CannotOpen || r.status == regular_file::Status::NotAFile)
        error = "cannot open " + path;
    else if (r.status == regular_file::Status::TooLarge)
        error = path + " is too large";
    else if (!r)
        error = "cannot read " + path;
    return bool(r);
}

#pragma once

#include "app/imaging/Result.h"
#include "platform/thalix/CxImageJPG.h"
#include "platform/thalix/records/tag_ExifInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class ExifStatus {
    Ok,
    NotJpeg,   // the bytes do not start with a JPEG start-of-image marker
    Truncated, // a marker segment runs past the end of the file
    NoExif,    // a JPEG without an Exif block
    BadExif,   // the Exif block's TIFF header or first directory is unusable
    NoFrame,   // no frame header before the image data
};
using ExifResult = Result<ExifStatus>;

// Reads what a JPEG says about itself from the marker segments before its
// first scan, without decoding pixels: the Exif block's first directory with
// its Exif and GPS directories, and the frame header's size, coding process
// and colour. Every offset and count of the block is checked against its
// size; entries that point outside it are skipped. Given FLIR or NEC targets,
// also the radiometric block those segments carry.
class CxImageJPG::CxExifInfo {
public:
    // The targets are filled by a successful read; the reader owns none.
    explicit CxExifInfo(tag_ExifInfo* info = nullptr, FFFfile* fff = nullptr,
                        type_NECfile* nec = nullptr)
        : m_info(info), m_fff(fff), m_nec(nec) {}

    // Reads from the file's current position. On failure the record and the
    // targets keep what they held.
    ExifResult DecodeExif(CxFile* file);
    ExifResult DecodeExif(std::span<const std::uint8_t> jpeg);

    const tag_ExifInfo& GetExifInfo() const { return m_exif; }

    // A header beyond this (FLIR streams reach a few MiB) is not read further.
    static constexpr std::size_t kMaxHeaderBytes = std::size_t{32} << 20;

private:
    tag_ExifInfo m_exif;
    tag_ExifInfo* m_info;
    FFFfile* m_fff;
    type_NECfile* m_nec;
};

namespace codecs {
// The JPEG decoder of the codec table: pixels (and a radiometric block), then
// the file's EXIF record when it has one.
bool DecodeJpegWithExif(CxImage& image, const std::uint8_t* data, std::size_t size);
} // namespace codecs

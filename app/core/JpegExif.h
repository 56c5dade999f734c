#pragma once

#include "app/imaging/Result.h"

#include <string>

class CxImage;
class tag_ExifInfo;

// Fills the EXIF record of a SIT thermal image from its camera set-up:
// make, model, size and the GPS position of a "GEODATA" free-text block.
// Images of other kinds, or without both records, are left as they are.
void SetExifGeoData(CxImage* image);
// The same on a copy of the record, for callers that hold a const image.
// False when the image is no SIT image or lacks a record.
bool FillExifGeoData(const CxImage& image, tag_ExifInfo& exif);

// Skipped (nothing to write, or no file) is no failure.
enum class JpegExifStatus { Written, Skipped, Failed };
constexpr bool IsSuccess(JpegExifStatus status) {
    return status != JpegExifStatus::Failed;
}
using JpegExifResult = Result<JpegExifStatus>;

// Replaces the EXIF metadata of the JPEG file at path with the record's
// tags (and its GPS tags when the record carries a position). Skipped when
// the record has no EXIF data or the file does not exist; a file the EXIF
// library cannot read or write gives Failed with its reason.
JpegExifResult WriteJpegExif(const std::string& path, const tag_ExifInfo& exif);

// The EXIF library sets its XMP part up on first use, and not safely from
// two threads at once: call this on the interface thread before writing
// from several threads. Later calls do nothing.
void PrepareExifForThreads();

// What a JPEG save runs on its freshly written file: the source image's EXIF
// record, completed from a SIT image's set-up, written into the file. True
// when the file was tagged or had nothing to be tagged with.
JpegExifResult TagJpegFile(const std::string& path, const CxImage& source);

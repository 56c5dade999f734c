#pragma once

#include "app/imaging/CxIOFile.h"
#include "platform/thalix/CxImage.h"

// The JPEG codec class. The calls on a C FILE leave the caller's file open.
class CxImageJPG : public CxImage {
public:
    CxImageJPG() : CxImage(kFormatJpg) {}

    bool Decode(CxFile* file) { return CxImage::Decode(file, kFormatJpg); }
    bool Encode(CxFile* file) { return CxImage::Encode(file, kFormatJpg); }
    bool Decode(std::FILE* fp) {
        CxIOFile file(fp);
        return Decode(&file);
    }
    bool Encode(std::FILE* fp) {
        CxIOFile file(fp);
        return Encode(&file);
    }

    // The EXIF reader (platform/thalix/CxExifInfo.h).
    class CxExifInfo;
    // Reads the file's EXIF block and frame header into the image's EXIF
    // record without decoding pixels. False, with the reason in GetLastError
    // and the record unchanged, for a file without them.
    bool DecodeExif(CxFile* file);
    bool DecodeExif(std::FILE* fp) {
        CxIOFile file(fp);
        return DecodeExif(&file);
    }
};

#pragma once

#include "app/imaging/CxIOFile.h"
#include "platform/thalix/CxImage.h"

// The TIFF codec class; one file may hold several pages.
class CxImageTIF : public CxImage {
public:
    CxImageTIF() : CxImage(kFormatTif) {}

    bool Decode(CxFile* file) { return CxImage::Decode(file, kFormatTif); }
    // With append, the image becomes a further page of the TIFF already in
    // the file (read from its start, which must then be readable too).
    bool Encode(CxFile* file, bool append = false);
    bool Encode(CxFile* file, CxImage* const* images, int count) {
        std::string error;
        return CxImage::EncodeFrames(file, images, count, kFormatTif, error) || Fail(error);
    }
    bool Decode(std::FILE* fp) {
        CxIOFile file(fp);
        return Decode(&file);
    }
    bool Encode(std::FILE* fp, bool append = false) {
        CxIOFile file(fp);
        return Encode(&file, append);
    }
    bool Encode(std::FILE* fp, CxImage* const* images, int count) {
        CxIOFile file(fp);
        return Encode(&file, images, count);
    }
};

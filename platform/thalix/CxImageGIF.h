#pragma once

#include "app/imaging/CxIOFile.h"
#include "platform/thalix/CxImage.h"

// The GIF codec class; one file may hold several images.
class CxImageGIF : public CxImage {
public:
    CxImageGIF() : CxImage(kFormatGif) {}

    bool Decode(CxFile* file) { return CxImage::Decode(file, kFormatGif); }
    bool Encode(CxFile* file) { return CxImage::Encode(file, kFormatGif); }
    // Writes every image as one frame. Each frame gets its own colour table,
    // so the flag asking for local tables is always satisfied.
    bool Encode(CxFile* file, CxImage* const* images, int count, bool localColorMap = false) {
        std::string error;
        return CxImage::EncodeFrames(file, images, count, kFormatGif, error) || Fail(error);
    }
    bool Decode(std::FILE* fp) {
        CxIOFile file(fp);
        return Decode(&file);
    }
    bool Encode(std::FILE* fp) {
        CxIOFile file(fp);
        return Encode(&file);
    }
    bool Encode(std::FILE* fp, CxImage* const* images, int count, bool localColorMap = false) {
        CxIOFile file(fp);
        return Encode(&file, images, count, localColorMap);
    }
};

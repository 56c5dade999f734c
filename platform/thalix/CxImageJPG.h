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
};

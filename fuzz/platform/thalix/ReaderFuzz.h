#pragma once

#include "platform/thalix/CxImage.h"
#include "platform/thalix/codecs/Codecs.h"

#include <cstddef>
#include <cstdint>

// A read's outcome as every reader owes it: pixels on success, a reason on
// failure.
inline void CheckRead(CxImage& img, bool ok) {
    if (ok && (!img.IsValid() || img.GetBits() == nullptr)) {
        __builtin_trap(); // success must give pixels
    }
    if (ok) {
        (void)img.GetPixelColor(img.GetWidth() - 1, img.GetHeight() - 1);
    } else if (img.GetLastError()[0] == '\0') {
        __builtin_trap(); // every failure says why
    }
}

// One reader over a whole file: the full read (the last frame of a file
// with several too) and, where the reader has one, the small read the
// thumbnails take. Pictures are read at the program's own pixel limit.
inline int FuzzReader(codecs::DecodeFn decode, int type, bool smallRead, const std::uint8_t* data,
                      std::size_t size) {
    if (size == 0 || size > (4u << 20)) {
        return 0;
    }
    CxImage img(type);
    const bool ok = decode(img, data, size);
    CheckRead(img, ok);
    if (ok && img.GetNumFrames() > 1) {
        CxImage last(type);
        last.SetFrame(img.GetNumFrames() - 1);
        CheckRead(last, decode(last, data, size));
    }
    if (smallRead) {
        CxImage thumb(type);
        CheckRead(thumb, codecs::DecodeRowsReduced(thumb, data, size, type, 4, 3));
    }
    return 0;
}

#include "ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader(codecs::DecodeJpeg2000, kFormatJp2, false, data, size);
    if (size == 0 || size > (4u << 20)) {
        return 0;
    }
    // The small read the thumbnails take, at a resolution the box allows.
    CxImage thumb(kFormatJp2);
    CheckRead(thumb, codecs::DecodeJpeg2000Reduced(thumb, data, size, 4, 3));
    return 0;
}

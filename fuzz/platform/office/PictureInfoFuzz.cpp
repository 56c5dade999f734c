#include "platform/office/PictureInfo.h"

#include <cstdint>
#include <string>

// Pictures placed into documents and sheets: the header reader checks every
// offset against the bytes it has.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureInfo info;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (ReadPictureInfo(bytes, info, error)) {
        if (info.width <= 0 || info.height <= 0 || info.format == PictureInfo::Format::None)
            __builtin_trap();
        (void)info.WidthPoints();
        (void)info.HeightPoints();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}

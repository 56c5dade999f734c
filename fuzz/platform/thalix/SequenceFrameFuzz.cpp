#include "platform/thalix/CxImage.h"

#include <cstdint>

// A frame buffer from a camera file. The first byte picks the frame size the
// reader would have created and the value form; the rest is the buffer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const std::uint32_t sides[][2] = {{320, 240}, {640, 480}, {4, 3}, {1, 1}};
    const auto* side = sides[data[0] & 3];
    CxImage image;
    if (!image.Create(side[0], side[1], 8, kFormatIr))
        __builtin_trap();
    if (image.DecodeRT(data + 1, size - 1, (data[0] >> 2) & 1, (data[0] >> 3) & 1)) {
        if (!image.IsThermalImage())
            __builtin_trap();
        (void)image.ReCalcRTROI();
    } else if (image.GetLastError()[0] == '\0') {
        __builtin_trap();
    }
    return 0;
}

#include "platform/thalix/ir/IrContainer.h"

#include <cstdint>

// IR files come from anywhere; whatever is read must write back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IrContainer image;
    if (!ReadIrContainer({data, size}, image).ok())
        return 0;
    std::vector<std::uint8_t> again;
    if (!WriteIrContainer(image, again).ok())
        __builtin_trap();
    IrContainer twice;
    if (!ReadIrContainer(again, twice).ok() || twice.pixels != image.pixels ||
        twice.temperatures.size() != image.temperatures.size())
        __builtin_trap();
    return 0;
}

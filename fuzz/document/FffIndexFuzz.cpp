#include "document/FffIndex.h"
#include "platform/thalix/CxImage.h"

#include <cstddef>
#include <cstdint>

// The FFF header and index of a radiometric JPEG come from the camera file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Whole camera files: the index is read from their start.
    if (size > (4u << 20))
        return 0;
    FFFfile fff{std::vector<std::uint8_t>(data, data + size), 0};
    CheckFFFIndex(&fff);
    if (fff.pos > fff.bytes.size() && fff.bytes.size() >= 64)
        __builtin_trap();
    return 0;
}

#include "platform/irapi/IrapiImage.h"

#include <cstdint>

// Camera files come from anywhere: every fault is an exception with a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const irapi::Image img(std::span<const std::uint8_t>(data, size));
        if (img.getTemperatureMatrix().empty())
            __builtin_trap();
    } catch (const irapi::Exception&) {
    }
    return 0;
}

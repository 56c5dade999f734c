// FFF stream parsing: header, record directory, RawData (raw or PNG),
// CameraInfo and the temperature conversion.
#include "platform/thalix/flir/FlirFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Camera files run to a few megabytes; each one is read whole.
    if (size > (4u << 20))
        return 0;
    FlirImage img;
    const FlirStatus st = FlirFile::ReadFff(std::span(data, size), img);
    if (st.ok() && (img.raw.size() != std::size_t(img.width) * img.height ||
                    img.temperatures.size() != img.raw.size()))
        std::abort();
    if (!st.ok() && (st.message.empty() || !img.raw.empty()))
        std::abort();
    return 0;
}

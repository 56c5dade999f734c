// JPEG segment walk and reassembly of the FLIR APP1 chunks, then the FFF reader.
#include "platform/thalix/flir/FlirFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Camera files run to a few megabytes; each one is read whole.
    if (size > (4u << 20))
        return 0;
    const std::span bytes(data, size);
    std::vector<std::uint8_t> fff;
    const FlirStatus st = FlirFile::ExtractFff(bytes, fff);
    if (st.ok() != !fff.empty() && st.ok())
        std::abort();
    if (st.ok() && !FlirFile::IsFlirJpeg(bytes))
        std::abort();
    FlirImage img;
    FlirFile::ReadJpeg(bytes, img, {.temperatures = (size & 1) != 0});
    return 0;
}

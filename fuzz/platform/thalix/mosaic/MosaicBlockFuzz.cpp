#include "platform/thalix/ir/MosaicBlock.h"

#include <cstdint>
#include <string>
#include <vector>

// Mosaic blocks arrive inside IR files from anywhere; what is read must
// write out as a block that reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Mosaic mosaic;
    std::string error;
    if (!ParseMosaic({data, size}, mosaic, error))
        return 0;
    const std::vector<std::uint8_t> again = SerializeMosaic(mosaic);
    Mosaic twice;
    if (!ParseMosaic(again, twice, error) || twice.GetNumFile() != mosaic.GetNumFile() ||
        twice.IsValid() != mosaic.IsValid() || SerializeMosaic(twice) != again)
        __builtin_trap();
    return 0;
}

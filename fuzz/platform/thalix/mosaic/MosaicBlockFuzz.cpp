#include "platform/thalix/ir/MosaicBlock.h"

#include <cstdint>
#include <string>
#include <vector>

// Mosaic blocks arrive inside IR files from anywhere; what is read must
// write out as a block that reads back the same. Older blocks lay their
// components out by size: sizes come from the block, never from files the
// input names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Mosaic::SetSizeReader(nullptr);
    Mosaic mosaic;
    std::string error;
    if (!ParseMosaic({data, size}, mosaic, error))
        return 0;
    const std::vector<std::uint8_t> again = SerializeMosaic(mosaic);
    Mosaic twice;
    if (!ParseMosaic(again, twice, error) || twice.GetNumFile() != mosaic.GetNumFile() ||
        twice.IsValid() != mosaic.IsValid() || twice.GetNumRefPoint() != mosaic.GetNumRefPoint() ||
        SerializeMosaic(twice) != again)
        __builtin_trap();
    // Whatever was read can be brought within limits and placed.
    twice.CheckLimit();
    for (long i = 0; i < twice.GetNumFile(); ++i) {
        RECT r;
        if (!twice.GetFileRect(i, r))
            __builtin_trap();
    }
    twice.FindNear(0, 0);
    return 0;
}

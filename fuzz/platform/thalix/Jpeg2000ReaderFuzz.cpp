#include "ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzReader(codecs::DecodeJpeg2000, kFormatJp2, false, data, size);
}

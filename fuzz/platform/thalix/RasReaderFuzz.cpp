/*
 * Runs the shared reader checks over the RAS decoder, thumbnail read included.
 */
#include "ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzReader(codecs::DecodeRas, kFormatRas, true, data, size);
}

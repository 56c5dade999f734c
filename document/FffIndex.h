#pragma once

#include <cstddef>
#include <cstdint>

struct FFFfile;

// The header and index of the FFF block of a radiometric JPEG. Its numbers
// are big-endian; at most the first 32 index entries are looked at, however
// many the header counts. Leaves the block's read position after the last
// entry read. True when an entry of type 1 (the raw data) is found.
bool CheckFFFIndex(FFFfile* fff);

// Reverses the order of n bytes in place.
void SwapBytes(std::uint8_t* bytes, std::size_t n);

#pragma once

#include "app/imaging/Mosaic.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The mosaic block of an IR file (tag MOSA): the component files of a mosaic
// and their places. Layout in docs/formats/ir-file.md.
std::vector<std::uint8_t> SerializeMosaic(const Mosaic& mosaic);
// On failure out is untouched and error says why.
bool ParseMosaic(std::span<const std::uint8_t> bytes, Mosaic& out, std::string& error);

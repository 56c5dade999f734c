#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to a temporary file beside path and renames it over path,
// so a failed write leaves no half file and the old file as it was.
bool WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error);

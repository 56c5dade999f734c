#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes the bytes to a temporary file beside path and renames it over path,
// so a failed write leaves no half file and the old file as it was.
bool WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error);

inline bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                std::string* error = nullptr) {
    std::string why;
    const bool ok = WriteFileAtomically(path, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size(), why);
    if (!ok && error)
        *error = why;
    return ok;
}

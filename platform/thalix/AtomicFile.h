#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// One file of a set written together.
struct AtomicFilePart {
    std::string path;
    std::string_view bytes;
};
// Writes every file to a temporary name first and renames them only when all
// were written, so a failure before the renames replaces none of them.
bool WriteFilesAtomically(std::span<const AtomicFilePart> files, std::string& error);

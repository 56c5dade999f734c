#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// Readers that take paths get their inputs through files in a folder of the
// process's own, removed with its contents when the process exits.
namespace fuzz {

inline const char* ScratchFolder() {
    // A plain array outlives the exit handler below; a std::string made in
    // the same initialiser would be destroyed before the handler runs.
    static char folder[4096];
    static const bool made = [] {
        std::error_code ec;
        const std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "orx_fuzz_XXXXXX").string();
        if (ec || pattern.size() >= sizeof folder)
            std::abort();
        std::memcpy(folder, pattern.c_str(), pattern.size() + 1);
        if (::mkdtemp(folder) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)made;
    return folder;
}

inline std::string ScratchPath(const std::string& name) {
    return std::string(ScratchFolder()) + "/" + name;
}

// Writes the bytes as name in the folder; the path, or empty when it cannot be written.
inline std::string WriteScratch(const std::string& name, const std::uint8_t* data,
                                std::size_t size) {
    const std::string path = ScratchPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return {};
    const bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok)
        return {};
    return path;
}

} // namespace fuzz

#include "ScratchFolder.h"
#include "browser/FolderListing.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

// A converter's settings file belongs to another program and may hold
// anything. The first byte picks the converter and the folder handed over,
// the rest is the file. A hand-over changes one line (or adds it after the
// section's header) and nothing else; a refused one leaves the file as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const folders[] = {"/tmp/a", "/home/u/Camera shots/", "/x/[TESTODIR]",
                                          "/y/imgFolder=z"};
    if (size < 1)
        return 0;
    const ConverterRun& run = ConverterRuns()[data[0] % ConverterRuns().size()];
    const std::string folder = folders[(data[0] >> 4) % 4];
    const std::string path =
        fuzz::WriteScratch(std::string(run.program) + ".conf", data + 1, size - 1);
    if (path.empty())
        return 0;
    const std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool written = HandOverFolder(run, fuzz::ScratchFolder(), folder);
    const std::string after = ReadAll(path);
    if (std::filesystem::exists(path + ".tmp" + std::to_string(::getpid())))
        __builtin_trap(); // the temporary file is gone either way
    if (!written) {
        if (after != before)
            __builtin_trap();
        return 0;
    }
    const std::string value = "imgFolder=" + WithSlash(folder);
    const std::vector<std::string> old = Lines(before), now = Lines(after);
    std::size_t changed = 0;
    if (now.size() == old.size()) {
        for (std::size_t i = 0; i < old.size(); ++i)
            if (now[i] != old[i] && (now[i] != value || ++changed > 1))
                __builtin_trap();
    } else if (now.size() == old.size() + 1) {
        std::size_t i = 0;
        while (i < old.size() && now[i] == old[i])
            ++i;
        if (now[i] != value || i == 0 ||
            !std::equal(old.begin() + static_cast<std::ptrdiff_t>(i), old.end(),
                        now.begin() + static_cast<std::ptrdiff_t>(i) + 1))
            __builtin_trap();
    } else {
        __builtin_trap();
    }
    if (!HandOverFolder(run, fuzz::ScratchFolder(), folder) || ReadAll(path) != after)
        __builtin_trap(); // handing the same folder over again changes nothing
    return 0;
}

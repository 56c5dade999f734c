#include "ScratchFolder.h"
#include "app/imaging/Utf8Text.h"
#include "view/NoteFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

// An image's note is a text file written by anyone: whatever it holds reads
// as UTF-8 with "\n" line ends, an unchanged note is never written back and
// a changed one reads back as it was typed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::WriteScratch("note.txt", data, size);
    if (path.empty())
        return 0;
    std::string text, error;
    if (!notefile::Read(path, text, error) || text != notefile::Decode(bytes))
        __builtin_trap();
    if (!IsValidUtf8(text) || text.find('\r') != std::string::npos)
        __builtin_trap();
    const std::string encoded = notefile::Encode(text);
    if (notefile::Decode(encoded) != text || encoded.find("\r\r") != std::string::npos)
        __builtin_trap();

    NoteKeeper keeper;
    if (keeper.Open(path, error) != text || keeper.Unreadable())
        __builtin_trap();
    if (!keeper.Save(text, error) || ReadAll(path) != bytes)
        __builtin_trap(); // an unchanged note stays as it is on disk
    const std::string typed = text + "\nx";
    std::string again;
    if (!keeper.Save(typed, error) || !notefile::Read(path, again, error) || again != typed)
        __builtin_trap();
    return 0;
}

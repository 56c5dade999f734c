#include "ScratchFolder.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"

#include <array>
#include <cstdint>
#include <string>

namespace {
std::array<RGBQUAD, 256> Marker() {
    std::array<RGBQUAD, 256> p;
    for (int i = 0; i < 256; ++i)
        p[i] = RGBQUAD{static_cast<std::uint8_t>(i), 1, 2, 3};
    return p;
}
} // namespace

// Palette files come from anywhere: downloads, other programs, old disks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        SetMessageBoxHandler([](const std::string&, unsigned) { return IDOK; });
        return true;
    }();
    (void)quiet;
    const int requested = size > 0 ? 1 + data[0] : 256;

    auto decoded = Marker();
    const PaletteDecodeResult r = DecodePaletteData({data, size}, requested, decoded);
    if (r.code != PaletteStatus::Ok && decoded != Marker())
        __builtin_trap(); // a refused file changed the caller's palette
    if (r.code == PaletteStatus::Ok && (r.count < 0 || r.count > 256))
        __builtin_trap();

    // LoadPaletteFile reads paths, not buffers.
    const std::string path = fuzz::WriteScratch("input.pal", data, size);
    if (path.empty())
        return 0;
    auto loaded = Marker();
    const bool ok = LoadPaletteFile(path, requested, loaded);
    if (ok != (r.code == PaletteStatus::Ok) || loaded != decoded)
        __builtin_trap(); // the file road and the buffer road disagree
    return 0;
}

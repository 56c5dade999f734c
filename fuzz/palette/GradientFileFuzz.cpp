#include "palette/CGradient.h"

#include <algorithm>
#include <cstdint>
#include <string>

// Gradient files travel with palettes from other machines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16)
        return 0;
    CGradient g;
    g.AddPeg(0x123456, 0.5f);
    const auto before = g.Serialize();
    std::string error;
    if (!g.Deserialize({data, size}, error)) {
        if (g.Serialize() != before || error.empty())
            __builtin_trap(); // a refused file changed the gradient
        return 0;
    }
    // What was read is written back unchanged and makes a whole palette.
    const auto again = g.Serialize();
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        __builtin_trap();
    (void)g.MakeEntries();
    return 0;
}

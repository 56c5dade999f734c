#pragma once

// An image whose display record still holds the palette it first had (all
// green, "palette_01") while the palette chosen since is another ("rainbow":
// red on the cold half, blue on the hot half, as RGBQUADs).

#include "platform/thalix/CxImage.h"

#include <array>
#include <cstddef>

namespace stale_palette {

inline constexpr RGBQUAD kStale{0, 255, 0, 0};
inline constexpr RGBQUAD kColdChosen{0, 0, 255, 0};
inline constexpr RGBQUAD kHotChosen{255, 0, 0, 0};

// Gives the record the stale palette and returns the image's palette with the
// chosen colours and name, for the caller to set its flags and give back.
inline ThermPal LagTheRecord(CxImage& img) {
    std::array<RGBQUAD, 256> stale, chosen;
    for (std::size_t i = 0; i < 256; ++i) {
        stale[i] = kStale;
        chosen[i] = i < 128 ? kColdChosen : kHotChosen;
    }
    img.GetQUVAData()->SetPalette(stale);
    img.GetQUVAData()->SetPaletteName("palette_01");
    ThermPal pal = img.GetThermPal();
    pal.SetPalette(chosen);
    pal.SetPaletteName("rainbow");
    return pal;
}

} // namespace stale_palette

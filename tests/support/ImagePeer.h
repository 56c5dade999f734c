#pragma once

// Python's imaging library (PIL) as the peer that reads what we write, and
// our own image the same way round, to compare the two pixel by pixel.

#include "platform/thalix/CxImage.h"
#include "support/RunProgram.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace imagepeer {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> px; // top row first
    Rgba At(int x, int y) const { return px[static_cast<std::size_t>(y * width + x)]; }
};

// PIL's reading of a file (the given frame of it), as RGBA rows from the top.
inline Picture ReadWithPil(const std::filesystem::path& file, int frame = 0) {
    static const char* kScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.seek(int(sys.argv[2]))
im.load()
rgba = im.convert('RGBA')
sys.stdout.write('%d %d %s' % (rgba.width, rgba.height, rgba.tobytes().hex()))
)";
    const ProgramRun run =
        RunProgram({"/usr/bin/python3", "-c", kScript, file.string(), std::to_string(frame)});
    Picture p;
    EXPECT_TRUE(run.Ok()) << "python3: " << run.Failure();
    if (!run.Ok())
        return p;
    std::istringstream in(run.out);
    std::string hex;
    in >> p.width >> p.height >> hex;
    const auto byte = [&](std::size_t i) { return std::stoi(hex.substr(2 * i, 2), nullptr, 16); };
    for (std::size_t i = 0; 8 * i + 7 < hex.size(); ++i)
        p.px.push_back({byte(4 * i), byte(4 * i + 1), byte(4 * i + 2), byte(4 * i + 3)});
    EXPECT_EQ(p.px.size(), static_cast<std::size_t>(p.width * p.height));
    return p;
}

// Ours, the same way round: indexed pixels take their palette colour, the
// transparent index none; pictures without alpha are opaque.
inline Picture Ours(const CxImage& img) {
    Picture p;
    p.width = static_cast<int>(img.GetWidth());
    p.height = static_cast<int>(img.GetHeight());
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const long row = static_cast<long>(img.GetYFlip(static_cast<std::uint32_t>(y)));
            const RGBQUAD c = img.GetPixelColor(x, row);
            int a = 255;
            if (img.GetBpp() == 32)
                a = c.rgbReserved;
            else if (img.GetBpp() <= 8 && img.GetTransIndex() >= 0 &&
                     img.GetPixelIndex(x, row) == img.GetTransIndex())
                a = 0;
            p.px.push_back({c.rgbRed, c.rgbGreen, c.rgbBlue, a});
        }
    }
    return p;
}

// Every pixel, with the colour of a fully transparent one left out.
inline testing::AssertionResult SamePixels(const Picture& want, const Picture& got, int tolerance) {
    if (want.width != got.width || want.height != got.height)
        return testing::AssertionFailure() << "size " << got.width << "x" << got.height
                                           << ", expected " << want.width << "x" << want.height;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const Rgba w = want.At(x, y), g = got.At(x, y);
            const bool colour =
                w.a == 0 || (std::abs(w.r - g.r) <= tolerance && std::abs(w.g - g.g) <= tolerance &&
                             std::abs(w.b - g.b) <= tolerance);
            if (colour && std::abs(w.a - g.a) <= tolerance)
                continue;
            if (wrong++ == 0)
                first << " first at " << x << "," << y << ": " << g.r << " " << g.g << " " << g.b
                      << " alpha " << g.a << ", expected " << w.r << " " << w.g << " " << w.b
                      << " alpha " << w.a;
        }
    }
    if (wrong == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << wrong << " of " << want.width * want.height << " pixels differ;" << first.str();
}

// PIL's reading of a written file's transparent colour: the colours of the
// palette entries it takes as see-through, "none" when there are none.
inline std::string TransparentColoursWithPil(const std::filesystem::path& file) {
    static const char* kScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
t = im.info.get('transparency')
pal = im.getpalette() or []
if im.mode != 'P' or t is None:
    sys.stdout.write('none')
else:
    clear = [t] if isinstance(t, int) else [i for i, a in enumerate(t) if a == 0]
    sys.stdout.write(' '.join('%d,%d,%d' % tuple(pal[3 * i:3 * i + 3]) for i in clear))
)";
    const ProgramRun run = RunProgram({"/usr/bin/python3", "-c", kScript, file.string()});
    EXPECT_TRUE(run.Ok()) << "python3: " << run.Failure();
    return run.out;
}

// A palette entry's colour as TransparentColoursWithPil names it.
inline std::string EntryColourText(const CxImage& image, long index) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<std::uint8_t>(index));
    return std::to_string(c.rgbRed) + "," + std::to_string(c.rgbGreen) + "," +
           std::to_string(c.rgbBlue);
}

} // namespace imagepeer

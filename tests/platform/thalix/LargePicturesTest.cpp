// Pictures far larger than a library's default memory allowance, written
// and read by PIL: each opens whole and small, pixel for pixel as PIL reads
// it, and takes memory in proportion to its pixels.

#include "TestImages.h"

#include "support/PeakMemory.h"
#include "support/RunProgram.h"

#include <sstream>
#include <zlib.h>

using namespace testimg;

namespace {

struct Large {
    const char* name;
    int type;
    const char* file;
    int side;
    const char* save; // PIL's save options
    int bytesPerPixel;
};

void PrintTo(const Large& c, std::ostream* os) {
    *os << c.name;
}

// Smooth gradients with sharp lines: a picture turned or shifted any way
// reads differently, and its block averages hardly depend on where the
// blocks start.
const char* kMake = R"(
import sys, zlib
import numpy as np
from PIL import Image
side, path, kind, options = int(sys.argv[1]), sys.argv[2], sys.argv[3], eval(sys.argv[4])
y, x = np.mgrid[0:side, 0:side].astype(np.uint32)
v = (x + 2 * y) * 255 // (3 * side)
line = (x % 997 == 0) | (y % 1009 == 0)
if kind == 'P':
    im = Image.fromarray(np.where(line, 255, v).astype(np.uint8), 'P')
    im.putpalette([c for i in range(256) for c in (i, 255 - i, i // 2)])
else:
    rgb = np.stack([x * 255 // side, y * 255 // side, np.where(line, 0, 200 - v // 2)], -1)
    im = Image.fromarray(rgb.astype(np.uint8), 'RGB')
del x, y, v, line
im.save(path, **options)
back = Image.open(path).convert('RGB')
sys.stdout.write('%d %d %d' % (back.width, back.height, zlib.crc32(back.tobytes())))
)";

// PIL's box average of the file to w x h, as RGB rows from the top.
const char* kSmall = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB').resize((int(sys.argv[2]), int(sys.argv[3])), Image.BOX)
sys.stdout.write(im.tobytes().hex())
)";

// Two images on one screen: the second, a band inverted across the middle
// of the first, is stored on its own smaller place. PIL tells each frame's
// size and CRC as it draws it.
const char* kMakeTwo = R"(
import sys, zlib
import numpy as np
from PIL import Image
side, path = int(sys.argv[1]), sys.argv[2]
y, x = np.mgrid[0:side, 0:side].astype(np.uint32)
v = (x + 2 * y) * 255 // (3 * side)
first = np.where((x % 997 == 0) | (y % 1009 == 0), 255, v).astype(np.uint8)
del x, y, v
second = first.copy()
band = second[side // 4:side * 3 // 4, side // 8:side * 7 // 8]
band[:] = 255 - band
frames = [Image.fromarray(a, 'P') for a in (first, second)]
for im in frames:
    im.putpalette([c for i in range(256) for c in (i, 255 - i, i // 2)])
frames[0].save(path, save_all=True, append_images=frames[1:])
back = Image.open(path)
told = []
for n in range(back.n_frames):
    back.seek(n)
    rgb = back.convert('RGB')
    told.append('%d %d %d' % (rgb.width, rgb.height, zlib.crc32(rgb.tobytes())))
sys.stdout.write(' '.join(told))
)";

// PIL's blocks of n x n (fewer at the right and bottom) of a frame of the
// file, averaged, as RGB rows from the top.
const char* kReduce = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.seek(int(sys.argv[2]))
sys.stdout.write(im.convert('RGB').reduce(int(sys.argv[3])).tobytes().hex())
)";

// The picture's colours as RGB rows from the top, through zlib's CRC-32.
std::uint32_t RgbCrc(const CxImage& img) {
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight(), bpp = img.GetBpp();
    std::vector<std::uint8_t> row(std::size_t{w} * 3);
    uLong crc = crc32(0, Z_NULL, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = img.GetBits(img.GetYFlip(y));
        for (std::uint32_t x = 0; x < w; ++x) {
            RGBQUAD c;
            if (bpp == 8) {
                c = img.GetPaletteColor(src[x]);
            } else {
                const std::uint8_t* p = src + std::size_t{x} * (bpp / 8);
                c = RGBQUAD{p[0], p[1], p[2], 0};
            }
            row[3 * x] = c.rgbRed;
            row[3 * x + 1] = c.rgbGreen;
            row[3 * x + 2] = c.rgbBlue;
        }
        crc = crc32(crc, row.data(), static_cast<uInt>(row.size()));
    }
    return static_cast<std::uint32_t>(crc);
}

class LargePicture : public ::testing::TestWithParam<Large> {};

TEST_P(LargePicture, OpensWholeAndSmallAsPilReadsItInMemoryInProportion) {
    const Large& c = GetParam();
    TempDir dir;
    const fs::path file = dir / c.file;
    const ProgramRun made = RunProgram({"/usr/bin/python3", "-c", kMake, std::to_string(c.side),
                                        file.string(), c.bytesPerPixel == 1 ? "P" : "RGB", c.save});
    ASSERT_TRUE(made.Ok()) << "python3: " << made.Failure();
    std::istringstream told(made.out);
    std::uint32_t width = 0, height = 0, crc = 0;
    told >> width >> height >> crc;
    ASSERT_EQ(width, static_cast<std::uint32_t>(c.side));
    ASSERT_EQ(height, static_cast<std::uint32_t>(c.side));
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    const long pictureKb =
        static_cast<long>(std::uint64_t{width} * height * c.bytesPerPixel / 1024);
    // The picture, its shadow under the address sanitizer and a margin.
    const long allowedKb = pictureKb + pictureKb / 4 + 32 * 1024;
    {
        const ResidentRise rise;
        ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
        CxImage img;
        ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), c.type)) << img.GetLastError();
        EXPECT_LT(rise.Kb(), allowedKb);
        ASSERT_EQ(img.GetWidth(), width);
        ASSERT_EQ(img.GetHeight(), height);
        EXPECT_EQ(img.GetBpp(), static_cast<std::uint32_t>(8 * c.bytesPerPixel));
        EXPECT_EQ(RgbCrc(img), crc);
    }
    // The small read the Open dialog's thumbnails take.
    const ResidentRise rise;
    CxImage thumb;
    std::uint32_t fullWidth = 0, fullHeight = 0;
    ASSERT_TRUE(thumb.LoadForThumb(file.string(), c.type, 160, 120, &fullWidth, &fullHeight))
        << thumb.GetLastError();
    EXPECT_LT(rise.Kb(), allowedKb + static_cast<long>(bytes.size() / 1024));
    EXPECT_EQ(fullWidth, width);
    EXPECT_EQ(fullHeight, height);
    const std::uint32_t tw = thumb.GetWidth(), th = thumb.GetHeight();
    ASSERT_GE(tw, 120u);
    ASSERT_LT(tw, width / 8);
    const ProgramRun small = RunProgram(
        {"/usr/bin/python3", "-c", kSmall, file.string(), std::to_string(tw), std::to_string(th)});
    ASSERT_TRUE(small.Ok()) << "python3: " << small.Failure();
    ASSERT_EQ(small.out.size(), std::size_t{tw} * th * 6);
    int worst = 0;
    for (std::uint32_t y = 0; y < th; ++y) {
        for (std::uint32_t x = 0; x < tw; ++x) {
            const RGBQUAD got = thumb.GetPixelColor(x, thumb.GetYFlip(y));
            const std::size_t at = (std::size_t{y} * tw + x) * 6;
            const int want[3] = {std::stoi(small.out.substr(at, 2), nullptr, 16),
                                 std::stoi(small.out.substr(at + 2, 2), nullptr, 16),
                                 std::stoi(small.out.substr(at + 4, 2), nullptr, 16)};
            worst = std::max({worst, std::abs(want[0] - got.rgbRed),
                              std::abs(want[1] - got.rgbGreen), std::abs(want[2] - got.rgbBlue)});
        }
    }
    // A line a pixel wide counts for a 37th of its block, which PIL's
    // blocks, of 36.8 pixels, may share with the next.
    EXPECT_LE(worst, 12);
}

INSTANTIATE_TEST_SUITE_P(Formats, LargePicture,
                         ::testing::Values(Large{"Gif6000", kFormatGif, "large.gif", 6000, "{}", 1},
                                           Large{"Pcx8000", kFormatPcx, "large.pcx", 8000, "{}", 1},
                                           Large{"TgaRunLength8000", kFormatTga, "large.tga", 8000,
                                                 "{'compression': 'tga_rle'}", 3}));

// A GIF of two images drawn on its screen: each frame opens whole as PIL
// draws it, within its pixels and 64 MB, and small within 64 MB, shrunk
// while it is drawn to the block means PIL gives it.
TEST(LargeGifScreen, EachFrameOpensAsPilDrawsItAndSmallInMemoryInProportion) {
    TempDir dir;
    const fs::path file = dir / "two.gif";
    constexpr std::uint32_t kSide = 6000;
    const ProgramRun made =
        RunProgram({"/usr/bin/python3", "-c", kMakeTwo, std::to_string(kSide), file.string()});
    ASSERT_TRUE(made.Ok()) << "python3: " << made.Failure();
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    std::istringstream told(made.out);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        std::uint32_t width = 0, height = 0, crc = 0;
        told >> width >> height >> crc;
        ASSERT_EQ(width, kSide);
        ASSERT_EQ(height, kSide);
        {
            // Drawn at 24 bits; the address sanitizer's shadow adds an eighth.
            const long pixelsKb = long{kSide} * kSide * 3 / 1024;
            const ResidentRise rise;
            ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
            CxImage img;
            img.SetFrame(frame);
            ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatGif)) << img.GetLastError();
            EXPECT_LT(rise.Kb(), pixelsKb + pixelsKb / 8 + 64 * 1024);
            ASSERT_EQ(img.GetWidth(), width);
            ASSERT_EQ(img.GetHeight(), height);
            EXPECT_EQ(img.GetNumFrames(), 2);
            EXPECT_EQ(RgbCrc(img), crc);
        }
        const ResidentRise rise;
        CxImage thumb;
        thumb.SetFrame(frame);
        std::uint32_t fullWidth = 0, fullHeight = 0;
        ASSERT_TRUE(
            thumb.LoadForThumb(file.string(), kFormatGif, 160, 120, &fullWidth, &fullHeight))
            << thumb.GetLastError();
        EXPECT_LT(rise.Kb(), 64 * 1024 + static_cast<long>(bytes.size() / 1024));
        EXPECT_EQ(fullWidth, width);
        EXPECT_EQ(fullHeight, height);
        // Blocks of 37: the largest that still covers 160 x 120.
        constexpr std::uint32_t kBlock = 37, kBlocks = (kSide + kBlock - 1) / kBlock;
        ASSERT_EQ(thumb.GetWidth(), kBlocks);
        ASSERT_EQ(thumb.GetHeight(), kBlocks);
        const ProgramRun reduced = RunProgram({"/usr/bin/python3", "-c", kReduce, file.string(),
                                               std::to_string(frame), std::to_string(kBlock)});
        ASSERT_TRUE(reduced.Ok()) << "python3: " << reduced.Failure();
        ASSERT_EQ(reduced.out.size(), std::size_t{kBlocks} * kBlocks * 6);
        int worst = 0;
        for (std::uint32_t y = 0; y < kBlocks; ++y) {
            for (std::uint32_t x = 0; x < kBlocks; ++x) {
                const RGBQUAD got = thumb.GetPixelColor(x, thumb.GetYFlip(y));
                const std::size_t at = (std::size_t{y} * kBlocks + x) * 6;
                const int want[3] = {std::stoi(reduced.out.substr(at, 2), nullptr, 16),
                                     std::stoi(reduced.out.substr(at + 2, 2), nullptr, 16),
                                     std::stoi(reduced.out.substr(at + 4, 2), nullptr, 16)};
                worst =
                    std::max({worst, std::abs(want[0] - got.rgbRed),
                              std::abs(want[1] - got.rgbGreen), std::abs(want[2] - got.rgbBlue)});
            }
        }
        EXPECT_LE(worst, 1);
    }
}

} // namespace

// Pictures far larger than a library's default memory allowance, written
// and read by PIL: each opens whole and small, pixel for pixel as PIL reads
// it, and takes memory in proportion to its pixels.

#include "TestImages.h"

#include "support/HeapPeak.h"
#include "support/PeakMemory.h"
#include "support/RunProgram.h"

#include "app/imaging/ByteOrder.h"

#include <cstdio>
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

// The largest difference of a channel between the picture and rows of
// "rrggbb" hex pixels from the top, as the peers print them.
int WorstAgainstHex(const CxImage& picture, const std::string& hex) {
    const std::uint32_t w = picture.GetWidth(), h = picture.GetHeight();
    int worst = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const RGBQUAD got = picture.GetPixelColor(x, picture.GetYFlip(y));
            const std::size_t at = (std::size_t{y} * w + x) * 6;
            const int want[3] = {std::stoi(hex.substr(at, 2), nullptr, 16),
                                 std::stoi(hex.substr(at + 2, 2), nullptr, 16),
                                 std::stoi(hex.substr(at + 4, 2), nullptr, 16)};
            worst = std::max({worst, std::abs(want[0] - got.rgbRed),
                              std::abs(want[1] - got.rgbGreen), std::abs(want[2] - got.rgbBlue)});
        }
    }
    return worst;
}

// The small read of a side x side picture against PIL's box average of the
// file to the same size.
void ExpectAsPilShrinksIt(const CxImage& thumb, const fs::path& file, std::uint32_t side) {
    const std::uint32_t tw = thumb.GetWidth(), th = thumb.GetHeight();
    ASSERT_GE(tw, 120u);
    ASSERT_LT(tw, side / 8);
    const ProgramRun small = RunProgram(
        {"/usr/bin/python3", "-c", kSmall, file.string(), std::to_string(tw), std::to_string(th)});
    ASSERT_TRUE(small.Ok()) << "python3: " << small.Failure();
    ASSERT_EQ(small.out.size(), std::size_t{tw} * th * 6);
    // A line a pixel wide counts for a 37th of its block, which PIL's
    // blocks, of 36.8 pixels, may share with the next.
    EXPECT_LE(WorstAgainstHex(thumb, small.out), 12);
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
    ExpectAsPilShrinksIt(thumb, file, width);
}

INSTANTIATE_TEST_SUITE_P(Formats, LargePicture,
                         ::testing::Values(Large{"Gif6000", kFormatGif, "large.gif", 6000, "{}", 1},
                                           Large{"Pcx8000", kFormatPcx, "large.pcx", 8000, "{}", 1},
                                           Large{"TgaRunLength8000", kFormatTga, "large.tga", 8000,
                                                 "{'compression': 'tga_rle'}", 3}));

// ---- JPEG 2000 thumbnails ----------------------------------------------------

// A JPEG 2000 file written by PIL through OpenJPEG's encoder: the same
// gradients and lines, with alpha across the diagonals when asked.
const char* kMakeJp2 = R"(
import sys
import numpy as np
from PIL import Image
w, h, mode, path, options = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4], eval(sys.argv[5])
y, x = np.mgrid[0:h, 0:w].astype(np.uint32)
line = (x % 97 == 0) | (y % 89 == 0)
red, green = x * 255 // w, y * 255 // h
blue = np.where(line, 0, 200 - (x + 2 * y) * 100 // (w + 2 * h))
planes = {'L': [blue], 'RGB': [red, green, blue],
          'RGBA': [red, green, blue, ((x + y) * 255 // (w + h) + 40 * ((x // 64 + y // 64) % 2)) % 256]}[mode]
Image.fromarray(np.stack(planes, -1).squeeze().astype(np.uint8), mode).save(path, **options)
)";

// PIL's decode of the file at a 2^reduce smaller resolution, by OpenJPEG,
// written as PNG. PIL makes the picture (w + 2^(reduce - 1)) >> reduce
// wide where OpenJPEG rounds up, so the sizes below round alike.
const char* kReduceJp2 = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.reduce = int(sys.argv[2])
im.load()
im.save(sys.argv[3])
)";

struct Jp2Thumb {
    const char* name;
    int width, height;
    const char* mode;
    const char* save; // PIL's save options
    long boxWidth, boxHeight;
    int reduce;      // the resolution it should be decoded at
    std::uint32_t f; // and the whole factor it is then shrunk by
};

void PrintTo(const Jp2Thumb& c, std::ostream* os) {
    *os << c.name;
}

class Jpeg2000Thumbnail : public ::testing::TestWithParam<Jp2Thumb> {};

// The small read decodes at the smallest resolution that still covers the
// box, never below what the codestream holds, and shrinks the rest by whole
// blocks: its pixels are the block means of PIL's decode at that resolution,
// in a fraction of the memory the whole picture takes.
TEST_P(Jpeg2000Thumbnail, DecodedAtTheResolutionNearestAboveTheBox) {
    const Jp2Thumb& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "picture.jp2", reduced = dir / "reduced.png";
    const ProgramRun made = RunProgram({"/usr/bin/python3", "-c", kMakeJp2, std::to_string(c.width),
                                        std::to_string(c.height), c.mode, file.string(), c.save});
    ASSERT_TRUE(made.Ok()) << "python3: " << made.Failure();
    CxImage thumb;
    std::uint32_t fullWidth = 0, fullHeight = 0;
    std::int64_t peak = 0;
    {
        HeapPeak heap;
        ASSERT_TRUE(thumb.LoadForThumb(file.string(), kFormatJp2, c.boxWidth, c.boxHeight,
                                       &fullWidth, &fullHeight))
            << thumb.GetLastError();
        peak = heap.Peak();
    }
    EXPECT_EQ(fullWidth, static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(fullHeight, static_cast<std::uint32_t>(c.height));
    EXPECT_LT(peak, std::int64_t{64} << 20);

    const ProgramRun peer = RunProgram({"/usr/bin/python3", "-c", kReduceJp2, file.string(),
                                        std::to_string(c.reduce), reduced.string()});
    ASSERT_TRUE(peer.Ok()) << "python3: " << peer.Failure();
    CxImage atReduce;
    ASSERT_TRUE(atReduce.Load(reduced.string(), kFormatPng)) << atReduce.GetLastError();
    const CxImage expected = BlockMeans(atReduce, c.f);
    ASSERT_EQ(thumb.GetWidth(), expected.GetWidth());
    ASSERT_EQ(thumb.GetHeight(), expected.GetHeight());
    EXPECT_LE(MaxDiff(thumb, expected), 1);
    if (expected.GetBpp() == 32) {
        ASSERT_EQ(thumb.GetBpp(), 32u);
        EXPECT_LE(MaxAlphaDiff(thumb, expected), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Jpeg2000Thumbnail,
    ::testing::Values(
        // Six resolutions: 188 x 250 covers the box, a sixteenth of the size.
        Jp2Thumb{"Colour3000x4000", 3000, 4000, "RGB",
                 "{'irreversible': True, 'quality_mode': 'rates', 'quality_layers': [20]}", 160,
                 120, 4, 1},
        // Three resolutions: a quarter of the size at most, the rest shrunk.
        Jp2Thumb{"GreyOfThreeResolutions", 2720, 1808, "L", "{'num_resolutions': 3}", 160, 120, 2,
                 3},
        // Tiles of 256: their six resolutions allow a 32nd, then blocks of 2.
        Jp2Thumb{"AlphaInTiles", 1024, 768, "RGBA", "{'tile_size': (256, 256)}", 16, 12, 5, 2},
        // No larger than the box: read whole.
        Jp2Thumb{"SmallerThanTheBox", 150, 100, "RGB", "{}", 160, 120, 0, 1}));

// ---- uncompressed pictures, as large as their files -----------------------

enum class Layout { Tga, Ppm, SunRaster };

struct Uncompressed {
    const char* name;
    int type;
    const char* file;
    Layout layout;
};

void PrintTo(const Uncompressed& c, std::ostream* os) {
    *os << c.name;
}

// Row y from the top of the picture kMake draws in colour, as red, green, blue.
void GradientRow(std::uint32_t side, std::uint32_t y, std::uint8_t* rgb) {
    for (std::uint32_t x = 0; x < side; ++x) {
        const std::uint32_t v = (x + 2 * y) * 255 / (3 * side);
        const bool line = x % 997 == 0 || y % 1009 == 0;
        rgb[3 * x] = static_cast<std::uint8_t>(x * 255 / side);
        rgb[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / side);
        rgb[3 * x + 2] = static_cast<std::uint8_t>(line ? 0 : 200 - v / 2);
    }
}

// A 24-bit side x side file of the layout, written a row at a time: TGA from
// the bottom row up, blue first; PPM red first and Sun raster blue first,
// from the top.
bool WriteUncompressed(const fs::path& path, Layout layout, std::uint32_t side) {
    std::vector<std::uint8_t> head;
    if (layout == Layout::Tga) {
        head.assign(18, 0);
        head[2] = 2;
        StoreLE<std::uint16_t>(&head[12], static_cast<std::uint16_t>(side));
        StoreLE<std::uint16_t>(&head[14], static_cast<std::uint16_t>(side));
        head[16] = 24;
    } else if (layout == Layout::Ppm) {
        const std::string text =
            "P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
        head.assign(text.begin(), text.end());
    } else {
        head.assign(32, 0);
        const std::uint32_t fields[8] = {0x59A66A95u, side, side, 24, side * side * 3, 1, 0, 0};
        for (int i = 0; i < 8; ++i)
            StoreBE<std::uint32_t>(&head[4 * static_cast<std::size_t>(i)], fields[i]);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<std::uint8_t> row(std::size_t{side} * 3);
    for (std::uint32_t i = 0; i < side && ok; ++i) {
        GradientRow(side, layout == Layout::Tga ? side - 1 - i : i, row.data());
        if (layout != Layout::Ppm)
            for (std::size_t x = 0; x < row.size(); x += 3)
                std::swap(row[x], row[x + 2]);
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return std::fclose(f) == 0 && ok;
}

// PIL's reading of a file: its size and the CRC-32 of its RGB rows from the top.
const char* kCrc = R"(
import sys, zlib
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
sys.stdout.write('%d %d %d' % (im.width, im.height, zlib.crc32(im.tobytes())))
)";

class UncompressedPicture : public ::testing::TestWithParam<Uncompressed> {};

// The file is as large as the picture: opened from its path it is read as
// the rows are made, never held whole beside them.
TEST_P(UncompressedPicture, OpensFromItsFileWithoutHoldingItWhole) {
    const Uncompressed& c = GetParam();
    constexpr std::uint32_t kSide = 8000;
    TempDir dir;
    const fs::path file = dir / c.file;
    ASSERT_TRUE(WriteUncompressed(file, c.layout, kSide));
    const ProgramRun read = RunProgram({"/usr/bin/python3", "-c", kCrc, file.string()});
    ASSERT_TRUE(read.Ok()) << "python3: " << read.Failure();
    std::istringstream told(read.out);
    std::uint32_t width = 0, height = 0, crc = 0;
    told >> width >> height >> crc;
    ASSERT_EQ(width, kSide);
    ASSERT_EQ(height, kSide);
    const long pictureKb = static_cast<long>(std::uint64_t{kSide} * kSide * 3 / 1024);
    {
        const ResidentRise rise;
        ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
        CxImage img;
        ASSERT_TRUE(img.Load(file.string(), c.type)) << img.GetLastError();
        // The picture, its shadow under the address sanitizer and a margin.
        EXPECT_LT(rise.Kb(), pictureKb + pictureKb / 4 + 32 * 1024);
        ASSERT_EQ(img.GetWidth(), kSide);
        ASSERT_EQ(img.GetHeight(), kSide);
        EXPECT_EQ(img.GetBpp(), 24u);
        EXPECT_EQ(RgbCrc(img), crc);
    }
    const ResidentRise rise;
    CxImage thumb;
    std::uint32_t fullWidth = 0, fullHeight = 0;
    ASSERT_TRUE(thumb.LoadForThumb(file.string(), c.type, 160, 120, &fullWidth, &fullHeight))
        << thumb.GetLastError();
    EXPECT_LT(rise.Kb(), 64 * 1024);
    EXPECT_EQ(fullWidth, kSide);
    EXPECT_EQ(fullHeight, kSide);
    ExpectAsPilShrinksIt(thumb, file, kSide);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, UncompressedPicture,
    ::testing::Values(Uncompressed{"Tga", kFormatTga, "large.tga", Layout::Tga},
                      Uncompressed{"Ppm", kFormatPnm, "large.ppm", Layout::Ppm},
                      Uncompressed{"SunRaster", kFormatRas, "large.ras", Layout::SunRaster}));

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
        EXPECT_LE(WorstAgainstHex(thumb, reduced.out), 1);
    }
}

} // namespace

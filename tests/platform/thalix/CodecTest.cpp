/*
 * Exercises the CxImage codecs in several ways. MakeSource pictures are saved and reloaded in
 * several formats. Files made by ImageMagick's converter from a hand-written Netpbm picture are
 * decoded and compared with that input. Multi-frame GIF and TIFF files are written and read frame
 * by frame. The BadInput tests feed truncated, oversized, mislabelled and patched bytes, and
 * expect a failed decode, a message in GetLastError and no valid image. Small helpers parse GIF
 * blocks and JPEG scans, compute the PNG checksum and encode into memory, so the tests can cut or
 * patch the bytes.
 */
#include "TestImages.h"

#include "app/imaging/CxIOFile.h"
#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxImageGIF.h"
#include "platform/thalix/CxImageTIF.h"
#include "support/ImagePeer.h"
#include "support/RunProgram.h"

#include <algorithm>
#include <cstring>
#include <sys/wait.h>

using namespace testimg;

namespace {

enum class Source { Color24, Color32, Indexed8, Indexed4, Mono1, Gray8, Smooth24 };

// Every source is 37 by 21. At 24 bits a row is 111 bytes, so formats that pad rows to four bytes
// must add one. Mono1 marks a pixel where x*y + x is a multiple of 3. Gray8 lets x*7 + y*3 wrap to
// a byte: at (36, 20) the value 312 becomes 56.
CxImage MakeSource(Source s) {
    switch (s) {
    case Source::Color24:
        return MakeColor(37, 21, 24);
    case Source::Color32:
        return MakeColor(37, 21, 32);
    case Source::Smooth24:
        return MakeColor(37, 21, 24, true);
    case Source::Indexed8:
        return MakeIndexed(37, 21, 8);
    case Source::Indexed4:
        return MakeIndexed(37, 21, 4);
    case Source::Mono1: {
        CxImage img;
        img.Create(37, 21, 1);
        for (long y = 0; y < 21; ++y) {
            for (long x = 0; x < 37; ++x) {
                img.SetPixelIndex(x, y, static_cast<std::uint8_t>((x * y + x) % 3 == 0));
            }
        }
        return img;
    }
    case Source::Gray8: {
        CxImage img;
        img.Create(37, 21, 8);
        for (long y = 0; y < 21; ++y) {
            for (long x = 0; x < 37; ++x) {
                img.SetPixelIndex(x, y, static_cast<std::uint8_t>(x * 7 + y * 3));
            }
        }
        return img;
    }
    }
    // Returned only for a value outside the enumerators.
    return CxImage();
}

// One saved format and source. type is the kFormat code, and tolerance is the largest MaxDiff
// allowed after reloading. magic is the bytes the saved file must start with; an empty magic
// checks nothing.
struct RoundTrip {
    int type;
    Source source;
    int tolerance;
    std::string magic;
};

// Names a case in gtest's output by its numeric format and source, instead of a dump of the
// struct's bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << "type " << c.type << " source " << static_cast<int>(c.source);
}

class CodecRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTrip, SaveLoadKeepsPixels) {
    const RoundTrip& c = GetParam();
    TempDir dir;
    CxImage src = MakeSource(c.source);
    const fs::path file = dir / "image.out";
    ASSERT_TRUE(src.Save(file.string(), c.type)) << src.GetLastError();
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    // This guard makes a short file fail here, instead of the substring below reading past its
    // end.
    ASSERT_GE(bytes.size(), c.magic.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(c.magic.size())),
              c.magic);

    CxImage back;
    ASSERT_TRUE(back.Load(file.string(), c.type)) << back.GetLastError();
    EXPECT_EQ(back.GetType(), c.type);
    ASSERT_EQ(back.GetWidth(), src.GetWidth());
    ASSERT_EQ(back.GetHeight(), src.GetHeight());
    EXPECT_LE(MaxDiff(src, back), c.tolerance);
    // A 32-bit reload of the Color32 source must be fully opaque at a sample pixel. Formats that
    // reload at another depth skip this check.
    if (c.source == Source::Color32 && back.GetBpp() == 32) {
        EXPECT_EQ(back.GetPixelColor(3, 4).rgbReserved, 255);
    }
}

// The TIFF magic is built with an explicit length because its fourth byte is zero, which would end
// the literal if it were read as a C string.
const std::string kBmp = "BM", kGif = "GIF89a", kJpg = "\xFF\xD8\xFF",
                  kTif = std::string("II*\0", 4), kPng = "\x89PNG\r\n\x1A\n", kPcx = "\x0A\x05";

// Every row allows a difference of 0 except the JPEG rows. The grey JPEG source is allowed more
// than the smooth colour one.
INSTANTIATE_TEST_SUITE_P(Writable, CodecRoundTrip,
                         ::testing::Values(RoundTrip{kFormatBmp, Source::Color24, 0, kBmp},
                                           RoundTrip{kFormatBmp, Source::Color32, 0, kBmp},
                                           RoundTrip{kFormatBmp, Source::Indexed8, 0, kBmp},
                                           RoundTrip{kFormatBmp, Source::Indexed4, 0, kBmp},
                                           RoundTrip{kFormatBmp, Source::Mono1, 0, kBmp},
                                           RoundTrip{kFormatGif, Source::Indexed8, 0, kGif},
                                           RoundTrip{kFormatGif, Source::Color24, 0, kGif},
                                           RoundTrip{kFormatGif, Source::Gray8, 0, kGif},
                                           RoundTrip{kFormatJpg, Source::Smooth24, 12, kJpg},
                                           RoundTrip{kFormatJpg, Source::Gray8, 16, kJpg},
                                           RoundTrip{kFormatTif, Source::Color24, 0, kTif},
                                           RoundTrip{kFormatTif, Source::Color32, 0, kTif},
                                           RoundTrip{kFormatTif, Source::Indexed8, 0, kTif},
                                           RoundTrip{kFormatTif, Source::Indexed4, 0, kTif},
                                           RoundTrip{kFormatTif, Source::Gray8, 0, kTif},
                                           RoundTrip{kFormatTif, Source::Mono1, 0, kTif},
                                           RoundTrip{kFormatPng, Source::Color24, 0, kPng},
                                           RoundTrip{kFormatPng, Source::Color32, 0, kPng},
                                           RoundTrip{kFormatPng, Source::Indexed8, 0, kPng},
                                           RoundTrip{kFormatPng, Source::Indexed4, 0, kPng},
                                           RoundTrip{kFormatPng, Source::Mono1, 0, kPng},
                                           RoundTrip{kFormatTga, Source::Color24, 0, ""},
                                           RoundTrip{kFormatTga, Source::Indexed8, 0, ""},
                                           RoundTrip{kFormatPcx, Source::Color24, 0, kPcx},
                                           RoundTrip{kFormatPcx, Source::Indexed8, 0, kPcx}));

TEST(CodecOptions, JpegProgressiveTiffCompressionsAndPngInterlace) {
    struct Case {
        int type;
        std::uint32_t option;
        Source source;
        int tolerance;
        bool ok;
    };
    // Each case sets a codec option before encoding to memory. Rows marked false must refuse the
    // encode and give a reason. The same TIFF option can pass for one source and fail for another
    // (4 with Mono1 but not with Color24, 7 with Smooth24 but not with Indexed8), and 12345 fails
    // outright.
    const Case cases[] = {
        {kFormatJpg, 16 | 8, Source::Smooth24, 12, true},
        {kFormatTif, 1, Source::Color24, 0, true},
        {kFormatTif, 5, Source::Indexed8, 0, true},
        {kFormatTif, 32773, Source::Color24, 0, true},
        {kFormatTif, 7, Source::Smooth24, 12, true},
        {kFormatTif, 4, Source::Mono1, 0, true},
        {kFormatTif, 3, Source::Mono1, 0, true},
        {kFormatTif, 2, Source::Mono1, 0, true},
        {kFormatTif, 4, Source::Color24, 0, false},
        {kFormatTif, 7, Source::Indexed8, 0, false},
        {kFormatTif, 12345, Source::Color24, 0, false},
        {kFormatPng, 1, Source::Color24, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " option " + std::to_string(c.option));
        CxImage src = MakeSource(c.source);
        src.SetCodecOption(c.option, c.type);
        CxMemFile mem;
        mem.Open();
        ASSERT_EQ(src.Encode(&mem, c.type), c.ok) << src.GetLastError();
        if (!c.ok) {
            EXPECT_STRNE(src.GetLastError(), "");
            continue;
        }
        CxImage back;
        // Decode reads straight from the memory file's buffer, using mem.Size() bytes.
        ASSERT_TRUE(back.Decode(mem.GetBuffer(), static_cast<std::size_t>(mem.Size()), c.type))
            << back.GetLastError();
        EXPECT_LE(MaxDiff(src, back), c.tolerance);
    }
}

TEST(CodecOptions, JpegProgressiveBitWritesProgressiveFrame) {
    CxImage src = MakeSource(Source::Color24);
    CxMemFile mem;
    mem.Open();
    src.SetCodecOption(16, kFormatJpg);
    ASSERT_TRUE(src.Encode(&mem, kFormatJpg));
    // SOF2 marks a progressive frame.
    const std::uint8_t* b = mem.GetBuffer();
    bool sof2 = false;
    // The loop stops one byte short of the end, so b[i + 1] stays inside the buffer.
    for (long i = 0; i + 1 < mem.Size(); ++i) {
        sof2 = sof2 || (b[i] == 0xFF && b[i + 1] == 0xC2);
    }
    EXPECT_TRUE(sof2);
}

// Files written by ImageMagick's own converter, read by our decoders.
struct Foreign {
    const char* target; // convert's output name, with an optional coder prefix
    const char* file;
    // Whether the input is a PGM. Such decodes must also come back at 8 bits per pixel.
    bool gray;
    int type;
    int tolerance;
    std::vector<std::string> options{}; // for convert, before the output
};

void PrintTo(const Foreign& c, std::ostream* os) {
    *os << c.file;
}

class ForeignFiles : public ::testing::TestWithParam<Foreign> {};

// Puts the ORX_IM_CONVERT program in front of the arguments and returns an AssertionResult, so a
// failing run shows the program's failure text at the ASSERT.
testing::AssertionResult Convert(const std::vector<std::string>& args) {
    std::vector<std::string> argv{ORX_IM_CONVERT};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram(argv);
    if (run.Ok())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "convert: " << run.Failure();
}

// A hand-written PPM/PGM of the test pattern: the converter's input.
void WriteNetpbm(const fs::path& p, bool gray, bool bilevel, int w = 37) {
    // The height is fixed at 21, both here and in the header, and only the width varies. Bilevel
    // data is written as a PGM of 255 where x + y is a multiple of 3 and 0 elsewhere. A grey file
    // takes the red channel of PatternColor, and a colour file takes all three channels.
    const int h = 21;
    std::vector<std::uint8_t> bytes;
    const std::string header =
        std::string(gray ? "P5" : "P6") + "\n" + std::to_string(w) + " 21\n255\n";
    bytes.assign(header.begin(), header.end());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const RGBQUAD c = PatternColor(x, y);
            if (bilevel) {
                bytes.push_back((x + y) % 3 == 0 ? 255 : 0);
            } else if (gray) {
                bytes.push_back(c.rgbRed);
            } else {
                bytes.insert(bytes.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
            }
        }
    }
    WriteFile(p, bytes);
}

TEST_P(ForeignFiles, DecodeMatchesConverterInput) {
    const Foreign& c = GetParam();
    TempDir dir;
    // WBMP holds two levels only, so its input is the bilevel PGM.
    const bool bilevel = c.type == kFormatWbmp;
    const fs::path input = dir / (c.gray || bilevel ? "in.pgm" : "in.ppm");
    // ImageMagick pads odd PGX rows by a byte, which the format does not have.
    const int width = c.type == kFormatPgx ? 36 : 37;
    WriteNetpbm(input, c.gray || bilevel, bilevel, width);
    const fs::path out = dir / c.file;
    std::string target = c.target;
    // The prefix, such as "BMP3:" or "J2K:", is joined directly to the output path, as the
    // converter expects.
    target += out.string();
    std::vector<std::string> args{input.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(target);
    ASSERT_TRUE(Convert(args)) << "convert failed for " << c.file;

    CxImage reference;
    // The reference is our PNM decoder's reading of the same input, so each format's decoder is
    // compared with that reading, not with PatternColor.
    ASSERT_TRUE(reference.Load(input.string(), kFormatPnm)) << reference.GetLastError();
    CxImage img;
    ASSERT_TRUE(img.Load(out.string(), c.type)) << img.GetLastError();
    ASSERT_EQ(img.GetWidth(), static_cast<std::uint32_t>(width));
    ASSERT_EQ(img.GetHeight(), 21u);
    EXPECT_LE(MaxDiff(reference, img), c.tolerance);
    if (c.gray) {
        EXPECT_EQ(img.GetBpp(), 8u);
    }
}

// Tolerances are non-zero only for the JPEG and JPEG 2000 rows. The J2K: prefix is used for both
// the .j2k and the .jpc outputs.
INSTANTIATE_TEST_SUITE_P(
    Converter, ForeignFiles,
    ::testing::Values(
        Foreign{"", "a.bmp", false, kFormatBmp, 0},
        Foreign{"BMP3:", "a3.bmp", false, kFormatBmp, 0},
        Foreign{"", "a.gif", false, kFormatGif, 0}, Foreign{"", "a.jpg", false, kFormatJpg, 48},
        Foreign{"", "a.tif", false, kFormatTif, 0}, Foreign{"", "g.tif", true, kFormatTif, 0},
        Foreign{"", "a.png", false, kFormatPng, 0}, Foreign{"", "g.png", true, kFormatPng, 0},
        // Not told the corner, the converter marks TGA rows as starting at the
        // bottom while it writes the top row first.
        Foreign{"", "a.tga", false, kFormatTga, 0, {"-orient", "TopLeft"}},
        Foreign{"", "a.pcx", false, kFormatPcx, 0}, Foreign{"", "a.jp2", false, kFormatJp2, 8},
        Foreign{"J2K:", "a.j2k", false, kFormatJp2, 8},
        Foreign{"J2K:", "a.jpc", false, kFormatJpc, 8}, Foreign{"", "g.pgx", true, kFormatPgx, 0},
        Foreign{"", "a.ras", false, kFormatRas, 0}, Foreign{"", "a.ppm", false, kFormatPnm, 0},
        Foreign{"", "g.pgm", true, kFormatPnm, 0}, Foreign{"PNM:", "a.pnm", false, kFormatPnm, 0},
        Foreign{"", "b.wbmp", false, kFormatWbmp, 0}));

TEST(ForeignFiles, RunLengthBitmap) {
    TempDir dir;
    const fs::path input = dir / "in.pgm";
    WriteNetpbm(input, true, false);
    const std::string out = (dir / "rle.bmp").string();
    // Asks the converter for a palette BMP3 with RLE, so the run-length path of the decoder is
    // exercised. Byte 30 holds the compression value checked below.
    ASSERT_TRUE(Convert({input.string(), "-type", "Palette", "-compress", "RLE", "BMP3:" + out}));
    const auto bytes = ReadFile(out);
    ASSERT_GE(bytes.size(), 34u);
    ASSERT_EQ(bytes[30], 1); // BI_RLE8
    CxImage reference, img;
    ASSERT_TRUE(reference.Load(input.string()));
    ASSERT_TRUE(img.Load(out)) << img.GetLastError();
    EXPECT_EQ(MaxDiff(reference, img), 0);
    // Cut short, the runs stop with a reason instead of reading past the data.
    CxImage cut;
    // Dropping the last 40 bytes ends the data inside the runs.
    EXPECT_FALSE(cut.Decode(bytes.data(), bytes.size() - 40, kFormatBmp));
    EXPECT_NE(std::string(cut.GetLastError()).find("truncated"), std::string::npos);
}

TEST(Pgx, OddWidthsSixteenBitsAndSignedSamples) {
    struct Case {
        std::string header;
        std::vector<std::uint8_t> samples;
        std::vector<int> grey; // expected, top row first
    };
    // Each header gives the byte order, the sign and depth, the width and the height. With LM the
    // bytes FF 0F read as 0x0FFF, the 12-bit maximum, so the pixel is 255. The 16-bit value 0x8000
    // keeps its top byte, 128. The signed 8-bit values -128 and 127 are shifted to 0 and 255.
    const Case cases[] = {
        {"PG ML + 8 3 1\n", {0, 128, 255}, {0, 128, 255}},
        {"PG LM +12 1 2\n", {0xFF, 0x0F, 0x00, 0x00}, {255, 0}},
        {"PG ML 16 1 1\n", {0x80, 0x00}, {128}},
        {"PG ML -8 2 1\n", {0x80, 0x7F}, {0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::vector<std::uint8_t> bytes(c.header.begin(), c.header.end());
        bytes.insert(bytes.end(), c.samples.begin(), c.samples.end());
        CxImage img;
        ASSERT_TRUE(img.Decode(bytes.data(), bytes.size())) << img.GetLastError();
        EXPECT_EQ(img.GetType(), kFormatPgx);
        for (std::size_t i = 0; i < c.grey.size(); ++i) {
            // Index i splits into column i % width and top-down row i / width. GetYFlip turns that
            // row into the image's stored row.
            const long x = static_cast<long>(i % img.GetWidth());
            const long top = static_cast<long>(i / img.GetWidth());
            EXPECT_EQ(img.GetPixelColor(x, img.GetYFlip(top)).rgbRed, c.grey[i]) << i;
        }
        // Dropping the last byte must fail as truncated, whether that byte ends a 16-bit sample or
        // is a whole 8-bit sample.
        bytes.pop_back();
        EXPECT_FALSE(img.Decode(bytes.data(), bytes.size()));
        EXPECT_NE(std::string(img.GetLastError()).find("truncated"), std::string::npos);
    }
    // An unknown byte order, a missing height, a 40-bit depth and a 99999 by 99999 size must each
    // be refused with a message.
    for (const char* bad : {"PG XX 8 1 1\n\x01", "PG ML 8 1\n\x01", "PG ML 40 1 1\n\x01",
                            "PG ML 8 99999 99999\n\x01"}) {
        CxImage img;
        EXPECT_FALSE(img.Decode(reinterpret_cast<const std::uint8_t*>(bad), std::strlen(bad)));
        EXPECT_STRNE(img.GetLastError(), "");
    }
}

TEST(ForeignFiles, JpcCodestreamHasCodestreamMagic) {
    TempDir dir;
    WriteNetpbm(dir / "in.ppm", false, false);
    ASSERT_TRUE(Convert({(dir / "in.ppm").string(), "J2K:" + (dir / "a.jpc").string()}));
    const auto bytes = ReadFile(dir / "a.jpc");
    ASSERT_GE(bytes.size(), 4u);
    // A bare JPEG 2000 codestream starts with FF 4F, so .jpc output is the codestream itself.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x4F);
    CxImage img;
    ASSERT_TRUE(img.Load((dir / "a.jpc").string(), kFormatJpc)) << img.GetLastError();
    EXPECT_EQ(img.GetType(), kFormatJpc);
}

TEST(MultiFrame, OurGifAndTiffKeepEveryFrame) {
    // Three 20 by 10 frames differ only in the colour of their left half. The right half is black
    // in each.
    CxImage frames[3];
    const RGBQUAD colours[3] = {Rgb(255, 0, 0), Rgb(0, 200, 0), Rgb(10, 20, 250)};
    for (int i = 0; i < 3; ++i) {
        frames[i].Create(20, 10, 24);
        for (long y = 0; y < 10; ++y) {
            for (long x = 0; x < 20; ++x) {
                frames[i].SetPixelColor(x, y, x < 10 ? colours[i] : Rgb(0, 0, 0));
            }
        }
    }
    CxImage* list[3] = {&frames[0], &frames[1], &frames[2]};
    TempDir dir;
    for (int type : {kFormatGif, kFormatTif}) {
        SCOPED_TRACE(type);
        const fs::path path = dir / ("multi" + std::to_string(type));
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        bool ok = false;
        if (type == kFormatGif) {
            CxImageGIF gif;
            ok = gif.Encode(fp, list, 3, true);
        } else {
            CxImageTIF tif;
            ok = tif.Encode(fp, list, 3);
        }
        // The caller's FILE stays open after the wrapped call.
        EXPECT_EQ(std::fputc('\0', fp), 0);
        std::fclose(fp);
        ASSERT_TRUE(ok);
        for (int i = 0; i < 3; ++i) {
            CxImage img;
            // SetFrame before Load picks the frame to decode. GetNumFrames must report all three
            // whichever frame was chosen.
            img.SetFrame(i);
            ASSERT_TRUE(img.Load(path.string(), type)) << img.GetLastError();
            EXPECT_EQ(img.GetNumFrames(), 3);
            EXPECT_EQ(img.GetWidth(), 20u);
            const RGBQUAD c = img.GetPixelColor(2, 2);
            EXPECT_EQ(c.rgbRed, colours[i].rgbRed);
            EXPECT_EQ(c.rgbGreen, colours[i].rgbGreen);
            EXPECT_EQ(c.rgbBlue, colours[i].rgbBlue);
            // The black half stays black: the frame is not one flat colour.
            const RGBQUAD black = img.GetPixelColor(15, 7);
            EXPECT_EQ(black.rgbRed + black.rgbGreen + black.rgbBlue, 0);
        }
        CxImage beyond;
        // Frames count from zero, so 3 is one past the last. The error must name the frame that
        // was asked for.
        beyond.SetFrame(3);
        EXPECT_FALSE(beyond.Load(path.string(), type));
        EXPECT_NE(std::string(beyond.GetLastError()).find("3"), std::string::npos);
    }
}

// What each frame of a GIF says in its control block: how it is disposed of
// and its transparent index (-1: none, or no control block).
struct FrameControl {
    int disposal = 0;
    int transparent = -1;
};

// Walks the GIF's blocks and returns one FrameControl per image, taken from the control extension
// before it, or the defaults when there was none. The header is 13 bytes. When bit 0x80 of byte 10
// is set, a global colour table of 3 × 2^(n+1) bytes follows, where n is the low three bits. So n
// = 7 gives 768 bytes and a first block at 781.
std::vector<FrameControl> FrameControls(const std::vector<std::uint8_t>& b) {
    std::vector<FrameControl> frames;
    if (b.size() < 13)
        return frames;
    std::size_t pos = 13 + ((b[10] & 0x80) != 0 ? 3u * (2u << (b[10] & 7)) : 0u);
    // Skips length-prefixed sub-blocks up to the zero byte that ends them, then steps past that
    // zero.
    const auto skipBlocks = [&] {
        while (pos < b.size() && b[pos] != 0)
            pos += 1u + b[pos];
        ++pos;
    };
    FrameControl next;
    while (pos < b.size() && b[pos] != 0x3B) {
        // For a graphic control extension, bits 2 to 4 of the packed byte at pos + 3 are the
        // disposal. When bit 0 is set, pos + 6 holds the transparent index. The introducer and
        // label take two bytes before the sub-blocks.
        if (b[pos] == 0x21 && pos + 6 < b.size()) {
            if (b[pos + 1] == 0xF9)
                next = {(b[pos + 3] >> 2) & 7, (b[pos + 3] & 1) != 0 ? b[pos + 6] : -1};
            pos += 2;
            skipBlocks();
        } else if (b[pos] == 0x2C && pos + 10 < b.size()) {
            const std::uint8_t flags = b[pos + 9];
            pos += 10 + ((flags & 0x80) != 0 ? 3u * (2u << (flags & 7)) : 0u) + 1;
            skipBlocks();
            frames.push_back(next);
            next = {};
        } else {
            // Any other byte means the walk has lost its place, so it records a failure instead of
            // reading on.
            ADD_FAILURE() << "no GIF block at " << pos;
            break;
        }
    }
    return frames;
}

// Frames of a GIF are each a whole picture: every frame reads back as it was
// written, in PIL and in ours, its see-through part showing nothing of the
// frames before it, whichever frames hold a transparent colour.
TEST(MultiFrame, ASeeThroughFrameShowsNothingOfTheFrameBefore) {
    // A frame's transparent entry: none, shown on the right half, or held by
    // no pixel; or none, and each of its 256 entries holds a colour shown.
    enum class Clear { None, Shown, Unheld, Full };
    struct Frame {
        Clear clear;
        RGBQUAD left, right;
    };
    const RGBQUAD red = Rgb(255, 0, 0), green = Rgb(0, 200, 0), blue = Rgb(10, 20, 250),
                  white = Rgb(250, 250, 250);
    const struct {
        const char* name;
        std::vector<Frame> frames;
    } layouts[] = {
        {"every frame see-through",
         {{Clear::Shown, red, blue}, {Clear::Shown, green, blue}, {Clear::Shown, blue, red}}},
        {"opaque first, see-through after",
         {{Clear::None, red, blue}, {Clear::Shown, green, blue}, {Clear::Shown, blue, red}}},
        {"opaque between see-through",
         {{Clear::Shown, red, blue}, {Clear::None, green, white}, {Clear::Shown, blue, red}}},
        {"no frame see-through",
         {{Clear::None, red, blue}, {Clear::None, green, white}, {Clear::None, blue, red}}},
        {"a transparent entry no pixel holds",
         {{Clear::Shown, red, blue}, {Clear::Unheld, green, white}, {Clear::Shown, blue, red}}},
        // Frames of the same colours share the file's colour table.
        {"the same colours in every frame",
         {{Clear::None, red, blue}, {Clear::Unheld, red, blue}, {Clear::Shown, red, blue}}},
        {"a frame of 256 colours between see-through",
         {{Clear::Shown, red, blue}, {Clear::Full, red, blue}, {Clear::Shown, blue, red}}},
    };
    TempDir dir;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::size_t n = layout.frames.size();
        std::vector<CxImage> frames(n);
        std::vector<CxImage*> list;
        for (std::size_t i = 0; i < n; ++i) {
            const Frame& f = layout.frames[i];
            CxImage& img = frames[i];
            ASSERT_TRUE(img.Create(32, 10, 8));
            // Entry 0 is the transparent candidate. Shown frames fill their right half with it,
            // while None and Unheld frames use only entries 1 and 2.
            img.SetPaletteColor(0, Rgb(90, 60, 30));
            img.SetPaletteColor(1, f.left);
            img.SetPaletteColor(2, f.right);
            for (long y = 0; y < 10; ++y)
                for (long x = 0; x < 32; ++x)
                    img.SetPixelIndex(x, y, x < 16 ? 1 : f.clear == Clear::Shown ? 0 : 2);
            // A Full frame replaces the palette with 256 distinct colours and fills its 320 pixels
            // with (x + 32y) mod 256, so every index is in use.
            if (f.clear == Clear::Full) {
                for (int k = 0; k < 256; ++k)
                    img.SetPaletteColor(std::uint8_t(k), Rgb(k, 255 - k, 100));
                for (long y = 0; y < 10; ++y)
                    for (long x = 0; x < 32; ++x)
                        img.SetPixelIndex(x, y, std::uint8_t((x + 32 * y) % 256));
            }
            if (f.clear == Clear::Shown || f.clear == Clear::Unheld)
                img.SetTransIndex(0);
            list.push_back(&img);
        }
        const fs::path path = dir / "frames.gif";
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        CxImageGIF gif;
        // All frames go into one GIF through the caller's FILE, which is closed before any check.
        const bool ok = gif.Encode(fp, list.data(), static_cast<int>(n), true);
        std::fclose(fp);
        ASSERT_TRUE(ok) << gif.GetLastError();
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            // Ours(frames[i]) is the frame as built. PIL's reading of frame i and our decode of it
            // must both match it exactly.
            const imagepeer::Picture want = imagepeer::Ours(frames[i]);
            EXPECT_TRUE(imagepeer::SamePixels(want, imagepeer::ReadWithPil(path, int(i)), 0))
                << "PIL";
            CxImage img;
            img.SetFrame(long(i));
            ASSERT_TRUE(img.Load(path.string(), kFormatGif)) << img.GetLastError();
            EXPECT_TRUE(imagepeer::SamePixels(want, imagepeer::Ours(img), 0)) << "ours";
        }
        // Frames without a transparent colour are written as they always were.
        const std::vector<FrameControl> controls = FrameControls(ReadFile(path));
        ASSERT_EQ(controls.size(), n);
        // The control-block check runs only when no frame sets a transparent index. Then each
        // frame must have no transparent index and disposal 0.
        const bool any =
            std::any_of(layout.frames.begin(), layout.frames.end(), [](const Frame& f) {
                return f.clear == Clear::Shown || f.clear == Clear::Unheld;
            });
        for (std::size_t i = 0; !any && i < n; ++i) {
            EXPECT_EQ(controls[i].transparent, -1) << i;
            EXPECT_EQ(controls[i].disposal, 0) << i;
        }
    }
}

TEST(MultiFrame, ConverterPagesAndTiffAppend) {
    TempDir dir;
    const std::string a = (dir / "a.ppm").string(), g = (dir / "g.pgm").string();
    WriteNetpbm(a, false, false);
    WriteNetpbm(g, true, false);
    for (const char* name : {"pages.tif", "pages.gif"}) {
        const std::string out = (dir / name).string();
        // The converter writes its three inputs as three pages: colour, grey, colour. Frame 1 is
        // the grey page, so its red equals its green.
        ASSERT_TRUE(Convert({a, g, a, out}));
        CxImage img;
        img.SetFrame(1);
        ASSERT_TRUE(img.Load(out)) << img.GetLastError();
        EXPECT_EQ(img.GetNumFrames(), 3);
        const RGBQUAD c = img.GetPixelColor(5, 5);
        EXPECT_EQ(c.rgbRed, c.rgbGreen); // the grey page
    }
    // Appending a page to an existing TIFF.
    const std::string out = (dir / "grow.tif").string();
    CxImage first = MakeColor(8, 8);
    ASSERT_TRUE(first.Save(out, kFormatTif));
    CxIOFile file;
    // Opened with r+b so the existing page stays. The second image goes to the TIF codec object
    // through Transfer, and Encode(&file, true) adds it as a page.
    ASSERT_TRUE(file.Open(out.c_str(), "r+b"));
    CxImageTIF more;
    CxImage second = MakeIndexed(8, 8);
    more.Transfer(second);
    ASSERT_TRUE(more.Encode(&file, true)) << more.GetLastError();
    file.Close();
    CxImage page;
    page.SetFrame(1);
    ASSERT_TRUE(page.Load(out)) << page.GetLastError();
    EXPECT_EQ(page.GetNumFrames(), 2);
    // Page 1 is compared with a fresh MakeIndexed(8, 8), since second has already been handed to
    // the codec.
    EXPECT_EQ(MaxDiff(page, MakeIndexed(8, 8)), 0);
}

// Bitwise CRC-32 with the reflected polynomial that PNG chunks use. It starts at all ones, and for
// each bit shifts right and applies the polynomial when the bit shifted out was 1, then inverts at
// the end. 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the XOR needs
// no branch.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// Encodes a MakeSource picture into memory and returns its bytes. A failed encode is recorded, but
// the function still returns whatever the buffer holds.
std::vector<std::uint8_t> Encoded(int type, Source s = Source::Color24) {
    CxImage img = MakeSource(s);
    CxMemFile mem;
    mem.Open();
    EXPECT_TRUE(img.Encode(&mem, type)) << img.GetLastError();
    return mem.TakeBuffer();
}

TEST(BadInput, TruncatedFilesFailWithAReason) {
    for (int type : {kFormatBmp, kFormatGif, kFormatJpg, kFormatTif, kFormatPng, kFormatPcx}) {
        const std::vector<std::uint8_t> whole = Encoded(type);
        // Keeping 1 or 12 bytes cuts inside the header. Half the file, and a cut 8 bytes from the
        // end (13 for PNG), land in the data.
        std::vector<std::size_t> cuts{1, 12};
        // A JPEG cut inside its scan data opens (below), and so does a PNG
        // cut inside its end chunk: cut inside its last data chunk instead.
        if (type != kFormatJpg) {
            cuts.insert(cuts.end(),
                        {whole.size() / 2, whole.size() - (type == kFormatPng ? 13 : 8)});
        }
        for (std::size_t keep : cuts) {
            SCOPED_TRACE("type " + std::to_string(type) + " keep " + std::to_string(keep));
            CxImage img;
            // A failed decode must leave a reason and no valid image behind.
            EXPECT_FALSE(img.Decode(whole.data(), keep, type));
            EXPECT_STRNE(img.GetLastError(), "");
            EXPECT_FALSE(img.IsValid());
        }
    }
}

// Where the data of each scan of a JPEG starts: past the SOS header.
std::vector<std::size_t> JpegScanStarts(const std::vector<std::uint8_t>& b) {
    // Walks the segments after the two-byte start marker. Each length is big-endian and counts its
    // own two bytes, so a segment at i with length 0x0010 ends at i + 2 + 16. At a scan header the
    // data start is recorded, and i runs on to the next real marker; FF 00 and FF D0 to FF D7 lie
    // inside the data. The end marker, or a byte that starts no marker, stops the walk.
    std::vector<std::size_t> starts;
    std::size_t i = 2;
    while (i + 3 < b.size() && b[i] == 0xFF) {
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xD9) {
            break;
        }
        i += 2 + (std::size_t{b[i + 2]} << 8 | b[i + 3]);
        if (marker != 0xDA) {
            continue;
        }
        starts.push_back(i);
        // Entropy data runs to the next marker that is neither stuffing nor a restart.
        while (i + 1 < b.size() &&
               !(b[i] == 0xFF && b[i + 1] != 0 && !(b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7))) {
            ++i;
        }
    }
    return starts;
}

TEST(BadInput, JpegCutInsideItsScanDataShowsWhatWasRead) {
    CxImage src = MakeColor(64, 128, 24, true);
    struct Case {
        const char* what;
        bool progressive;
        std::size_t scan; // the scan the cut falls in
        double into;      // how far into that scan's data
        bool opens;
    };
    // into is the fraction of the scan's data that is kept, and opens says whether Decode should
    // still succeed with the rows it has. A cut in the first rows of a baseline file, or in the
    // first progressive scan, must fail.
    const Case cases[] = {
        {"baseline, half way through", false, 0, 0.5, true},
        {"baseline, in the first rows", false, 0, 0.002, false},
        {"progressive, in the third scan", true, 2, 0.5, true},
        {"progressive, in the first scan", true, 0, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        src.SetCodecOption(c.progressive ? 16 : 0, kFormatJpg);
        CxMemFile mem;
        mem.Open();
        ASSERT_TRUE(src.Encode(&mem, kFormatJpg));
        const std::vector<std::uint8_t> whole = mem.TakeBuffer();
        const std::vector<std::size_t> scans = JpegScanStarts(whole);
        ASSERT_GT(scans.size(), c.scan);
        // The last scan ends two bytes before the end of the file, at the end marker. keep is
        // start + (end - start) × into: a 1000-byte scan starting at 600, cut at 0.5, keeps 1100
        // bytes.
        const std::size_t end = c.scan + 1 < scans.size() ? scans[c.scan + 1] : whole.size() - 2;
        const std::size_t keep = scans[c.scan] + std::size_t((end - scans[c.scan]) * c.into);
        CxImage full, cut;
        ASSERT_TRUE(full.Decode(whole.data(), whole.size(), kFormatJpg));
        EXPECT_STREQ(full.GetLastError(), "");
        const bool opened = cut.Decode(whole.data(), keep, kFormatJpg);
        ASSERT_EQ(opened, c.opens) << cut.GetLastError();
        const std::string detail = cut.GetLastError();
        // Too little data for the picture is refused before libjpeg reads it.
        if (c.opens || c.progressive) {
            EXPECT_NE(detail.find("Premature end of JPEG file"), std::string::npos) << detail;
        }
        if (!opened) {
            EXPECT_NE(detail.find("truncated"), std::string::npos) << detail;
            EXPECT_FALSE(cut.IsValid());
            continue;
        }
        ASSERT_EQ(cut.GetWidth(), 64u);
        ASSERT_EQ(cut.GetHeight(), 128u);
        // The first rows are the picture itself (coarser when progressive), not a fill.
        int worst = 0;
        long sum = 0, fromGrey = 0;
        // Compares the top 8 rows, found through GetYFlip. Baseline rows decoded before the cut
        // must be exact.
        for (long y = 0; y < 8; ++y) {
            for (long x = 0; x < 64; ++x) {
                const RGBQUAD a = full.GetPixelColor(x, full.GetYFlip(y));
                const RGBQUAD b = cut.GetPixelColor(x, cut.GetYFlip(y));
                for (int d :
                     {a.rgbRed - b.rgbRed, a.rgbGreen - b.rgbGreen, a.rgbBlue - b.rgbBlue}) {
                    worst = std::max(worst, std::abs(d));
                    sum += std::abs(d);
                }
                fromGrey += std::abs(a.rgbRed - 128) + std::abs(a.rgbGreen - 128) +
                            std::abs(a.rgbBlue - 128);
            }
        }
        // A progressive cut holds only the early, coarser scans. It needs only to be much nearer
        // the full picture than flat grey: three times its summed error must stay under the full
        // rows' summed distance from 128.
        if (c.progressive) {
            EXPECT_LT(sum * 3, fromGrey) << sum << " " << fromGrey;
        } else {
            EXPECT_EQ(worst, 0);
        }
    }
}

TEST(BadInput, EveryDecoderChecksTheSizeBeforeAllocating) {
    for (int type :
         {kFormatBmp, kFormatGif, kFormatJpg, kFormatTif, kFormatPng, kFormatTga, kFormatPcx}) {
        SCOPED_TRACE(type);
        const std::vector<std::uint8_t> bytes = Encoded(type);
        CxImage img;
        img.SetMaxPixels(100); // the image is 37x21
        // 37 × 21 is 777 pixels, over the limit of 100, so each decoder must refuse on the size
        // its header gives.
        EXPECT_FALSE(img.Decode(bytes.data(), bytes.size(), type));
        EXPECT_NE(std::string(img.GetLastError()).find("exceeds the limit"), std::string::npos)
            << img.GetLastError();
    }
}

TEST(BadInput, LyingHeaders) {
    const std::vector<std::uint8_t> bmp = Encoded(kFormatBmp, Source::Indexed8);
    struct Patch {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        const char* expect;
    };
    // Each patch writes one lie into a copy of the BMP and expects its own message. The "negative
    // width" value 0xFFFFFF00 is -256 when read as a signed 32-bit field.
    const Patch patches[] = {
        {"huge width", 18, 100000, "exceeds the limit"},
        {"negative width", 18, 0xFFFFFF00u, "invalid size"},
        {"pixel offset past end", 10, 0x7FFFFFF0u, "outside the file"},
        {"colour table larger than depth", 46, 300, "colour table"},
        {"odd bit depth", 28, 7, "bits per pixel"},
        {"unknown compression", 30, 9, "compression"},
        {"height beyond the data", 22, 5000, "truncated"},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<std::uint8_t> bad = bmp;
        const std::uint32_t v = p.value;
        // The bits-per-pixel field is two bytes wide and the others are four. memcpy writes v in
        // the host's byte order.
        const std::size_t width = p.offset == 28 ? 2 : 4;
        std::memcpy(bad.data() + p.offset, &v, width);
        CxImage img;
        EXPECT_FALSE(img.Decode(bad.data(), bad.size(), kFormatBmp));
        EXPECT_NE(std::string(img.GetLastError()).find(p.expect), std::string::npos)
            << img.GetLastError();
    }
    // PNG whose header claims 100000 pixels wide, with a valid checksum.
    std::vector<std::uint8_t> png = Encoded(kFormatPng);
    // Bytes 16 to 19 are the header chunk's width, big-endian 0x000186A0. The checksum covers the
    // chunk type and its 13 data bytes, 17 bytes from offset 12. It is rewritten at 29 to 32, so
    // the decoder must refuse on the size and not on the checksum.
    png[16] = 0x00;
    png[17] = 0x01;
    png[18] = 0x86;
    png[19] = 0xA0;
    const std::uint32_t crc = Crc32(png.data() + 12, 17);
    png[29] = static_cast<std::uint8_t>(crc >> 24);
    png[30] = static_cast<std::uint8_t>(crc >> 16);
    png[31] = static_cast<std::uint8_t>(crc >> 8);
    png[32] = static_cast<std::uint8_t>(crc);
    CxImage img;
    EXPECT_FALSE(img.Decode(png.data(), png.size(), kFormatPng));
    EXPECT_STRNE(img.GetLastError(), "");
}

TEST(BadInput, DecoderFollowsMagicNotTheExtension) {
    TempDir dir;
    // JPEG bytes under a PNG name, opened as PNG.
    const fs::path liar = dir / "photo.png";
    WriteFile(liar, Encoded(kFormatJpg));
    CxImage img;
    // Asked for PNG, the loader goes by the JPEG bytes and reports JPEG as the type.
    ASSERT_TRUE(img.Load(liar.string(), kFormatPng)) << img.GetLastError();
    EXPECT_EQ(img.GetType(), kFormatJpg);
    // Bytes of no format, whatever the name says.
    const fs::path junk = dir / "junk.bmp";
    WriteFile(junk, std::vector<std::uint8_t>(64, 0x42));
    EXPECT_FALSE(img.Load(junk.string(), kFormatBmp));
    EXPECT_FALSE(img.IsValid()); // the JPEG loaded before is gone
    EXPECT_STRNE(img.GetLastError(), "");
    EXPECT_FALSE(img.Load((dir / "missing.bmp").string(), kFormatBmp));
    EXPECT_NE(std::string(img.GetLastError()).find("cannot open"), std::string::npos);
}

TEST(BadInput, ThermalTypesFollowTheMagicAndOnlyIrIsWritten) {
    // A picture named as a thermal type opens by its magic bytes.
    const std::vector<std::uint8_t> bytes = Encoded(kFormatBmp);
    // BMP bytes decoded as a thermal type open as a plain BMP and are not flagged thermal.
    for (int type : {kFormatIr, kFormatSat, kFormatFff}) {
        CxImage img;
        EXPECT_TRUE(img.Decode(bytes.data(), bytes.size(), type)) << img.GetLastError();
        EXPECT_EQ(img.GetType(), kFormatBmp);
        EXPECT_FALSE(img.IsThermalImage());
    }
    for (int type : {kFormatSat, kFormatFff}) {
        CxImage src = MakeColor(4, 4);
        CxMemFile mem;
        mem.Open();
        // SAT and FFF cannot be written, and the refused encode leaves the memory file empty.
        EXPECT_FALSE(src.Encode(&mem, type));
        EXPECT_EQ(mem.Size(), 0);
    }
    CxImage src = MakeColor(4, 4);
    CxMemFile mem;
    mem.Open();
    // One memory file serves every refused type, including 0 and an unknown 99. A size still at
    // zero afterwards shows that none of them wrote a byte.
    for (int type : std::initializer_list<int>{kFormatWbmp, kFormatJp2, kFormatPnm, kFormatSvt,
                                               kFormatAvi, 0, 99}) {
        EXPECT_FALSE(src.Encode(&mem, type)) << type;
        EXPECT_STRNE(src.GetLastError(), "");
    }
    EXPECT_EQ(mem.Size(), 0);
}

} // namespace

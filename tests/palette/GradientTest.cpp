/*
 * Checks CGradient, a sorted list of colour pegs at positions 0..1 between fixed start and end
 * pegs. MakeEntries turns the pegs into a 256-entry RGBQUAD palette using the chosen interpolation
 * method and optional quantisation into bands. Blend is tested on its own for a single piece
 * between two pegs. A binary form is written by Serialize and read back by Deserialize, which must
 * refuse bad input without touching the gradient. Colours are COLORREF values with red in the low
 * byte, and Ref converts palette entries to that layout for comparison.
 */
#include "palette/CGradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {
// COLORREF keeps red in the low byte and blue in the third, hence kRed 0x0000FF and kBlue
// 0xFF0000.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

// The gradient as the editor starts it: white at 0 to black at 1, cosine.
CGradient EditorGradient() {
    CGradient g;
    g.SetStartPegColour(kWhite);
    g.SetEndPegColour(0);
    g.SetFlag(0);
    return g;
}

COLORREF Ref(const RGBQUAD& q) {
    return COLORREF(q.rgbRed) | COLORREF(q.rgbGreen) << 8 | COLORREF(q.rgbBlue) << 16;
}

// Every channel within tol.
::testing::AssertionResult Near(COLORREF got, COLORREF want, int tol) {
    // Red, green and blue are compared separately; the high byte is ignored.
    for (int shift : {0, 8, 16}) {
        const int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
        if (std::abs(a - b) > tol)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << got << " is not 0x" << want << " within " << tol;
    }
    return ::testing::AssertionSuccess();
}

// Each word becomes four bytes, lowest first, the order the file bytes are compared in.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(w >> (8 * i)));
    return out;
}

std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    // memcpy copies the float's bit pattern without a pointer cast between unrelated types.
    std::memcpy(&u, &f, 4);
    return u;
}
} // namespace

TEST(Gradient, NewPaletteIsTheWhiteToBlackCosineRamp) {
    const auto p = EditorGradient().MakeEntries();
    // Entries run from the end peg's black at index 0 to the start peg's white at index 255.
    EXPECT_EQ(Ref(p[255]), kWhite);
    EXPECT_EQ(Ref(p[0]), 0u);
    // p = 127/256: w = (1 - cos(pi * 0.496)) / 2 = 0.4939, 255 * (1 - w) = 129.06.
    EXPECT_EQ(Ref(p[128]), 0x818181u);
    // Reserved bytes stay 0, and red never drops from one entry to the next along the ramp.
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(p[k].rgbReserved, 0);
        if (k > 0) {
            EXPECT_GE(p[k].rgbRed, p[k - 1].rgbRed) << k;
        }
    }
}

TEST(Gradient, QuantisationOfFourGivesFourBandsOf64) {
    CGradient g = EditorGradient();
    // 256 / 4 = 64 entries per band; each band repeats its first entry, and all four bands differ.
    ASSERT_TRUE(g.SetQuantization(4));
    const auto p = g.MakeEntries();
    std::set<COLORREF> bands;
    for (int band = 0; band < 4; ++band) {
        for (int k = band * 64; k < band * 64 + 64; ++k)
            EXPECT_EQ(Ref(p[k]), Ref(p[band * 64])) << k;
        bands.insert(Ref(p[band * 64]));
    }
    EXPECT_EQ(bands.size(), 4u);
    // Zero steps is refused and the setting of 4 stays.
    EXPECT_FALSE(g.SetQuantization(0));
    EXPECT_EQ(g.GetQuantization(), 4);
}

TEST(Gradient, EachMethodAtBothEndsOfAPiece) {
    const COLORREF a = 0x0A28C8, b = 0x5AB414; // RGB(200,40,10), RGB(20,180,90)
    // FlatMiddle gives the channel midpoints: (200+20)/2, (40+180)/2, (10+90)/2 = 110, 110, 50.
    const COLORREF mid = 0x326E6E;             // RGB(110,110,50)
    struct Case {
        int method;
        COLORREF atStart, atEnd;
        int tol;
    } cases[] = {
        {CGradient::Linear, a, b, 0},           {CGradient::FlatStart, a, a, 0},
        {CGradient::FlatMiddle, mid, mid, 0},   {CGradient::FlatEnd, b, b, 0},
        {CGradient::Cosine, a, b, 0},           {CGradient::HslClockwise, a, b, 1},
        {CGradient::HslAntiClockwise, a, b, 1}, {CGradient::HslShortest, a, b, 1},
        {CGradient::HslLongest, a, b, 1},       {CGradient::Reverse, b, a, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Pegs sit at 0.25 and 0.75, and the last argument is the point evaluated, here each end
        // of the piece; Reverse swaps the ends, and the HSL methods may be one step off per
        // channel.
        EXPECT_TRUE(Near(CGradient::Blend(c.method, 0.25f, a, 0.75f, b, 0.25f), c.atStart, c.tol));
        EXPECT_TRUE(Near(CGradient::Blend(c.method, 0.25f, a, 0.75f, b, 0.75f), c.atEnd, c.tol));
    }
}

TEST(Gradient, HslMethodsTakeTheirWayRoundTheHueCircle) {
    // Red to green: the short way passes yellow, the long way blue.
    struct Case {
        int method;
        COLORREF half;
    } cases[] = {{CGradient::HslClockwise, 0x00FFFF},
                 {CGradient::HslAntiClockwise, kBlue},
                 {CGradient::HslShortest, 0x00FFFF},
                 {CGradient::HslLongest, kBlue}};
    // From red at 0 to green at 1, the halfway colour is yellow (0x00FFFF) clockwise and on the
    // shortest way, and blue anticlockwise and on the longest way.
    for (const Case& c : cases)
        EXPECT_TRUE(Near(CGradient::Blend(c.method, 0, kRed, 1, kGreen, 0.5f), c.half, 1))
            << c.method;
}

TEST(Gradient, APieceOfNoLengthGivesItsTableColour) {
    // A section at position 0 makes the first piece 0..0; entry 255 lies on it.
    const COLORREF a = kWhite, b = 0x204080;
    struct Case {
        int method;
        COLORREF want;
        int tol;
    } cases[] = {
        {CGradient::Linear, a, 0},
        {CGradient::FlatStart, a, 0},
        {CGradient::FlatMiddle, 0x8F9FBF, 0},
        {CGradient::FlatEnd, b, 0},
        {CGradient::Cosine, a, 0},
        {CGradient::HslClockwise, a, 1},
        {CGradient::HslAntiClockwise, a, 1},
        {CGradient::HslShortest, a, 1},
        {CGradient::HslLongest, a, 1},
        {CGradient::Reverse, b, 0},
    };
    for (const Case& c : cases) {
        CGradient g = EditorGradient();
        ASSERT_TRUE(g.SetInterpolationMethod(c.method));
        // A peg at 0 sits on the start peg, making the piece 0..0.
        g.AddPeg(b, 0.0f);
        EXPECT_TRUE(Near(Ref(g.MakeEntries()[255]), c.want, c.tol)) << c.method;
    }
}

TEST(Gradient, PegsStaySortedAndKeepTheirOwnIds) {
    CGradient g;
    // AddPeg returns the index after sorting: green at 0.2 pushes red to index 1, and blue asked
    // at 3.0 is clamped to 1 and lands last.
    EXPECT_EQ(g.AddPeg(kRed, 0.7f), 0);
    EXPECT_EQ(g.AddPeg(kGreen, 0.2f), 0);
    EXPECT_EQ(g.AddPeg(kBlue, 3.0f), 2); // clamped to 1
    EXPECT_FLOAT_EQ(g.GetPeg(2).position, 1.0f);
    EXPECT_EQ(g.GetPeg(1).colour, kRed);
    const unsigned id = g.GetPeg(0).id;
    // Moving peg 0 to 0.9 passes red at 0.7, so it comes back as index 1 with its id unchanged.
    EXPECT_EQ(g.SetPeg(0, kGreen, 0.9f), 1); // moved past the red one
    EXPECT_EQ(g.GetPeg(1).id, id);
    // The start peg takes the new colour but keeps position 0.
    EXPECT_EQ(g.SetPeg(CGradient::kStartPeg, kBlue, 0.5f), CGradient::kStartPeg);
    EXPECT_EQ(g.GetStartPegColour(), kBlue);
    EXPECT_FLOAT_EQ(g.GetPeg(CGradient::kStartPeg).position, 0.0f);
    EXPECT_EQ(g.GetPeg(CGradient::kBackground).colour, g.GetBackgroundColour());
    std::set<unsigned> ids;
    for (const CPeg& p : g.Pegs())
        ids.insert(p.id);
    // Three pegs, three different ids.
    EXPECT_EQ(ids.size(), 3u);
}

TEST(GradientFile, DefaultGradientIs28Bytes) {
    const auto bytes = EditorGradient().Serialize();
    // Seven 32-bit words and no peg records; the last three are quantisation, method and peg
    // count, as the next test's reads show.
    EXPECT_EQ(bytes, Bytes({0, 0xFFFFFF, 0, 0, 0xFFFFFFFF, 4, 0}));
}

TEST(GradientFile, PegsReadAndWrittenByteForByte) {
    // Header, then 8 bytes per peg: colour and the float's bits. Two pegs at the same 0.25 still
    // get different ids, and writing back gives identical bytes.
    const auto file = Bytes({0x123456, 0xFFFFFF, 0x000000, 0, 8, 2, 3, kRed, FloatBits(0.25f),
                             kGreen, FloatBits(0.25f), kBlue, FloatBits(0.875f)});
    CGradient g;
    std::string error;
    ASSERT_TRUE(g.Deserialize(file, error)) << error;
    EXPECT_EQ(g.PegCount(), 3);
    EXPECT_EQ(g.GetQuantization(), 8);
    EXPECT_EQ(g.GetInterpolationMethod(), CGradient::FlatMiddle);
    EXPECT_EQ(g.GetPeg(2).colour, kBlue);
    EXPECT_NE(g.GetPeg(0).id, g.GetPeg(1).id);
    EXPECT_EQ(g.Serialize(), file);
}

TEST(GradientFile, RefusedFilesLeaveTheGradientAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto header = [](std::uint32_t q, std::uint32_t method, std::uint32_t n) {
        return Bytes({0, kWhite, 0, 0, q, method, n});
    };
    auto withPegs = [&](std::vector<float> positions) {
        auto b = header(0xFFFFFFFF, 0, std::uint32_t(positions.size()));
        for (float p : positions) {
            const auto peg = Bytes({kRed, FloatBits(p)});
            b.insert(b.end(), peg.begin(), peg.end());
        }
        return b;
    };
    auto cut = [&](std::vector<std::uint8_t> b, std::size_t n) {
        b.resize(n);
        return b;
    };
    auto longer = [&](std::vector<std::uint8_t> b) {
        b.push_back(0);
        return b;
    };
    // The header is 28 bytes, so 27 is one short; two pegs need 44 and are cut to 43; one peg
    // makes 36, so 37 is one too many. Out-of-range counts, methods and steps, NaN or out-of-range
    // positions and unsorted pegs are refused as well.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", cut(header(0xFFFFFFFF, 4, 0), 27)},
        {"last peg cut", cut(withPegs({0.2f, 0.4f}), 43)},
        {"a byte too many", longer(withPegs({0.2f}))},
        {"negative count", header(0xFFFFFFFF, 4, 0xFFFFFFFF)},
        {"method 10", header(0xFFFFFFFF, 10, 0)},
        {"method -1", header(0xFFFFFFFF, 0xFFFFFFFF, 0)},
        {"zero steps", header(0, 4, 0)},
        {"steps -2", header(0xFFFFFFFE, 4, 0)},
        {"position not a number", withPegs({nan})},
        {"position above 1", withPegs({1.5f})},
        {"position below 0", withPegs({-0.1f})},
        {"pegs out of order", withPegs({0.6f, 0.3f})},
    };
    for (const auto& c : cases) {
        // The extra green peg makes the prior gradient distinct, so an unchanged Serialize shows a
        // refused file altered nothing.
        CGradient g = EditorGradient();
        g.AddPeg(kGreen, 0.5f);
        const auto before = g.Serialize();
        std::string error;
        EXPECT_FALSE(g.Deserialize(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(g.Serialize(), before) << c.name;
    }
}

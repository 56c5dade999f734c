#include "platform/thalix/roi/RoiDraw.h"
#include "platform/thalix/roi/RoiList.h"
#include "platform/thalix/text/TextDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A white 32-bit picture.
struct Picture {
    Picture(long w, long h) : bytes(static_cast<std::size_t>(w * h * 4), 255) {
        view.width = w;
        view.height = h;
        view.bpp = 32;
        view.bits = bytes.data();
        view.stride = w * 4;
    }
    // Pixel at column x, row y from the top, as COLORREF.
    std::uint32_t Top(long x, long y) const { return view.GetPixel(x, view.height - 1 - y); }
    std::vector<std::uint8_t> bytes;
    PictureView view;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0x0000FF;

TEST(RoiDraw, PrimitivesCountRowsFromTheBottom) {
    Picture p(10, 10);
    DrawLine(p.view, 0, 9, 0, 0, kRed);
    EXPECT_EQ(p.view.GetPixel(5, 0), kRed);
    EXPECT_EQ(p.Top(5, 9), kRed);
    DrawFrame(p.view, RECT{2, 2, 6, 5}, 0x00FF00);
    EXPECT_EQ(p.view.GetPixel(2, 3), 0x00FF00u);
    EXPECT_EQ(p.view.GetPixel(6, 5), 0x00FF00u);
    EXPECT_EQ(p.view.GetPixel(4, 3), kWhite);
    DrawEllipse(p.view, 0, 4, 5, 9, 0xFF0000);
    EXPECT_EQ(p.view.GetPixel(2, 5), 0xFF0000u); // bottom of the circle
    EXPECT_EQ(p.view.GetPixel(0, 7), 0xFF0000u);
    EXPECT_EQ(p.view.GetPixel(2, 7), kWhite); // its centre stays
    // Lines off the picture are clipped, not written past it.
    DrawLine(p.view, -50, 50, -3, 20, kRed);
}

TEST(RoiDraw, EightBitPicturesTakeTheNearestPaletteEntry) {
    std::vector<std::uint8_t> bits(16, 0);
    const RGBQUAD pal[3] = {{0, 0, 0, 0}, {0, 0, 250, 0}, {255, 255, 255, 0}};
    PictureView v{4, 4, 8, bits.data(), 4, pal, 3};
    v.SetPixel(1, 1, kRed);
    EXPECT_EQ(bits[5], 1);
}

TEST(RoiDraw, RoiShapesAtTheScaleFactor) {
    Picture p(40, 40);
    ROI_ELEM pt;
    pt.m_kind = ROI_POINT;
    pt.m_points = {{10, 5}};
    pt.m_color = kRed;
    DrawROI(p.view, pt, 2.0);
    // (20, 10) from the top: a cross of 10 pixels each way.
    EXPECT_EQ(p.Top(10, 10), kRed);
    EXPECT_EQ(p.Top(30, 10), kRed);
    EXPECT_EQ(p.Top(20, 0), kRed);
    EXPECT_EQ(p.Top(20, 20), kRed);
    EXPECT_EQ(p.Top(31, 10), kWhite);

    RoiList list;
    list.AddROI(RECT{2, 2, 8, 8}, false, -1.0);
    list.GetROI(0)->m_color = 0x00FF00;
    list.AddROI(RECT{20, 20, 30, 30}, false, ROI_TAREA, -1.0);
    list.GetROI(1)->m_color = 0x00FF00;
    Picture q(40, 40);
    DrawTAROI_Only(q.view, list);
    EXPECT_EQ(q.Top(2, 2), kWhite);
    EXPECT_EQ(q.Top(25, 20), 0x00FF00u);
    DrawROIs(q.view, list);
    EXPECT_EQ(q.Top(5, 2), 0x00FF00u);
}

struct Ink {
    long left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, count = 0, grey = 0;
};

Ink FindInk(const Picture& p, std::uint32_t background) {
    Ink k;
    for (long y = 0; y < p.view.height; ++y) {
        for (long x = 0; x < p.view.width; ++x) {
            const std::uint32_t c = p.Top(x, y);
            if (c == background)
                continue;
            ++k.count;
            if (c != 0)
                ++k.grey;
            k.left = std::min(k.left, x);
            k.right = std::max(k.right, x);
            k.top = std::min(k.top, y);
            k.bottom = std::max(k.bottom, y);
        }
    }
    return k;
}

tagCxTextInfo Label(const char* text) {
    tagCxTextInfo ti;
    InitTextInfo(&ti);
    std::strcpy(ti.lfont.lfFaceName, "DejaVu Sans");
    ti.lfont.lfHeight = -20;
    ti.opaque = 0;
    std::strcpy(ti.text, text);
    return ti;
}

TEST(TextDraw, GlyphsLandWhereTheRecordSays) {
    // DejaVu Sans at 20 pixels: a capital H is about 15 pixels high and 15 wide,
    // its top some 4 pixels below the top of the line.
    Picture p(100, 50);
    tagCxTextInfo ti = Label("H");
    std::string error;
    ASSERT_TRUE(DrawStringEx(p.view, 10, 5, &ti, &error)) << error;
    const Ink k = FindInk(p, kWhite);
    EXPECT_NEAR(k.bottom - k.top + 1, 15, 1);
    EXPECT_NEAR(k.right - k.left + 1, 13, 2);
    EXPECT_NEAR(k.top, 5 + 4, 2);
    EXPECT_NEAR(k.left, 10 + 2, 2);
    EXPECT_GT(k.grey, 0); // smoothing gives grey edge pixels
    // The crossbar joins the two stems half way down.
    long dark = 0;
    for (long x = k.left; x <= k.right; ++x)
        dark += p.Top(x, (k.top + k.bottom) / 2) == 0;
    EXPECT_GE(dark, 10);

    // Without smoothing only the text colour is laid.
    Picture m(100, 50);
    ti.smooth = 0;
    ASSERT_TRUE(DrawStringEx(m.view, 10, 5, &ti));
    EXPECT_EQ(FindInk(m, kWhite).grey, 0);

    // Right alignment: the text ends at x.
    Picture r(100, 50);
    ti.align = 2;
    long w = 0, h = 0;
    ASSERT_TRUE(MeasureStringEx(&ti, w, h));
    ASSERT_TRUE(DrawStringEx(r.view, 90, 5, &ti));
    const Ink kr = FindInk(r, kWhite);
    EXPECT_LE(kr.right, 90);
    EXPECT_GE(kr.left, 90 - w);
}

TEST(TextDraw, BackgroundOpacityAndRounding) {
    Picture p(100, 50);
    tagCxTextInfo ti = Label("0");
    ti.opaque = 1;
    ti.bcolor = kRed;
    ti.b_round = 0;
    ASSERT_TRUE(DrawStringEx(p.view, 20, 10, &ti));
    EXPECT_EQ(p.Top(19, 9), kRed); // padding round the text box
    EXPECT_EQ(p.Top(5, 5), kWhite);

    // Half opacity mixes the background with what lies below.
    Picture half(100, 50);
    ti.bcolor = 0;
    ti.b_opacity = 0.5f;
    ti.fcolor = kRed;
    ASSERT_TRUE(DrawStringEx(half.view, 20, 10, &ti));
    const std::uint32_t c = half.Top(19, 9);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 128, 2);

    // Full rounding leaves the box corners alone.
    Picture round(100, 50);
    ti.b_opacity = 0.0f;
    ti.b_round = 50;
    ASSERT_TRUE(DrawStringEx(round.view, 20, 10, &ti));
    const Ink k = FindInk(round, kWhite);
    EXPECT_EQ(round.Top(k.left, k.top), kWhite);
    EXPECT_EQ(round.Top((k.left + k.right) / 2, k.top), 0u);
}

TEST(TextDraw, TextsDrawnAgainMatchTheirFirstDrawingAndNoOtherRecord) {
    // Labels repeat from picture to picture and are kept once rendered: each
    // record must get its own glyphs, whatever was drawn before it.
    struct Variant {
        const char* name;
        void (*set)(tagCxTextInfo&);
    };
    const Variant variants[] = {
        {"plain", [](tagCxTextInfo&) {}},
        {"smaller", [](tagCxTextInfo& t) { t.lfont.lfHeight = -12; }},
        {"bold", [](tagCxTextInfo& t) { t.lfont.lfWeight = 700; }},
        {"not smoothed", [](tagCxTextInfo& t) { t.smooth = 0; }},
        {"other text", [](tagCxTextInfo& t) { std::strcpy(t.text, "25.5 °C\nAg"); }},
    };
    auto draw = [](const Variant& v) {
        Picture p(120, 60);
        tagCxTextInfo ti = Label("25 °C\nAg");
        v.set(ti);
        EXPECT_TRUE(DrawStringEx(p.view, 5, 3, &ti));
        return p.bytes;
    };
    std::vector<std::vector<std::uint8_t>> first;
    for (const Variant& v : variants)
        first.push_back(draw(v));
    for (std::size_t i = 0; i < std::size(variants); ++i) {
        SCOPED_TRACE(variants[i].name);
        EXPECT_EQ(draw(variants[i]), first[i]);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(first[i], first[j]) << "same pixels as " << variants[j].name;
    }
}

TEST(TextDraw, RefusesWithoutPictureOrRecord) {
    PictureView none;
    tagCxTextInfo ti = Label("x");
    std::string error;
    EXPECT_FALSE(DrawStringEx(none, 0, 0, &ti, &error));
    EXPECT_FALSE(error.empty());
    Picture p(10, 10);
    EXPECT_FALSE(DrawStringEx(p.view, 0, 0, nullptr));
    // Text far off the picture is clipped.
    EXPECT_TRUE(DrawStringEx(p.view, -1000, 5000, &ti));
}

} // namespace

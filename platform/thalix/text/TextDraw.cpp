/*
 * Measures UTF-8 labels of text records and draws them into pictures. Fontconfig resolves a
 * record's font to a file, and that result is cached by family, bold and italic. FreeType opens
 * the file once per thread and lays out and rasterises the text into per-glyph coverage. The
 * result goes into a process-wide cache keyed by font file, pixel size, smoothing and text.
 * MeasureStringEx reports the layout's size. DrawStringEx places the text by alignment, optionally
 * fills a rounded, outlined background, and blends the glyphs, turning top-based rows into the
 * picture's bottom-based rows.
 */
#include "platform/thalix/text/TextDraw.h"

#include "app/imaging/Utf8Text.h"
#include "platform/thalix/roi/PictureView.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// fontconfig lookups are slow and its state is shared: one cache, one lock.
std::mutex g_fontMutex;

struct FontFile {
    std::string path;
    int index = 0;
};

bool FindFont(const CxLogFont& f, FontFile& out, std::string& error) {
    // An empty face name falls back to a default family. strnlen stops a name that fills all 32
    // bytes without a terminator from being read past the field.
    const std::string family =
        f.lfFaceName[0] ? std::string(f.lfFaceName, strnlen(f.lfFaceName, sizeof f.lfFaceName))
                        : std::string("DejaVu Sans");
    // Only weights of 600 and above count as bold, so 0 (the face's default) and 400 both ask for
    // regular.
    const bool bold = f.lfWeight >= 600;
    const bool italic = f.lfItalic != 0;
    // The cache is keyed by the requested family rather than the matched file, so a repeated
    // lookup skips fontconfig entirely. g_fontMutex guards the cache together with the fontconfig
    // calls.
    static std::map<std::tuple<std::string, bool, bool>, FontFile> cache;
    std::lock_guard lock(g_fontMutex);
    const auto key = std::make_tuple(family, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) {
        out = it->second;
        return true;
    }
    if (!FcInit()) {
        error = "fontconfig could not start";
        return false;
    }
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Config and default substitution fill in the pattern fields left open before FcFontMatch
    // picks the closest installed font.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    FcChar8* file = nullptr;
    int index = 0;
    // A match without a file path counts as no match; the matched pattern is destroyed before
    // returning.
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        if (match)
            FcPatternDestroy(match);
        error = "no font found for \"" + family + "\"";
        return false;
    }
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The file path belongs to match, so it is copied into out before match is destroyed. The face
    // index is kept with it because one file can hold several faces.
    out = {reinterpret_cast<const char*>(file), index};
    FcPatternDestroy(match);
    cache[key] = out;
    return true;
}

std::vector<std::u32string> DecodeLines(const char* text, std::size_t n) {
    std::vector<std::u32string> lines(1);
    const std::string_view s(text, n);
    for (std::size_t i = 0; i < n;) {
        char32_t c = 0;
        // A byte that does not decode is taken as a code point on its own and i moves past it, so
        // malformed text still advances.
        if (!DecodeUtf8(s, i, c))
            c = static_cast<unsigned char>(s[i++]);
        // A newline starts a new line and a carriage return is dropped, so LF and CRLF text give
        // the same lines. The vector starts with one empty line, so empty text is one line of
        // width 0.
        if (c == U'\n')
            lines.emplace_back();
        else if (c != U'\r')
            lines.back().push_back(c);
    }
    return lines;
}

struct FtLibrary {
    FT_Library lib = nullptr;
    FtLibrary() {
        if (FT_Init_FreeType(&lib))
            lib = nullptr;
    }
    ~FtLibrary() {
        if (lib)
            FT_Done_FreeType(lib);
    }
};
struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() {
        if (face)
            FT_Done_Face(face);
    }
};

// Character height in pixels the record asks for.
long PixelSize(const tagCxTextInfo& info) {
    // Both signs are read as pixel height here. 0 becomes 12, and the result is kept within
    // 1..1000, e.g. -12 and 12 both give 12.
    long px = info.lfont.lfHeight < 0 ? -static_cast<long>(info.lfont.lfHeight)
                                      : static_cast<long>(info.lfont.lfHeight);
    if (px == 0)
        px = 12;
    return std::clamp(px, 1L, 1000L);
}

struct Layout {
    std::vector<std::u32string> lines;
    std::vector<long> widths;
    long lineHeight = 0;
    long ascender = 0;
    long width = 0;
    long height = 0;
};

// The faces this thread opened, kept open: every new label would otherwise
// read and parse its font file again. FreeType objects stay on their thread.
FT_Face OpenFace(const FontFile& ff, std::string& error) {
    // Each thread owns its own FreeType library and open faces, which are released when the thread
    // ends.
    thread_local FtLibrary lib;
    thread_local std::map<std::pair<std::string, int>, FtFace> faces;
    if (!lib.lib) {
        error = "FreeType could not start";
        return nullptr;
    }
    // operator[] inserts an empty entry on first use. A failed load leaves that entry null, so a
    // later call tries the file again.
    FtFace& face = faces[{ff.path, ff.index}];
    if (!face.face && FT_New_Face(lib.lib, ff.path.c_str(), ff.index, &face.face)) {
        face.face = nullptr;
        error = "cannot load font " + ff.path;
        return nullptr;
    }
    return face.face;
}

bool Prepare(const tagCxTextInfo* info, const FontFile& ff, FT_Face& face, Layout& lay,
             std::string& error) {
    face = OpenFace(ff, error);
    if (!face)
        return false;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(PixelSize(*info)))) {
        error = "font size not available";
        return false;
    }
    lay.lines = DecodeLines(info->text, strnlen(info->text, sizeof info->text));
    // The shift by 6 turns FreeType's 26.6 fixed-point metrics into whole pixels; each line gets
    // at least one row.
    lay.lineHeight = std::max<long>(1, face->size->metrics.height >> 6);
    lay.ascender = face->size->metrics.ascender >> 6;
    for (const auto& line : lay.lines) {
        long w = 0;
        // The width sums the advances of the glyphs that load; a glyph that fails adds nothing
        // here, as it adds nothing to the pen in Render.
        for (char32_t c : line)
            if (!FT_Load_Char(face, c, FT_LOAD_DEFAULT))
                w += face->glyph->advance.x >> 6;
        lay.widths.push_back(w);
        lay.width = std::max(lay.width, w);
    }
    // Height is whole lines, e.g. 3 lines of 14 pixels give 42, whatever the glyphs themselves
    // reach.
    lay.height = lay.lineHeight * static_cast<long>(lay.lines.size());
    return true;
}

// A text as FreeType laid it out and rendered it: coverage 0..255 per glyph
// pixel (a monochrome pixel that is set counts 255).
struct RenderedText {
    struct Glyph {
        long left = 0, top = 0, advance = 0;
        unsigned rows = 0, width = 0;
        std::vector<std::uint8_t> coverage;
    };
    Layout lay;
    std::vector<std::vector<Glyph>> lines;
};

bool Render(const tagCxTextInfo* info, const FontFile& ff, RenderedText& out, std::string& error) {
    FT_Face face = nullptr; // the thread's, kept open
    if (!Prepare(info, ff, face, out.lay, error))
        return false;
    // Without smoothing, FT_LOAD_TARGET_MONO asks for mono hinting and FT_LOAD_MONOCHROME for a
    // 1-bit bitmap; with smoothing, glyphs render as 8-bit grey.
    const FT_Int32 flags =
        FT_LOAD_RENDER |
        (info->smooth ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
    for (const auto& line : out.lay.lines) {
        auto& glyphs = out.lines.emplace_back();
        for (char32_t c : line) {
            // A glyph that does not load is left out and moves the pen on by nothing.
            if (FT_Load_Char(face, c, flags))
                continue;
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            RenderedText::Glyph& glyph = glyphs.emplace_back();
            glyph.left = g->bitmap_left;
            glyph.top = g->bitmap_top;
            glyph.advance = g->advance.x >> 6;
            glyph.rows = bm.rows;
            glyph.width = bm.width;
            // The bitmap is copied because the next FT_Load_Char overwrites face->glyph, while the
            // cached result outlives this call and is shared across threads.
            glyph.coverage.resize(std::size_t{bm.rows} * bm.width);
            for (unsigned row = 0; row < bm.rows; ++row) {
                // pitch is bytes per bitmap row and can be negative, hence the signed multiply.
                const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
                std::uint8_t* dst = glyph.coverage.data() + std::size_t{row} * bm.width;
                for (unsigned col = 0; col < bm.width; ++col) {
                    // In mono mode each byte packs eight pixels, highest bit first: column 10 is
                    // bit 0x80 >> 2 = 0x20 of byte 1. Other pixel modes give zero coverage.
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                    else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                        dst[col] = src[col];
                    else
                        dst[col] = 0;
                }
            }
        }
    }
    return true;
}

// The labels of pictures repeat (the scale's values, ROI names), and opening a
// face and hinting its glyphs again costs more than the rest of a picture:
// each text is rendered once and kept. Misses render outside the lock, with a
// face of their own, exactly as an uncached call would.
class TextCache {
public:
    std::shared_ptr<const RenderedText> Get(const tagCxTextInfo* info, std::string& error) {
        FontFile ff;
        // The font is looked up on every call because the key needs the matched file, so two face
        // names that resolve to one file share entries.
        if (!FindFont(info->lfont, ff, error))
            return nullptr;
        // The key holds everything the rendering depends on. Colours, alignment, underline and
        // background are applied at draw time, so records that differ only there share one
        // rendering.
        Key key{ff.path, ff.index, PixelSize(*info), info->smooth != 0,
                std::string(info->text, strnlen(info->text, sizeof info->text))};
        {
            // Readers share the lock, which is released before rendering a miss. Two threads may
            // then render the same text, but emplace keeps the first entry, and each caller
            // returns its own rendering.
            std::shared_lock lock(m_mutex);
            if (auto it = m_texts.find(key); it != m_texts.end())
                return it->second;
        }
        auto text = std::make_shared<RenderedText>();
        if (!Render(info, ff, *text, error))
            return nullptr;
        std::unique_lock lock(m_mutex);
        // A long session of ever new texts starts again rather than growing.
        if (m_texts.size() >= kMaxTexts)
            m_texts.clear();
        m_texts.emplace(std::move(key), text);
        return text;
    }

private:
    static constexpr std::size_t kMaxTexts = 2048;
    using Key = std::tuple<std::string, int, long, bool, std::string>;
    std::shared_mutex m_mutex;
    std::map<Key, std::shared_ptr<const RenderedText>> m_texts;
};

std::shared_ptr<const RenderedText> RenderedFor(const tagCxTextInfo* info, std::string& error) {
    // Built on first use and shared by every thread and every record.
    static TextCache cache;
    if (!info) {
        error = "no text record";
        return nullptr;
    }
    return cache.Get(info, error);
}

// Rounded box test: (px, py) inside the box of w x h with corner radius r.
bool InRoundBox(long px, long py, long w, long h, double r) {
    if (px < 0 || py < 0 || px >= w || py >= h)
        return false;
    if (r <= 0)
        return true;
    // Pixel centres are tested. The centre is clamped into the rectangle lying r inside every
    // edge, and the pixel is inside when it lies within r of that point. For w = h = 20, r = 5 and
    // pixel (0,0), the centre (0.5,0.5) is about 6.36 from (5,5), so the pixel is outside.
    const double cx = std::clamp(px + 0.5, r, w - r);
    const double cy = std::clamp(py + 0.5, r, h - r);
    return std::hypot(px + 0.5 - cx, py + 0.5 - cy) <= r;
}

} // namespace

bool MeasureStringEx(const tagCxTextInfo* info, long& width, long& height, std::string* error) {
    std::string why;
    // Measuring renders and caches the text as well, so a following DrawStringEx of the same
    // record finds it in the cache.
    const auto text = RenderedFor(info, why);
    if (!text) {
        if (error)
            *error = why;
        return false;
    }
    width = text->lay.width;
    height = text->lay.height;
    return true;
}

bool DrawStringEx(PictureView& pic, long x, long y, const tagCxTextInfo* info, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!pic.IsValid())
        return fail("no picture to draw into");
    const auto text = RenderedFor(info, why);
    if (!text)
        return fail(why);
    const Layout& lay = text->lay;

    // For the background box, x is taken as the left edge, centre or right edge of the widest
    // line; each line is aligned on its own further down.
    long left = x;
    if (info->align == 1)
        left = x - lay.width / 2;
    else if (info->align == 2)
        left = x - lay.width;
    // Top-based row to picture row.
    auto put = [&](long px, long pyTop, std::uint32_t colour, double alpha) {
        // Rows counted from the top are flipped to the picture's bottom-based rows, e.g. top row 0
        // of a 100-row picture is stored row 99.
        pic.BlendPixel(px, pic.height - 1 - pyTop, colour, alpha);
    };

    if (info->opaque) {
        // The background reaches one eighth of a line plus one pixel beyond the text on each side,
        // e.g. 8 pixels for a 56-pixel line.
        const long pad = lay.lineHeight / 8 + 1;
        const long bx = left - pad, by = y - pad;
        const long bw = lay.width + 2 * pad, bh = lay.height + 2 * pad;
        // The radius is b_round percent of the box height, capped at 50 percent and at half of
        // either side; e.g. bh 30 with b_round 10 gives 3.
        const double r =
            std::min({bh * std::min<int>(info->b_round, 50) / 100.0, bw / 2.0, bh / 2.0});
        // Only an opacity strictly between 0 and 1 blends; 0, 1 and above are drawn solid.
        const double alpha =
            info->b_opacity > 0.0f && info->b_opacity < 1.0f ? info->b_opacity : 1.0;
        const long ow = info->b_outline;
        // Only the part of the box that lies on the picture is walked.
        const long j0 = std::max(0L, -by), j1 = std::min(bh, pic.height - by);
        const long i0 = std::max(0L, -bx), i1 = std::min(bw, pic.width - bx);
        for (long j = j0; j < j1; ++j) {
            for (long i = i0; i < i1; ++i) {
                if (!InRoundBox(i, j, bw, bh, r))
                    continue;
                // A pixel is outline when it falls outside the box shrunk by ow on each side, with
                // the radius reduced by ow. The outline is drawn in the text colour at full
                // opacity.
                const bool edge = ow > 0 && !InRoundBox(i - ow, j - ow, bw - 2 * ow, bh - 2 * ow,
                                                        std::max(0.0, r - ow));
                put(bx + i, by + j, edge ? info->fcolor : info->bcolor, edge ? 1.0 : alpha);
            }
        }
    }

    for (std::size_t li = 0; li < lay.lines.size(); ++li) {
        long pen = left;
        if (info->align == 1)
            pen = x - lay.widths[li] / 2;
        else if (info->align == 2)
            pen = x - lay.widths[li];
        // y is the top of the text block. The baseline lies one ascender below each line's top,
        // and g.top is the glyph's height above the baseline, so baseline - g.top is its first
        // row.
        const long baseline = y + static_cast<long>(li) * lay.lineHeight + lay.ascender;
        const long lineStart = pen;
        for (const RenderedText::Glyph& g : text->lines[li]) {
            for (unsigned row = 0; row < g.rows; ++row) {
                const std::uint8_t* src = g.coverage.data() + std::size_t{row} * g.width;
                for (unsigned col = 0; col < g.width; ++col) {
                    const double a = src[col] / 255.0;
                    if (a > 0.0)
                        put(pen + g.left + static_cast<long>(col),
                            baseline - g.top + static_cast<long>(row), info->fcolor, a);
                }
            }
            pen += g.advance;
        }
        // The underline runs one row below the baseline across the pen's travel, that is, the
        // summed advances of the glyphs drawn on that line.
        if (info->lfont.lfUnderline)
            for (long px = lineStart; px < pen; ++px)
                put(px, baseline + 1, info->fcolor, 1.0);
    }
    return true;
}

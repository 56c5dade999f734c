#include "platform/thalix/CxImage.h"

#include "app/imaging/CxFileName.h"
#include "app/imaging/CxMemFile.h"
#include "platform/thalix/ParallelRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Picture = Fusion::Picture;

// The picture as plain blue, green, red rows from the bottom.
bool ToPicture(const CxImage& image, Picture& out) {
    if (!image.IsValid()) {
        return false;
    }
    Picture p;
    p.width = image.GetWidth();
    p.height = image.GetHeight();
    p.bgr.resize(std::size_t{p.width} * p.height * 3);
    std::uint8_t* d = p.bgr.data();
    for (std::uint32_t y = 0; y < p.height; ++y) {
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const RGBQUAD c = image.GetPixelColor(static_cast<long>(x), static_cast<long>(y));
            *d++ = c.rgbBlue;
            *d++ = c.rgbGreen;
            *d++ = c.rgbRed;
        }
    }
    out = std::move(p);
    return true;
}

bool FromPicture(const Picture& p, CxImage& target) {
    if (p.empty() || !target.Create(p.width, p.height, 24, kFormatBmp)) {
        return false;
    }
    const std::size_t row = std::size_t{p.width} * 3;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::copy_n(p.bgr.data() + y * row, row, target.GetBits(y));
    }
    return true;
}

// The photograph covers the grid, no offset, no turn.
void FitMix(Fusion& fusion, std::uint32_t w, std::uint32_t h, const Picture& photo) {
    if (w == 0 || h == 0 || photo.empty()) {
        return;
    }
    Fusion::Geometry g;
    const double sx = static_cast<double>(w) / photo.width;
    const double sy = static_cast<double>(h) / photo.height;
    g.scale = std::max(sx, sy);
    g.ratio = sy / g.scale;
    fusion.SetGeometry(g);
}

bool IsTransparent(const CxImage& src, long x, long y) {
    return src.GetBpp() <= 8 && src.GetTransIndex() >= 0 &&
           src.GetPixelIndex(x, y) == src.GetTransIndex();
}

// Writes a colour into any depth; alpha only when asked.
void Put(CxImage& dst, long x, long y, RGBQUAD c, bool withAlpha) {
    if (dst.GetBpp() == 24 || dst.GetBpp() == 32) {
        std::uint8_t* p =
            dst.GetBits(static_cast<std::uint32_t>(y)) + x * static_cast<long>(dst.GetBpp() / 8);
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
        if (dst.GetBpp() == 32 && withAlpha) {
            p[3] = c.rgbReserved;
        }
        return;
    }
    dst.SetPixelColor(x, y, c);
}

// One photograph sample from its four neighbours (a row above b), weights in
// 1/256: whole numbers from here on.
inline void Bilinear(const std::uint8_t* a0, const std::uint8_t* a1, const std::uint8_t* b0,
                     const std::uint8_t* b1, std::uint32_t wx, std::uint32_t wy, bool grey,
                     std::uint8_t* d) {
    std::uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t top = a0[k] * (256 - wx) + a1[k] * wx;
        const std::uint32_t bottom = b0[k] * (256 - wx) + b1[k] * wx;
        c[k] = (top * (256 - wy) + bottom * wy + 32768) >> 16;
    }
    if (grey) {
        // Luminance weights 0.114, 0.587, 0.299 in 1/256.
        c[0] = c[1] = c[2] = (29 * c[0] + 150 * c[1] + 77 * c[2] + 128) >> 8;
    }
    d[0] = static_cast<std::uint8_t>(c[0]);
    d[1] = static_cast<std::uint8_t>(c[1]);
    d[2] = static_cast<std::uint8_t>(c[2]);
}

#if defined(__SSE2__)
// The same sample as Bilinear for a pixel whose four neighbours are inside,
// on one vector: a0 and b0 are the left neighbours of the row above and
// below, each read eight bytes wide (the caller sees to it that the bytes
// past the right neighbour are inside the photograph). Writes four bytes,
// the fourth 0, when `four`: the next pixel, written after, keeps it only
// when it stays black.
inline void BilinearInside(const std::uint8_t* a0, const std::uint8_t* b0, std::uint32_t wx,
                           std::uint32_t wy, bool grey, bool four, std::uint8_t* d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rows = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a0)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b0)));
    const __m128i above = _mm_unpacklo_epi8(rows, zero), below = _mm_unpackhi_epi8(rows, zero);
    const __m128i left = _mm_set1_epi16(static_cast<short>(256 - wx));
    const __m128i right = _mm_set1_epi16(static_cast<short>(wx));
    // Across: at most 255 * 256, whole in 16 unsigned bits.
    const __m128i top = _mm_add_epi16(_mm_mullo_epi16(above, left),
                                      _mm_mullo_epi16(_mm_srli_si128(above, 6), right));
    const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(below, left),
                                         _mm_mullo_epi16(_mm_srli_si128(below, 6), right));
    // Down: the multiply-add reads its halves as signed, which takes 65536
    // times the weight off a half of 32768 or more; the same products of
    // the top bits give back what the shift loses.
    const __m128i pairs = _mm_unpacklo_epi16(top, bottom);
    const __m128i weights = _mm_set1_epi32(static_cast<int>((wy << 16) | (256 - wy)));
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs, weights), _mm_set1_epi32(32768));
    const __m128i lost = _mm_madd_epi16(_mm_srli_epi16(pairs, 15), weights);
    const __m128i c = _mm_add_epi32(_mm_srai_epi32(sum, 16), lost);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(c, c), zero);
    auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes)) & 0xFFFFFFu;
    if (grey) {
        // Luminance weights 0.114, 0.587, 0.299 in 1/256.
        const std::uint32_t l =
            (29 * (v & 255) + 150 * ((v >> 8) & 255) + 77 * (v >> 16) + 128) >> 8;
        v = l * 0x010101u;
    }
    if (four) {
        std::memcpy(d, &v, 4);
    } else {
        d[0] = static_cast<std::uint8_t>(v);
        d[1] = static_cast<std::uint8_t>(v >> 8);
        d[2] = static_cast<std::uint8_t>(v >> 16);
    }
}
#endif

// The photograph on grid rows [first, last). Pixel centres of the grid go
// into the photograph's pixel-centre frame; samples further than half a
// pixel outside it stay black. The grid goes in tiles: a turned photograph
// is read across its rows, and a tile keeps the rows it reads in the caches
// instead of a new page every few pixels. Along a tile's row the position
// grows by one step a pixel from the row's start: the samples depend on that
// sum, so it stays as it is. Everything the loop reads is a local: a byte
// written through d could otherwise be any of them, to be read again after
// every pixel.
void PlaceRows(const Fusion::Affine& placement, const Picture& photo, bool grey,
               std::uint8_t* dbits, std::uint32_t w, std::uint32_t h, std::uint32_t first,
               std::uint32_t last) {
    const Fusion::Affine toPhoto = placement;
    const std::uint32_t sw = photo.width, sh = photo.height;
    const std::uint8_t* sbits = photo.bgr.data();
    const std::size_t srow = std::size_t{sw} * 3;
    constexpr std::uint32_t kTileRows = 16, kTileColumns = 128;
    const double uIn = sw - 1.0, vIn = sh - 1.0, uOut = sw - 0.5, vOut = sh - 0.5;
    // Eight bytes from a left neighbour stay inside the photograph except at
    // the right end of its last row in memory (the top one, v under 1).
    const std::uint32_t lastWide = sw - 2;
    for (std::uint32_t top = first; top < last; top += kTileRows)
        for (std::uint32_t left = 0; left < w; left += kTileColumns)
            for (std::uint32_t y = top; y < std::min(top + kTileRows, last); ++y) {
                double u = 0, v = 0;
                toPhoto.Apply(left + 0.5, y + 0.5, u, v);
                u -= 0.5;
                v -= 0.5;
                std::uint8_t* d = dbits + (std::size_t{h - 1 - y} * w + left) * 3;
                const std::uint32_t right = std::min(left + kTileColumns, w);
                // The photograph under the next grid row is asked for a
                // row ahead: the tile's reads hop between rows too often
                // for the processor to see them coming.
                double nu = u + toPhoto.b, nv = v + toPhoto.d;
                for (std::uint32_t x = left; x < right;
                     ++x, u += toPhoto.a, v += toPhoto.c, d += 3) {
                    if ((x & 7) == 0) {
                        if (nu >= 0.0 && nv >= 0.0 && nu < uIn && nv < vIn) {
                            const std::uint8_t* n =
                                sbits +
                                std::size_t{sh - 1 - static_cast<std::uint32_t>(nv)} * srow +
                                std::size_t{static_cast<std::uint32_t>(nu)} * 3;
                            __builtin_prefetch(n);
                            __builtin_prefetch(n - srow);
                        }
                        nu += 8 * toPhoto.a;
                        nv += 8 * toPhoto.c;
                    }
                    // Most samples have all four neighbours: no clamping, and the
                    // next row down in memory is the next one up in the photograph.
                    if (u >= 0.0 && v >= 0.0 && u < uIn && v < vIn) {
                        // In 1/256 of a pixel: the whole part and the weight at once.
                        const auto fu = static_cast<std::uint32_t>(u * 256.0);
                        const auto fv = static_cast<std::uint32_t>(v * 256.0);
                        const std::uint8_t* a0 =
                            sbits + std::size_t{sh - 1 - (fv >> 8)} * srow + (fu >> 8) * 3;
#if defined(__SSE2__)
                        if ((fv >> 8) != 0 || (fu >> 8) != lastWide) {
                            BilinearInside(a0, a0 - srow, fu & 255, fv & 255, grey, x + 1 < w, d);
                            continue;
                        }
#endif
                        Bilinear(a0, a0 + 3, a0 - srow, a0 - srow + 3, fu & 255, fv & 255, grey, d);
                        continue;
                    }
                    if (!(u > -0.5 && v > -0.5 && u < uOut && v < vOut)) {
                        continue;
                    }
                    const double cu = std::clamp(u, 0.0, uIn);
                    const double cv = std::clamp(v, 0.0, vIn);
                    const auto x0 = static_cast<std::uint32_t>(cu);
                    const auto y0 = static_cast<std::uint32_t>(cv);
                    const std::uint32_t x1 = std::min(x0 + 1, sw - 1),
                                        y1 = std::min(y0 + 1, sh - 1);
                    // Photograph rows are stored from the bottom.
                    const std::uint8_t* a0 = sbits + std::size_t{sh - 1 - y0} * srow + x0 * 3;
                    const std::uint8_t* a1 = sbits + std::size_t{sh - 1 - y0} * srow + x1 * 3;
                    const std::uint8_t* b0 = sbits + std::size_t{sh - 1 - y1} * srow + x0 * 3;
                    const std::uint8_t* b1 = sbits + std::size_t{sh - 1 - y1} * srow + x1 * 3;
                    Bilinear(a0, a1, b0, b1, static_cast<std::uint32_t>((cu - x0) * 256.0),
                             static_cast<std::uint32_t>((cv - y0) * 256.0), grey, d);
                }
            }
}

bool TwoDigitsAt(const std::string& s, std::size_t pos, int& value) {
    if (pos + 2 > s.size() || s[pos] < '0' || s[pos] > '9' || s[pos + 1] < '0' ||
        s[pos + 1] > '9') {
        return false;
    }
    value = (s[pos] - '0') * 10 + (s[pos + 1] - '0');
    return true;
}

std::string TwoDigits(int v) {
    return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

} // namespace

bool CxImage::SetExtMixFile(const std::string& path) {
    CxImage picture;
    if (!picture.Load(path)) {
        return Fail("visible picture " + path + ": " + picture.GetLastError());
    }
    Picture base;
    if (!ToPicture(picture, base)) {
        return Fail("visible picture " + path + " holds no pixels");
    }
    m_fusion.SetBase(std::move(base));
    m_fusion.SetMixFile(path);
    // A photograph met for the first time is fitted to the grid, as a stored
    // one is.
    if (!m_fusion.IsPlaced()) {
        FitMix(m_fusion, m_width, m_height, m_fusion.GetBase());
    }
    RefreshLayerCMap();
    return true;
}

bool CxImage::AddMixFile(const std::string& path) {
    const Fusion old = m_fusion;
    m_fusion.Clear();
    if (!SetExtMixFile(path)) {
        m_fusion = old;
        return false;
    }
    // A new layer starts fitted to the grid.
    FitMix(m_fusion, m_width, m_height, m_fusion.GetBase());
    return true;
}

bool CxImage::RefreshLayerCMap() {
    // A stored photograph met for the first time gets its place here.
    MixSource();
    // Nothing to do at once: every change of the photograph, the geometry or
    // the type drops the background, and one of another size than the image
    // is made again when next asked for.
    return IsValid() && IsWithMixBaseOrJpg();
}

bool CxImage::GetImgMixBase(CxImage& target) const {
    return FromPicture(m_fusion.GetBase(), target);
}

const Fusion::Picture* CxImage::MixSource() const {
    if (m_fusion.IsWithBase()) {
        return &m_fusion.GetBase();
    }
    if (m_visibleJpeg.empty()) {
        return nullptr;
    }
    if (m_fusion.GetStoredPicture().empty()) {
        CxImage photo;
        Picture p;
        if (!photo.Decode(m_visibleJpeg.data(), m_visibleJpeg.size(), kFormatJpg) ||
            !ToPicture(photo, p)) {
            return nullptr;
        }
        m_fusion.SetStoredPicture(std::move(p));
        if (!m_fusion.IsPlaced()) {
            FitMix(m_fusion, m_width, m_height, m_fusion.GetStoredPicture());
        }
    }
    return &m_fusion.GetStoredPicture();
}

bool CxImage::MakeBackground(Picture& out) const {
    const Picture* src = IsValid() ? MixSource() : nullptr;
    if (src == nullptr || src->empty()) {
        return false;
    }
    Fusion::Affine toGrid, toPhoto;
    toGrid = Fusion::Placement(m_fusion.GetGeometry(), m_width, m_height, src->width, src->height);
    Picture p;
    p.width = m_width;
    p.height = m_height;
    p.bgr.assign(std::size_t{m_width} * m_height * 3, 0);
    if (!toGrid.Inverse(toPhoto)) {
        out = std::move(p);
        return true;
    }
    const bool grey = m_fusion.GetType() == 1;
    const std::uint32_t w = m_width, h = m_height;
    std::uint8_t* dbits = p.bgr.data();
    ParallelRows(h, std::uint64_t{w} * h * 4, [&](std::uint32_t first, std::uint32_t last) {
        PlaceRows(toPhoto, *src, grey, dbits, w, h, first, last);
    });
    out = std::move(p);
    return true;
}

bool CxImage::GetImgBackGround(CxImage& target) const {
    if (!IsWithBackGround()) {
        return false;
    }
    const Picture& bg = m_fusion.GetBackground();
    if (bg.width == m_width && bg.height == m_height && !bg.empty()) {
        return FromPicture(bg, target);
    }
    // Due since the geometry, the type or the image's size changed.
    Picture made;
    if (!MakeBackground(made)) {
        return false;
    }
    m_fusion.SetBackground(std::move(made));
    return FromPicture(m_fusion.GetBackground(), target);
}

bool CxImage::RenderMix(int type) {
    m_fusion.SetType(type == 1 ? 1 : 2);
    const Picture& bg = m_fusion.GetBackground();
    if (!bg.empty() && bg.width == m_width && bg.height == m_height) {
        // Nothing it shows has changed since it was made.
        return true;
    }
    Picture made;
    if (!MakeBackground(made)) {
        return Fail("the image has no visible picture to blend");
    }
    m_fusion.SetBackground(std::move(made));
    return true;
}

namespace {

Fusion::Geometry WithGeometry(const Fusion& f, const std::function<void(Fusion::Geometry&)>& set) {
    Fusion::Geometry g = f.GetGeometry();
    set(g);
    return g;
}

} // namespace

void CxImage::SetMixScale(double scale) {
    m_fusion.SetGeometry(WithGeometry(m_fusion, [scale](auto& g) { g.scale = scale; }));
}

void CxImage::SetMixDefXY(double ratio) {
    m_fusion.SetGeometry(WithGeometry(m_fusion, [ratio](auto& g) { g.ratio = ratio; }));
}

void CxImage::SetMixRot(float radians) {
    m_fusion.SetGeometry(WithGeometry(m_fusion, [radians](auto& g) { g.rotation = radians; }));
}

POINT CxImage::GetMixOffset() const {
    const Fusion::Geometry& g = m_fusion.GetGeometry();
    return POINT{std::lround(g.offsetX), std::lround(g.offsetY)};
}

void CxImage::SetMixOffset(POINT offset) {
    m_fusion.SetGeometry(WithGeometry(m_fusion, [offset](auto& g) {
        g.offsetX = static_cast<double>(offset.x);
        g.offsetY = static_cast<double>(offset.y);
    }));
}

POINT CxImage::GetMixPInit() const {
    const Fusion::Geometry& g = m_fusion.GetGeometry();
    return POINT{g.startX, g.startY};
}

void CxImage::SetMixPInit(POINT start) {
    m_fusion.SetGeometry(WithGeometry(m_fusion, [start](auto& g) {
        g.startX = static_cast<std::int32_t>(start.x);
        g.startY = static_cast<std::int32_t>(start.y);
    }));
}

RECT CxImage::GetMixRectOrg() const {
    const Picture* src = MixSource();
    if (src == nullptr) {
        return RECT{};
    }
    return RECT{0, 0, static_cast<long>(src->width), static_cast<long>(src->height)};
}

void CxImage::GetMixRange(double& low, double& high) const {
    if (m_fusion.GetRangeLow() < m_fusion.GetRangeHigh()) {
        low = m_fusion.GetRangeLow();
        high = m_fusion.GetRangeHigh();
    } else if (m_quva && m_quva->GetTempMin() < m_quva->GetTempMax()) {
        // Unset: the whole image covers the photograph.
        low = m_quva->GetTempMin();
        high = m_quva->GetTempMax();
    } else if (m_quva) {
        low = m_quva->GetRangeMin();
        high = m_quva->GetRangeMax();
    } else {
        low = high = 0.0;
    }
}

void CxImage::SetMixRange(double low, double high) {
    m_fusion.SetRange(low, high);
}

void CxImage::DestroyMix() {
    m_fusion.Clear();
}

void CxImage::SetMixCOL(const COL* points) {
    if (points != nullptr) {
        COL p = *points;
        p.count = std::clamp(p.count, 0, COL::kMaxPoints);
        m_fusion.SetPoints(p);
    }
}

void CxImage::GetMixCOL(COL* points) const {
    if (points != nullptr) {
        *points = m_fusion.GetPoints();
    }
}

namespace {

POINT Through(const Fusion::Affine& f, POINT p) {
    double x = 0, y = 0;
    f.Apply(p.x + 0.5, p.y + 0.5, x, y);
    // Far-off points stay far off without leaving the integers.
    static constexpr double kFar = 1e9;
    const auto whole = [](double v) {
        return std::isnan(v) ? 0L : static_cast<long>(std::floor(std::clamp(v, -kFar, kFar)));
    };
    return POINT{whole(x), whole(y)};
}

} // namespace

POINT CxImage::PMix2PBack(POINT photo) const {
    const Picture* src = MixSource();
    if (src == nullptr) {
        return photo;
    }
    const std::uint32_t bw = src->width, bh = src->height;
    return Through(Fusion::Placement(m_fusion.GetGeometry(), m_width, m_height, bw, bh), photo);
}

POINT CxImage::PBack2PMix(POINT grid) const {
    // Without a photograph there is nothing to map onto.
    const Picture* src = MixSource();
    if (src == nullptr) {
        return grid;
    }
    const std::uint32_t bw = src->width, bh = src->height;
    Fusion::Affine back;
    if (!Fusion::Placement(m_fusion.GetGeometry(), m_width, m_height, bw, bh).Inverse(back)) {
        return grid;
    }
    return Through(back, grid);
}

bool CxImage::CopyWithMix(const CxImage& src, bool copyPixels, bool copySelection, bool copyAlpha) {
    return Copy(src, copyPixels, copySelection, copyAlpha);
}

bool CxImage::CopyLayerROI(const CxImage& src) {
    if (this == &src || !src.IsWithMixBaseOrJpg() || src.m_width != m_width ||
        src.m_height != m_height) {
        return false;
    }
    if (m_visibleJpeg.empty() && !src.m_visibleJpeg.empty()) {
        m_visibleJpeg = src.m_visibleJpeg;
    }
    m_fusion = src.m_fusion;
    return true;
}

bool CxImage::GetVisible(CxImage& target) {
    return GetVisible(std::string(), target);
}

bool CxImage::GetVisible(const std::string& path, CxImage& target) {
    if (!m_visibleJpeg.empty()) {
        CxImage picture;
        if (picture.Decode(m_visibleJpeg.data(), m_visibleJpeg.size(), kFormatJpg)) {
            target.Transfer(picture);
            return true;
        }
        // A damaged stored photograph does not hide a good file beside the image.
    }
    if (m_fusion.IsWithBase() && GetImgMixBase(target)) {
        return true;
    }
    if (!path.empty()) {
        const std::string file = CxFileName(path).GetVisibleCompanion();
        if (!file.empty()) {
            CxImage picture;
            if (!picture.Load(file)) {
                return Fail("visible picture " + file + ": " + picture.GetLastError());
            }
            target.Transfer(picture);
            return true;
        }
    }
    return Fail("the image has no visible picture");
}

bool CxImage::Mix(const CxImage& src, int operation, long xOffset, long yOffset, bool mixAlpha) {
    if (operation != kMixDstCopy) {
        return Fail("mix operation " + std::to_string(operation) + " is not supported");
    }
    if (!IsValid() || !src.IsValid()) {
        return Fail("mixing needs two pictures");
    }
    // Only the rows and columns the source covers.
    const long x0 = std::max(0L, -xOffset);
    const long y0 = std::max(0L, -yOffset);
    const long x1 = std::min(static_cast<long>(m_width), static_cast<long>(src.m_width) - xOffset);
    const long y1 =
        std::min(static_cast<long>(m_height), static_cast<long>(src.m_height) - yOffset);
    for (long y = y0; y < y1; ++y) {
        for (long x = x0; x < x1; ++x) {
            Put(*this, x, y, src.GetPixelColor(x + xOffset, y + yOffset), mixAlpha);
        }
    }
    return true;
}

namespace {

// src over dst with its bottom-left pixel at (x, y), clipped to dst; where src
// is transparent the background's pixel is put when there is one.
// The common case of PutOver without a background, row by row: an 8-, 24- or
// 32-bit picture onto a 24- or 32-bit one. False for other depths.
bool PutOverRows(CxImage& dst, const CxImage& src, long x, long y) {
    const std::uint32_t sb = src.GetBpp(), db = dst.GetBpp();
    if ((db != 24 && db != 32) || (sb != 8 && sb != 24 && sb != 32)) {
        return false;
    }
    const long x0 = std::max(0L, -x), y0 = std::max(0L, -y);
    const long x1 =
        std::min(static_cast<long>(src.GetWidth()), static_cast<long>(dst.GetWidth()) - x);
    const long y1 =
        std::min(static_cast<long>(src.GetHeight()), static_cast<long>(dst.GetHeight()) - y);
    const std::size_t ds = db / 8, ss = sb / 8;
    // Indices past the palette read as black, as GetPixelColor gives them.
    std::array<RGBQUAD, 256> colours{};
    if (sb == 8) {
        std::copy_n(src.GetPalette(), std::min<std::size_t>(src.GetNumColors(), 256),
                    colours.begin());
    }
    const long trans = sb == 8 ? src.GetTransIndex() : -1;
    for (long sy = y0; sy < y1; ++sy) {
        const std::uint8_t* s = src.GetBits(static_cast<std::uint32_t>(sy)) + x0 * ss;
        std::uint8_t* d = dst.GetBits(static_cast<std::uint32_t>(y + sy)) + (x + x0) * ds;
        for (long sx = x0; sx < x1; ++sx, s += ss, d += ds) {
            if (sb == 8) {
                if (*s == trans) {
                    continue;
                }
                const RGBQUAD& c = colours[*s];
                d[0] = c.rgbBlue;
                d[1] = c.rgbGreen;
                d[2] = c.rgbRed;
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
    return true;
}

void PutOver(CxImage& dst, const CxImage& src, const CxImage* background, long x, long y) {
    if (background == nullptr && PutOverRows(dst, src, x, y)) {
        return;
    }
    const long dw = static_cast<long>(dst.GetWidth()), dh = static_cast<long>(dst.GetHeight());
    for (long sy = std::max(0L, -y); sy < static_cast<long>(src.GetHeight()) && y + sy < dh; ++sy) {
        for (long sx = std::max(0L, -x); sx < static_cast<long>(src.GetWidth()) && x + sx < dw;
             ++sx) {
            if (!IsTransparent(src, sx, sy)) {
                Put(dst, x + sx, y + sy, src.GetPixelColor(sx, sy), false);
            } else if (background != nullptr && background->IsInside(sx, sy)) {
                Put(dst, x + sx, y + sy, background->GetPixelColor(sx, sy), false);
            }
        }
    }
}

} // namespace

bool CxImage::MixOver(const CxImage& src, long x, long y) {
    if (!IsValid() || !src.IsValid()) {
        return Fail("mixing needs two pictures");
    }
    PutOver(*this, src, nullptr, x, y);
    return true;
}

bool CxImage::MixOverWithBackGround(const CxImage& src, const CxImage& background, long x, long y) {
    if (!IsValid() || !src.IsValid() || !background.IsValid()) {
        return Fail("mixing needs a picture, an image and its background");
    }
    PutOver(*this, src, &background, x, y);
    return true;
}

bool CxImage::CopyEXIFINFO(const CxImage& src) {
    if (!src.m_exif) {
        return false;
    }
    if (this != &src) {
        m_exif = std::make_unique<tag_ExifInfo>(*src.m_exif);
    }
    return true;
}

float CxImage::Delta2Fatt(double delta) {
    // The full display range lifts a profile by this many pixels.
    constexpr double kProfileHeight = 40.0;
    if (!std::isfinite(delta) || delta <= 1e-6) {
        return 0.0f;
    }
    return static_cast<float>(kProfileHeight / delta);
}

bool CxImage::DrawProfile(const ROI_ELEM* roi, float fatt, std::uint32_t colour, double f) {
    if (roi == nullptr || roi->m_kind != ROI_LINE || roi->m_profile.segments.empty() ||
        roi->m_points.size() < 2) {
        return Fail("no temperature profile to draw");
    }
    if (!IsValid() || !std::isfinite(f) || f <= 0.0 || !std::isfinite(fatt)) {
        return Fail("the profile cannot be drawn on this picture");
    }
    double base = roi->m_min;
    if (base <= kNoValueLimit) {
        base = 1e300;
        for (const auto& seg : roi->m_profile.segments) {
            for (float t : seg) {
                if (t > kNoValueLimit) {
                    base = std::min(base, static_cast<double>(t));
                }
            }
        }
    }
    // A lift never runs more than the picture's size off the line.
    const double maxLift = static_cast<double>(std::max(m_width, m_height));
    const std::size_t segments = std::min(roi->m_profile.segments.size(), roi->m_points.size() - 1);
    for (std::size_t s = 0; s < segments; ++s) {
        const auto& samples = roi->m_profile.segments[s];
        const POINT a = roi->m_points[s], b = roi->m_points[s + 1];
        const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
        const double len = std::hypot(dx, dy);
        // Rows count from the top here: the normal with a negative y points up.
        double nx = len > 0 ? dy / len : 0.0, ny = len > 0 ? -dx / len : -1.0;
        if (ny > 0 || (ny == 0 && nx < 0)) {
            nx = -nx;
            ny = -ny;
        }
        bool havePrev = false;
        long px = 0, py = 0;
        const std::size_t n = samples.size();
        for (std::size_t k = 0; k < n; ++k) {
            const float t = samples[k];
            if (!(t > kNoValueLimit)) {
                havePrev = false;
                continue;
            }
            const double u = n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 0.0;
            const double lift = std::clamp((t - base) * fatt * f, -maxLift, maxLift);
            const auto cx = static_cast<long>(std::trunc((a.x + dx * u) * f + nx * lift));
            const auto cy = static_cast<long>(std::trunc((a.y + dy * u) * f + ny * lift));
            const long row = static_cast<long>(m_height) - 1 - cy;
            if (havePrev) {
                DrawLine(px, cx, py, row, colour);
            }
            px = cx;
            py = row;
            havePrev = true;
        }
    }
    return true;
}

bool CxImage::SetDateTime() {
    if (!m_tsetup) {
        if (!IsThermalImage()) {
            return Fail("only thermal images carry a shot date");
        }
        m_tsetup = std::make_unique<TSETUP_DATA>();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return Fail("the current time is not available");
    }
    // The record keeps two digits of the year.
    m_tsetup->SetShotDate(TwoDigits((local.tm_year + 1900) % 100) + TwoDigits(local.tm_mon + 1) +
                          TwoDigits(local.tm_mday));
    m_tsetup->SetShotTime(TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) +
                          TwoDigits(local.tm_sec));
    return true;
}

std::string CxImage::GetDateLog() const {
    int a = 0, b = 0, c = 0;
    if (m_tsetup) {
        const std::string d = m_tsetup->GetShotDate();
        if (d.size() == 6 && TwoDigitsAt(d, 0, a) && TwoDigitsAt(d, 2, b) && TwoDigitsAt(d, 4, c) &&
            b >= 1 && b <= 12 && c >= 1 && c <= 31) {
            // Two-digit years: cameras of this kind appeared after 1970.
            const int year = a < 70 ? 2000 + a : 1900 + a;
            return TwoDigits(c) + "/" + TwoDigits(b) + "/" + std::to_string(year);
        }
    }
    if (m_exif) {
        // "yyyy:mm:dd hh:mm:ss"
        const std::string d = m_exif->GetDateTime();
        int y0 = 0, y1 = 0;
        if (d.size() >= 10 && TwoDigitsAt(d, 0, y0) && TwoDigitsAt(d, 2, y1) &&
            TwoDigitsAt(d, 5, b) && TwoDigitsAt(d, 8, c) && b >= 1 && b <= 12 && c >= 1 &&
            c <= 31) {
            return TwoDigits(c) + "/" + TwoDigits(b) + "/" + TwoDigits(y0) + TwoDigits(y1);
        }
    }
    return {};
}

std::string CxImage::GetTimeLog() const {
    int h = 0, m = 0, s = 0;
    const auto text = [&] { return TwoDigits(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s); };
    const auto valid = [&] { return h < 24 && m < 60 && s < 61; };
    if (m_tsetup) {
        const std::string t = m_tsetup->GetShotTime();
        if (t.size() == 6 && TwoDigitsAt(t, 0, h) && TwoDigitsAt(t, 2, m) && TwoDigitsAt(t, 4, s) &&
            valid()) {
            return text();
        }
    }
    if (m_exif) {
        const std::string d = m_exif->GetDateTime();
        if (d.size() >= 19 && TwoDigitsAt(d, 11, h) && TwoDigitsAt(d, 14, m) &&
            TwoDigitsAt(d, 17, s) && valid()) {
            return text();
        }
    }
    return {};
}

namespace {

using Geometry = std::function<bool(CxImage&)>;
// Where a point of a w x h picture goes under the change.
using PointMap = std::function<Fusion::Affine(std::uint32_t w, std::uint32_t h)>;

// The visible layer and the stored photograph take the geometry change of
// the thermal picture. A stored photograph that cannot be turned is dropped
// rather than left facing the other way.
void TurnVisible(CxImage& image, const Geometry& geometry) {
    Fusion& fusion = *image.GetFusionData();
    if (fusion.IsWithBase()) {
        CxImage base;
        Picture turned;
        if (FromPicture(fusion.GetBase(), base) && geometry(base) && ToPicture(base, turned)) {
            fusion.SetBase(std::move(turned));
            image.RefreshLayerCMap();
        } else {
            fusion.SetBase(Picture{});
        }
    }
    const std::vector<std::uint8_t>& jpeg = image.GetVisibleJpeg();
    if (jpeg.empty()) {
        return;
    }
    CxImage photo;
    CxMemFile mem;
    std::vector<std::uint8_t> out;
    if (photo.Decode(jpeg.data(), jpeg.size(), kFormatJpg) && geometry(photo) && mem.Open() &&
        photo.Encode(&mem, kFormatJpg)) {
        out = mem.TakeBuffer();
    }
    image.SetVisibleJpeg(std::move(out));
}

// The photograph the blend is made from, by its size: the linked one, else
// the stored one.
bool SourceSize(const CxImage& image, std::uint32_t& w, std::uint32_t& h) {
    const RECT r = image.GetMixRectOrg();
    w = static_cast<std::uint32_t>(r.right);
    h = static_cast<std::uint32_t>(r.bottom);
    return w > 0 && h > 0;
}

struct Change {
    Geometry thermal;
    Geometry visible;
    Fusion::Turn turn = Fusion::Turn::None;
    PointMap grid;
    PointMap photo;
};

bool CopyChanged(CxImage& target, const CxImage& src, const Change& change) {
    if (!src.IsValid()) {
        return target.Fail("no image to copy");
    }
    CxImage work(src, true, false, false);
    work.DestroyROI();
    const Mosaic none;
    work.RestoreMOSAIC_DATA(&none);
    const std::uint32_t w = work.GetWidth(), h = work.GetHeight();
    std::uint32_t bw = 0, bh = 0;
    const bool placed = SourceSize(work, bw, bh);
    const Fusion::Affine photoMap = placed ? change.photo(bw, bh) : Fusion::Affine{};
    if (!change.thermal(work)) {
        return target.Fail(work.GetLastError());
    }
    TurnVisible(work, change.visible);
    std::uint32_t nbw = 0, nbh = 0;
    Fusion& fusion = *work.GetFusionData();
    if (placed && SourceSize(work, nbw, nbh)) {
        // Every pixel keeps the photograph that lay under it.
        fusion.SetGeometry(Fusion::Follow(fusion.GetGeometry(), change.turn, change.grid(w, h),
                                          photoMap, w, h, bw, bh, work.GetWidth(), work.GetHeight(),
                                          nbw, nbh));
        COL points;
        work.GetMixCOL(&points);
        for (int i = 0; i < std::clamp(points.count, 0, COL::kMaxPoints); ++i) {
            double x = 0, y = 0;
            photoMap.Apply(points.points[i].x + 0.5, points.points[i].y + 0.5, x, y);
            const auto whole = [](double v) {
                return static_cast<std::int32_t>(std::floor(std::clamp(v, -2e9, 2e9)));
            };
            points.points[i] = {whole(x), whole(y)};
        }
        work.SetMixCOL(&points);
    }
    target.Transfer(work);
    target.SetLastError({});
    return true;
}

Fusion::Affine MirrorMap(std::uint32_t w, std::uint32_t) {
    return {-1, 0, 0, 1, static_cast<double>(w), 0};
}

Fusion::Affine FlipMap(std::uint32_t, std::uint32_t h) {
    return {1, 0, 0, -1, 0, static_cast<double>(h)};
}

// Counter-clockwise: (x, y) -> (y, w - x).
Fusion::Affine LeftMap(std::uint32_t w, std::uint32_t) {
    return {0, 1, -1, 0, 0, static_cast<double>(w)};
}

// Clockwise: (x, y) -> (h - y, x).
Fusion::Affine RightMap(std::uint32_t, std::uint32_t h) {
    return {0, -1, 1, 0, static_cast<double>(h), 0};
}

} // namespace

bool CxImage::CopyMirrorWithMix(const CxImage& src) {
    const Geometry mirror = [](CxImage& i) { return i.Mirror(); };
    return CopyChanged(*this, src, {mirror, mirror, Fusion::Turn::Mirror, MirrorMap, MirrorMap});
}

bool CxImage::CopyFlipWithMix(const CxImage& src) {
    const Geometry flip = [](CxImage& i) { return i.Flip(); };
    return CopyChanged(*this, src, {flip, flip, Fusion::Turn::Flip, FlipMap, FlipMap});
}

bool CxImage::CopyRotateWithMix(const CxImage& src, int left) {
    const Geometry turn = [left](CxImage& i) {
        return left != 0 ? i.RotateLeft() : i.RotateRight();
    };
    const PointMap map = left != 0 ? PointMap(LeftMap) : PointMap(RightMap);
    return CopyChanged(
        *this, src, {turn, turn, left != 0 ? Fusion::Turn::Left : Fusion::Turn::Right, map, map});
}

bool CxImage::CopyRectWithMix(const CxImage& src, const RECT& rect) {
    const double w = src.GetWidth(), h = src.GetHeight();
    const Geometry crop = [rect](CxImage& i) {
        return i.Crop(rect.left, rect.top, rect.right, rect.bottom);
    };
    // The visible picture is cut at the same proportions of its own size.
    const auto corner = [rect, w, h](std::uint32_t pw, std::uint32_t ph) {
        const double sx = pw / w, sy = ph / h;
        const long l = static_cast<long>(std::floor(rect.left * sx));
        const long t = static_cast<long>(std::floor(rect.top * sy));
        const long r = std::max(l + 1, static_cast<long>(std::ceil(rect.right * sx)));
        const long b = std::max(t + 1, static_cast<long>(std::ceil(rect.bottom * sy)));
        return RECT{l, t, r, b};
    };
    const Geometry cropVisible = [corner](CxImage& i) {
        const RECT r = corner(i.GetWidth(), i.GetHeight());
        return i.Crop(r.left, r.top, r.right, r.bottom);
    };
    const PointMap gridMap = [rect](std::uint32_t, std::uint32_t) {
        return Fusion::Affine{
            1, 0, 0, 1, -static_cast<double>(rect.left), -static_cast<double>(rect.top)};
    };
    const PointMap photoMap = [corner](std::uint32_t pw, std::uint32_t ph) {
        const RECT r = corner(pw, ph);
        return Fusion::Affine{
            1, 0, 0, 1, -static_cast<double>(r.left), -static_cast<double>(r.top)};
    };
    return CopyChanged(*this, src, {crop, cropVisible, Fusion::Turn::None, gridMap, photoMap});
}

bool CxImage::MirrorThermal(const CxImage& src) {
    if (!src.IsThermalImage() || !IsThermalImage()) {
        return Fail("mirroring temperatures needs two thermal images");
    }
    if (src.m_width != m_width || src.m_height != m_height || src.m_bpp != m_bpp) {
        return Fail("the mirrored image must have the source's size");
    }
    CxImage mirrored(src, true, false, false);
    if (!mirrored.Mirror()) {
        return Fail(mirrored.GetLastError());
    }
    m_bits = std::move(mirrored.m_bits);
    m_temps = std::move(mirrored.m_temps);
    return true;
}

bool CxImage::MixThermalOmogOver(const CxImage& src, const RECT& rect, int cell) {
    if (!src.IsThermalImage() || !IsThermalImage()) {
        return Fail("dishomogeneity needs two thermal images");
    }
    if (src.m_width != m_width || src.m_height != m_height) {
        return Fail("the dishomogeneity image must have the source's size");
    }
    if (cell <= 0) {
        return Fail("the grid cell must be at least one pixel");
    }
    const long left = std::max(rect.left, 0L);
    const long top = std::max(rect.top, 0L);
    const long right = std::min(rect.right, static_cast<long>(m_width));
    const long bottom = std::min(rect.bottom, static_cast<long>(m_height));
    const auto at = [this](long x, long y) {
        return static_cast<std::size_t>(GetYFlip(static_cast<std::uint32_t>(y))) * m_width +
               static_cast<std::size_t>(x);
    };
    for (long cy = top; cy < bottom; cy += cell) {
        const long cy1 = std::min(bottom, cy + cell);
        for (long cx = left; cx < right; cx += cell) {
            const long cx1 = std::min(right, cx + cell);
            double sum = 0.0;
            long count = 0;
            for (long y = cy; y < cy1; ++y) {
                for (long x = cx; x < cx1; ++x) {
                    const float t = src.m_temps[at(x, y)];
                    if (t > kNoValueLimit) {
                        sum += t;
                        ++count;
                    }
                }
            }
            if (count == 0) {
                continue;
            }
            const double mean = sum / static_cast<double>(count);
            for (long y = cy; y < cy1; ++y) {
                for (long x = cx; x < cx1; ++x) {
                    const float t = src.m_temps[at(x, y)];
                    m_temps[at(x, y)] = t > kNoValueLimit ? static_cast<float>(t - mean) : kNoValue;
                }
            }
        }
    }
    return true;
}

void CxImage::SetZero_ORX() {
    if (m_quva) {
        m_quva->SetWallSide(0);
        m_quva->SetWallId(0);
    }
}

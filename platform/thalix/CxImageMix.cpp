#include "platform/thalix/CxImage.h"

#include "app/imaging/CxFileName.h"
#include "app/imaging/CxMemFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <functional>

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

// The base stretched over w x h by bilinear sampling, pixel centres on pixel
// centres.
Picture Stretch(const Picture& base, std::uint32_t w, std::uint32_t h) {
    Picture out;
    out.width = w;
    out.height = h;
    out.bgr.resize(std::size_t{w} * h * 3);
    if (base.empty() || w == 0 || h == 0) {
        return out;
    }
    const double sx = static_cast<double>(base.width) / w;
    const double sy = static_cast<double>(base.height) / h;
    const auto at = [&](std::uint32_t x, std::uint32_t y, int c) {
        return static_cast<double>(base.bgr[(std::size_t{y} * base.width + x) * 3 + c]);
    };
    std::uint8_t* d = out.bgr.data();
    for (std::uint32_t y = 0; y < h; ++y) {
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, base.height - 1.0);
        const auto y0 = static_cast<std::uint32_t>(fy);
        const std::uint32_t y1 = std::min(y0 + 1, base.height - 1);
        const double ty = fy - y0;
        for (std::uint32_t x = 0; x < w; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, base.width - 1.0);
            const auto x0 = static_cast<std::uint32_t>(fx);
            const std::uint32_t x1 = std::min(x0 + 1, base.width - 1);
            const double tx = fx - x0;
            for (int c = 0; c < 3; ++c) {
                const double top = at(x0, y0, c) * (1 - tx) + at(x1, y0, c) * tx;
                const double bottom = at(x0, y1, c) * (1 - tx) + at(x1, y1, c) * tx;
                *d++ = static_cast<std::uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
            }
        }
    }
    return out;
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
    return true;
}

bool CxImage::RefreshLayerCMap() {
    if (!IsValid() || !m_fusion.IsWithBase()) {
        return false;
    }
    m_fusion.SetBackground(Stretch(m_fusion.GetBase(), m_width, m_height));
    return true;
}

bool CxImage::GetImgMixBase(CxImage& target) const {
    return FromPicture(m_fusion.GetBase(), target);
}

bool CxImage::GetImgBackGround(CxImage& target) const {
    if (!IsWithBackGround()) {
        return false;
    }
    // The image may have been resampled or cropped since the layer was made.
    const Picture& bg = m_fusion.GetBackground();
    if (bg.width == m_width && bg.height == m_height && !bg.empty()) {
        return FromPicture(bg, target);
    }
    return FromPicture(Stretch(m_fusion.GetBase(), m_width, m_height), target);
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

bool CopyWithMix(CxImage& target, const CxImage& src, const Geometry& thermal,
                 const Geometry& visible) {
    if (!src.IsValid()) {
        return target.Fail("no image to copy");
    }
    CxImage work(src, true, false, false);
    work.DestroyROI();
    const Mosaic none;
    work.RestoreMOSAIC_DATA(&none);
    if (!thermal(work)) {
        return target.Fail(work.GetLastError());
    }
    TurnVisible(work, visible);
    target.Transfer(work);
    target.SetLastError({});
    return true;
}

} // namespace

bool CxImage::CopyMirrorWithMix(const CxImage& src) {
    const Geometry mirror = [](CxImage& i) { return i.Mirror(); };
    return CopyWithMix(*this, src, mirror, mirror);
}

bool CxImage::CopyFlipWithMix(const CxImage& src) {
    const Geometry flip = [](CxImage& i) { return i.Flip(); };
    return CopyWithMix(*this, src, flip, flip);
}

bool CxImage::CopyRotateWithMix(const CxImage& src, int left) {
    const Geometry turn = [left](CxImage& i) {
        return left != 0 ? i.RotateLeft() : i.RotateRight();
    };
    return CopyWithMix(*this, src, turn, turn);
}

bool CxImage::CopyRectWithMix(const CxImage& src, const RECT& rect) {
    const double w = src.GetWidth(), h = src.GetHeight();
    const Geometry crop = [rect](CxImage& i) {
        return i.Crop(rect.left, rect.top, rect.right, rect.bottom);
    };
    // The visible picture covers the image's grid at its own resolution.
    const Geometry cropVisible = [rect, w, h](CxImage& i) {
        const double sx = i.GetWidth() / w, sy = i.GetHeight() / h;
        const long l = static_cast<long>(std::floor(rect.left * sx));
        const long t = static_cast<long>(std::floor(rect.top * sy));
        const long r = std::max(l + 1, static_cast<long>(std::ceil(rect.right * sx)));
        const long b = std::max(t + 1, static_cast<long>(std::ceil(rect.bottom * sy)));
        return i.Crop(l, t, r, b);
    };
    return CopyWithMix(*this, src, crop, cropVisible);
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

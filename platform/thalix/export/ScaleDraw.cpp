#include "platform/thalix/export/ScaleDraw.h"

#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/roi/RoiElem.h"
#include "platform/thalix/text/TextDraw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kLabelInk = Rgb(20, 20, 20);
constexpr std::uint32_t kGraphBack = Rgb(224, 231, 240);
constexpr double kTickSlack = 0.001;
// The profile's sample table; a longer profile is cut there.
constexpr std::size_t kMaxProfileSamples = 1200;

// Labels use a face every installation has, so pictures come out the same everywhere.
constexpr const char* kLabelFace = "DejaVu Sans";

RGBQUAD Quad(std::uint32_t colour) {
    RGBQUAD q;
    q.rgbRed = std::uint8_t(colour & 0xFF);
    q.rgbGreen = std::uint8_t((colour >> 8) & 0xFF);
    q.rgbBlue = std::uint8_t((colour >> 16) & 0xFF);
    q.rgbReserved = 255;
    return q;
}

bool HasFraction(double v) {
    return std::fabs(v - std::trunc(v)) > 0.0;
}

double CelsiusToUnit(double c) {
    return dllVar.unit != 0 ? c * 1.8 + 32 : c;
}

const char* UnitText() {
    return dllVar.unit != 0 ? "°F" : "°C";
}

// Decimals of a run of labels: one when a value has a fraction, two when
// its tenths have one too (as far as the decimals setting allows).
int LabelDecimals(const std::vector<double>& values) {
    int decimals = 0;
    for (double v : values) {
        const double frac = std::fabs(v - std::trunc(v));
        if (frac > 0.0) {
            if (dllVar.decimals > 0)
                decimals = std::max(decimals, 1);
            if (HasFraction(frac * 10.0)) {
                if (dllVar.decimals == 2)
                    decimals = 2;
                break;
            }
        }
    }
    return decimals;
}

// "%4.0f", "%4.1f" or "%4.2f" (and the unit after a blank), with a decimal
// point whatever the process locale says.
std::string Format(double v, int decimals, bool withUnit) {
    char digits[400];
    const auto r =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
    std::string text(digits, r.ec == std::errc() ? r.ptr : digits);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    if (withUnit)
        text += std::string(" ") + UnitText();
    return text;
}

tagCxTextInfo LabelInfo(int height, int align, bool smooth) {
    tagCxTextInfo info;
    CxImage::InitTextInfo(&info);
    std::snprintf(info.lfont.lfFaceName, sizeof info.lfont.lfFaceName, "%s", kLabelFace);
    info.lfont.lfHeight = -height;
    info.fcolor = kLabelInk;
    info.bcolor = kWhite;
    info.smooth = smooth ? 1 : 0;
    info.align = align;
    return info;
}

// A label of the profile graph: the position names the text's bottom edge,
// counted from the top; the library's text call takes its top edge.
void DrawLabel(CxImage& picture, tagCxTextInfo& info, const std::string& text, long x,
               long bottom) {
    std::snprintf(info.text, sizeof info.text, "%s", text.c_str());
    long w = 0, h = 0;
    if (!MeasureStringEx(&info, w, h))
        return;
    picture.DrawStringEx(x, bottom - h, &info);
}

// Ticks v = first, first + step, ... up to max; nothing for a step that
// could not move the value on.
void ForEachTick(double min, double max, double step, const std::function<void(double)>& fn) {
    if (!(step > 0.0) || !std::isfinite(min) || !std::isfinite(max))
        return;
    for (double v = RoundUpToStep(min, step); v < max + kTickSlack; v += step) {
        if (v + step == v)
            return;
        fn(v);
    }
}

struct StripGeometry {
    double k = 1.0;
    // The vertical measures' factor: k, unless the picture is too low to
    // keep a bar between labels of that size.
    double kv = 1.0;
    int W = 0, H = 0, x0 = 0, d4 = 0, d6 = 0, d12 = 0, d24 = 0, xT = 0, xL = 0, hB = 0, r0 = 0;
    int labelHeight = 12;
};

// The smallest label that stays legible.
constexpr int kMinLabelHeight = 8;

StripGeometry Geometry(int W, int H, int wS, double k) {
    StripGeometry g;
    g.k = k;
    // A picture lower than 100k rows would leave less than half its height
    // to the bar: the labels and their margins shrink with the height then.
    g.kv = H >= 100 * k ? k : std::min(k, std::max(H / 100.0, double(kMinLabelHeight) / 12));
    g.W = W;
    g.H = H;
    g.x0 = g.W - wS;
    g.d4 = int(4 * k);
    g.d6 = int(6 * g.kv);
    g.d12 = int(12 * k);
    g.d24 = int(24 * k);
    g.xT = g.x0 + g.d24 + g.d4;
    g.xL = g.x0 + g.d24 + wS / 4;
    g.hB = int(g.H - 50 * g.kv);
    g.r0 = int(25 * g.kv);
    g.labelHeight = int(12 * g.kv);
    return g;
}

// The next step of 1, 2, 2.5 or 5 times a power of ten above current that is
// a multiple of step, so major ticks stay on minor ones.
double NextMajorStep(double current, double step) {
    double scale = std::pow(10.0, std::floor(std::log10(current)));
    for (int decades = 0; decades < 32; ++decades, scale *= 10)
        for (double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            const double candidate = mantissa * scale;
            const double ratio = candidate / step;
            if (candidate > current * (1 + 1e-9) && std::fabs(ratio - std::round(ratio)) < 1e-6)
                return candidate;
        }
    return current * 10;
}

bool Overlaps(const ScaleLabel& a, const ScaleLabel& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// What a strip draws besides its bar and frame: the minor tick step (0 for
// none), the major ticks and the labels in the order they are drawn.
struct StripLayout {
    StripGeometry g;
    double min = 0, max = 0, p = 0;
    double minorStep = 0;
    std::vector<double> majors;
    std::vector<ScaleLabel> labels;
};

// Labels never overlap and never leave the picture: the end labels sit above
// and below the bar, the major step grows from five minor steps to the next
// round step until its labels have room, ticks closer than the strip can
// show apart are left out, and a label that still would not fit (beside an
// end label, or in a picture too small for it) is not drawn.
StripLayout LayOutStrip(int W, int H, int wS, double k, double min, double max) {
    StripLayout s;
    s.g = Geometry(W, H, wS, k);
    s.min = min;
    s.max = max;
    const StripGeometry& g = s.g;
    tagCxTextInfo info = LabelInfo(g.labelHeight, 0, true);

    auto place = [&](const std::string& text, long x, long bottom) {
        std::snprintf(info.text, sizeof info.text, "%s", text.c_str());
        long w = 0, h = 0;
        if (!MeasureStringEx(&info, w, h))
            return;
        ScaleLabel label{text, std::min(x, long(g.W) - w), bottom - h, w, h};
        if (label.left < 0 || label.top < 0 || label.top + h > g.H)
            return;
        for (const ScaleLabel& other : s.labels)
            if (Overlaps(label, other))
                return;
        s.labels.push_back(std::move(label));
    };

    if (g.hB <= 0)
        return s;
    const int top = g.r0 + g.hB;
    const int endDecimals = LabelDecimals({min, max});
    place(Format(max, endDecimals, true), g.x0 + g.d4, g.H - top - g.d6);
    place(Format(min, endDecimals, true), g.x0 + g.d4, g.H - g.d6);

    // A flat range (or a bar without rows) has no ticks: every value would
    // sit on one row, and the row of a value is a division by the range.
    s.p = (max - min) / g.hB;
    const double step = CalcScaleStep(min, max);
    if (!(s.p > 0.0 && std::isfinite(s.p) && step > 0.0))
        return s;
    // Ticks need a clear row between them to be seen apart.
    const double tickRows = g.k > 1 ? 2 : 1;
    if (step / s.p >= tickRows + 1)
        s.minorStep = step;

    long lineHeight = 0, digitWidth = 0;
    std::snprintf(info.text, sizeof info.text, "0");
    MeasureStringEx(&info, digitWidth, lineHeight);
    double step5 = 5 * step;
    for (int i = 0; step5 / s.p <= lineHeight && i < 64; ++i)
        step5 = NextMajorStep(step5, step);
    ForEachTick(min, max, step5, [&](double v) { s.majors.push_back(v); });
    const int decimals = LabelDecimals(s.majors);
    for (double v : s.majors) {
        const int row = int((v - min) / s.p) + g.r0;
        place(Format(v, decimals, false), g.xL, g.H - row + g.d6);
    }
    return s;
}

// The strip of both scale variants; colourAt gives the bar's colour by index
// 0..255.
void DrawStrip(CxImage& pic, const StripLayout& s, const std::function<RGBQUAD(int)>& colourAt) {
    const StripGeometry& g = s.g;
    const RGBQUAD white = Quad(kWhite);
    const int barLeft = g.x0 + g.d4, barRight = g.x0 + g.d24 - 1;
    for (int x = std::max(g.x0, 0); x < g.W; ++x) {
        for (int row = 0; row < g.H; ++row) {
            const bool inBar = x >= barLeft && x <= barRight && row >= g.r0 && row < g.r0 + g.hB;
            if (!inBar) {
                pic.SetPixelColor(x, row, white);
                continue;
            }
            // A bar one row high has a single colour, not a division by zero.
            const int index =
                g.hB > 1 ? std::clamp(int(double(row - g.r0) / (g.hB - 1) * 255), 0, 255) : 0;
            RGBQUAD c = colourAt(index);
            c.rgbReserved = 255;
            pic.SetPixelColor(x, row, c);
        }
    }
    if (g.hB <= 0)
        return;
    const int top = g.r0 + g.hB;
    pic.DrawLine(barLeft - 1, barLeft - 1, g.r0, top, kBlack);
    pic.DrawLine(g.x0 + g.d24, g.x0 + g.d24, g.r0, top, kBlack);
    pic.DrawLine(barLeft - 1, g.x0 + g.d24, g.r0, g.r0, kBlack);
    pic.DrawLine(barLeft - 1, g.x0 + g.d24, top, top, kBlack);

    pic.DrawLine(g.xT - 1, g.xT - 1, g.r0, top, kRed);
    pic.DrawLine(g.xT, g.xT, g.r0, top, kRed);
    if (g.k > 1)
        pic.DrawLine(g.xT + 1, g.xT + 1, g.r0, top, kRed);

    const RGBQUAD red = Quad(kRed);
    ForEachTick(s.min, s.max, s.minorStep, [&](double v) {
        const int row = int((v - s.min) / s.p) + g.r0;
        for (int x = g.xT; x < g.xT + g.d6; ++x) {
            pic.SetPixelColor(x, row, red);
            if (g.k > 1)
                pic.SetPixelColor(x, row + 1, red);
        }
    });
    for (double v : s.majors) {
        const int row = int((v - s.min) / s.p) + g.r0;
        pic.DrawLine(g.xT, g.xT + g.d12, row, row, kRed);
        if (g.k > 1)
            pic.DrawLine(g.xT, g.xT + g.d12, row + 1, row + 1, kRed);
    }
    tagCxTextInfo info = LabelInfo(g.labelHeight, 0, true);
    for (const ScaleLabel& label : s.labels) {
        std::snprintf(info.text, sizeof info.text, "%s", label.text.c_str());
        pic.DrawStringEx(label.left, label.top, &info);
    }
}

bool StripFits(const CxImage* picture, int wS) {
    return picture && picture->IsValid() && wS > 0 && std::uint32_t(wS) <= picture->GetWidth();
}

// A new picture is opaque black: formats that keep alpha show what was not drawn.
void MakeOpaque(CxImage& picture) {
    for (std::uint32_t row = 0; row < picture.GetHeight(); ++row) {
        std::uint8_t* p = picture.GetBits(row);
        for (std::uint32_t x = 0; x < picture.GetWidth(); ++x)
            p[x * 4 + 3] = 255;
    }
}

// Where the blend covers the photograph, as a grey picture: 255 where the
// thermogram shows, 0 where a drawing would let the photograph through.
bool CoverOf(const CxImage& image, CxImage& cover) {
    CxImage marked(image, true, false, false);
    if (!marked.MarkMixSeeThrough() ||
        !cover.Create(marked.GetWidth(), marked.GetHeight(), 8, kFormatBmp))
        return false;
    cover.SetGrayPalette();
    const long hole = marked.GetBpp() <= 8 ? marked.GetTransIndex() : -1;
    for (std::uint32_t row = 0; row < marked.GetHeight(); ++row) {
        std::uint8_t* d = cover.GetBits(row);
        if (marked.GetBpp() == 8) {
            const std::uint8_t* s = marked.GetBits(row);
            for (std::uint32_t x = 0; x < marked.GetWidth(); ++x)
                d[x] = s[x] == hole ? 0 : 255;
        } else {
            for (std::uint32_t x = 0; x < marked.GetWidth(); ++x)
                d[x] = marked.GetPixelIndex(long(x), long(row)) == hole ? 0 : 255;
        }
    }
    return true;
}

// A resampled picture keeps no palette entry as a hole (colour pictures are
// sampled at 24 bits), so the holes travel as a cover resampled the same way
// as the colours: each pixel shows the thermogram or the photograph as the
// place it samples does, and the range's edges mix the two as smoothly as
// the colours mix.
bool BlendResampled(CxImage& colours, CxImage& background, long w, long h, CxImage& picture) {
    CxImage cover;
    if (!CoverOf(colours, cover))
        return false;
    // The drawing's holes stand for the picture's own transparent colour, as at 1:1.
    colours.SetTransIndex(-1);
    if (!colours.Resample(w, h, 0) || !background.Resample(w, h, 0) || !cover.Resample(w, h, 0) ||
        cover.GetBpp() != 8 || background.GetBpp() != 24)
        return false;
    picture.MixOver(colours, 0, 0);
    const std::size_t step = picture.GetBpp() / 8;
    for (long row = 0; row < h; ++row) {
        const std::uint8_t* c = cover.GetBits(std::uint32_t(row));
        const std::uint8_t* b = background.GetBits(std::uint32_t(row));
        std::uint8_t* d = picture.GetBits(std::uint32_t(row));
        for (long x = 0; x < w; ++x, b += 3, d += step) {
            const unsigned a = c[x];
            if (a == 255)
                continue;
            for (int k = 0; k < 3; ++k)
                d[k] = std::uint8_t((d[k] * a + b[k] * (255u - a) + 127u) / 255u);
        }
    }
    return true;
}

bool MakeScaled(const CxImage* image, CxImage* picture, double f, int strip) {
    if (!image || !picture || !image->IsValid() || !(f > 0.0))
        return false;
    const double wf = image->GetWidth() * f, hf = image->GetHeight() * f;
    if (!(wf >= 1.0 && hf >= 1.0 && wf + strip <= CxImage::kMaxDimension &&
          hf <= CxImage::kMaxDimension))
        return false;
    const long w = long(wf), h = long(hf);
    if (!picture->Create(std::uint32_t(w + strip), std::uint32_t(h), 32, 4))
        return false;
    MakeOpaque(*picture);
    // The image is only read: the holes the blend needs and the resampling
    // are made on a copy.
    const bool withBackground = image->IsWithBackGround() && image->IsMixDisplayOn();
    if (!withBackground && f == 1.0) {
        picture->MixOver(*image, 0, 0);
        picture->CopyEXIFINFO(*image);
        return picture->IsValid();
    }
    CxImage copy(*image, true, false, false);
    if (withBackground) {
        CxImage background;
        if (!image->GetImgBackGround(background))
            return false;
        if (f != 1.0) {
            if (!BlendResampled(copy, background, w, h, *picture))
                return false;
        } else {
            if (!copy.MarkMixSeeThrough())
                return false;
            picture->MixOverWithBackGround(copy, background, 0, 0);
        }
    } else {
        if (f != 1.0 && !copy.Resample(w, h, 0))
            return false;
        picture->MixOver(copy, 0, 0);
    }
    picture->CopyEXIFINFO(*image);
    return picture->IsValid();
}

struct PixelPoint {
    long x, row;
};

PixelPoint OnPicture(const CxImage& picture, const POINT& p, double f) {
    return {long(p.x * f), long(picture.GetHeight()) - 1 - long(p.y * f)};
}

void DrawPolyline(CxImage& picture, const ROI_ELEM& roi, double f) {
    for (std::size_t j = 1; j < roi.m_points.size(); ++j) {
        const PixelPoint a = OnPicture(picture, roi.m_points[j - 1], f);
        const PixelPoint b = OnPicture(picture, roi.m_points[j], f);
        picture.DrawLine(a.x, b.x, a.row, b.row, roi.m_color);
    }
}

void DrawRoiLabel(CxImage& picture, const ROI_ELEM& roi, const std::string& text, double f) {
    tagCxTextInfo info;
    CxImage::InitTextInfo(&info);
    std::snprintf(info.text, sizeof info.text, "%s", text.c_str());
    const ROI_TEXT& t = roi.m_text;
    info.lfont = t.lfont;
    info.fcolor = t.fcolor;
    info.align = t.align;
    info.smooth = t.smooth;
    info.bcolor = t.bcolor;
    info.b_opacity = t.b_opacity;
    info.b_outline = t.b_outline;
    info.b_round = t.b_round;
    if (info.text[0])
        picture.DrawStringEx(long(t.x * f), long(t.y * f), &info);
}

bool RoisDrawable(const CxImage* image, const CxImage* picture) {
    // The record's final flag word is not asked: nothing in the program sets
    // it, and the pictures must show the ROIs the view shows.
    if (!image || !picture || !picture->IsValid() || image->GetNumROI() <= 0)
        return false;
    return image->GetQUVAData() != nullptr;
}
float ProfileScale(const CxImage& image) {
    const QUVA_DATA* q = image.GetQUVAData();
    return CxImage::Delta2Fatt(std::fabs(q->GetRangeMax() - q->GetRangeMin()));
}
} // namespace

int GetScaleBarWidth(const CxImage* image, double f) {
    if (!image || !image->IsValid() || !image->IsThermalImage())
        return 0;
    const double w = std::trunc(image->GetWidth() * f), h = std::trunc(image->GetHeight() * f);
    int width = 80;
    if (w > 600 && h > 400)
        width = 120;
    if (w >= 800 && h >= 600)
        width = 160;
    if (w > 1000 && h > 800)
        width = 200;
    if (w > 1200 && h > 900)
        width = 240;
    if (w > 1700 && h > 1200)
        width = 280;
    if (w > 2000 && h > 1400)
        width = 320;
    return width;
}

bool MakeScaledPicture(const CxImage* image, CxImage* picture, double f) {
    return MakeScaled(image, picture, f, 0);
}

bool MakeScaledPictureWithScale(const CxImage* image, CxImage* picture, double f) {
    return MakeScaled(image, picture, f, GetScaleBarWidth(image, f));
}

namespace {
// Both variants: the thermal scale converts the image's range to the display
// unit and scales its measures by wS / 80; the palette scale takes its range
// as given and a whole-number factor.
bool ThermalStrip(const CxImage* image, const CxImage* picture, int wS, double& min, double& max) {
    if (!image || !image->IsValid() || !image->IsThermalImage() || !StripFits(picture, wS))
        return false;
    const QUVA_DATA* q = image->GetQUVAData();
    if (!q)
        return false;
    min = CelsiusToUnit(q->GetRangeMin());
    max = CelsiusToUnit(q->GetRangeMax());
    return true;
}

StripLayout LayOutStrip(const CxImage& picture, int wS, double k, double min, double max) {
    return LayOutStrip(int(picture.GetWidth()), int(picture.GetHeight()), wS, k, min, max);
}
} // namespace

void DrawThermalScale(const CxImage* image, CxImage* picture, int wS) {
    double min = 0, max = 0;
    if (!ThermalStrip(image, picture, wS, min, max))
        return;
    DrawStrip(*picture, LayOutStrip(*picture, wS, wS / 80.0, min, max),
              [image](int i) { return image->GetPaletteColor(std::uint8_t(i)); });
}

std::vector<ScaleLabel> ThermalScaleLabels(const CxImage* image, const CxImage* picture, int wS) {
    double min = 0, max = 0;
    if (!ThermalStrip(image, picture, wS, min, max))
        return {};
    return LayOutStrip(*picture, wS, wS / 80.0, min, max).labels;
}

void DrawPaletteScale(double tMin, double tMax, const RGBQUAD* colours, CxImage* picture, int wS) {
    if (!StripFits(picture, wS))
        return;
    const RGBQUAD white = Quad(kWhite);
    DrawStrip(*picture, LayOutStrip(*picture, wS, double(wS / 80), tMin, tMax),
              [colours, white](int i) { return colours ? colours[i] : white; });
}

std::vector<ScaleLabel> PaletteScaleLabels(double tMin, double tMax, const CxImage* picture,
                                           int wS) {
    if (!StripFits(picture, wS))
        return {};
    return LayOutStrip(*picture, wS, double(wS / 80), tMin, tMax).labels;
}

double CalcScaleStep(double tMin, double tMax) {
    const double r = (tMax - tMin) / 20;
    if (!(r > 0.0) || !std::isfinite(r))
        return 0.0;
    const double e = std::log10(r);
    const double n = e >= 0 ? std::trunc(e) : std::trunc(e) - 1;
    const double scale = std::pow(10.0, n);
    const double m = r / scale;
    const double factor = m < 2 ? 1 : (m < 5 ? 2 : 5);
    return factor * scale;
}

double RoundUpToStep(double v, double step) {
    return std::floor((v - kTickSlack) / step) * step + step;
}

void DrawROIs(CxImage* image, CxImage* picture, double f, bool withProfile, bool numbered) {
    if (!RoisDrawable(image, picture))
        return;
    const float pf = ProfileScale(*image);
    long i = 0;
    for (ROI_ELEM* roi = image->GetROINext(nullptr); roi; roi = image->GetROINext(roi), ++i) {
        const auto& pts = roi->m_points;
        switch (roi->m_kind) {
        case ROI_POINT:
            if (!pts.empty()) {
                const PixelPoint c = OnPicture(*picture, pts[0], f);
                picture->DrawLine(c.x - 10, c.x + 10, c.row, c.row, roi->m_color);
                picture->DrawLine(c.x, c.x, c.row - 10, c.row + 10, roi->m_color);
            }
            break;
        case ROI_LINE:
            if (withProfile)
                picture->DrawProfile(roi, pf, roi->m_color, f);
            DrawPolyline(*picture, *roi, f);
            break;
        case ROI_PLINE:
        case ROI_RECT:
        case ROI_TAREA:
            DrawPolyline(*picture, *roi, f);
            break;
        case ROI_ELLIPSE:
        case ROI_CIRCLE:
            if (pts.size() >= 3) {
                const PixelPoint a = OnPicture(*picture, pts[0], f);
                const PixelPoint b = OnPicture(*picture, pts[2], f);
                picture->DrawEllipse(a.x, b.x, a.row, b.row, roi->m_color);
            }
            break;
        default:
            break;
        }
        DrawRoiLabel(*picture, *roi, numbered ? std::to_string(i + 1) : roi->GetName(), f);
    }
}

void DrawROI(CxImage* image, CxImage* picture, long index, double f, bool withProfile) {
    if (!RoisDrawable(image, picture))
        return;
    const ROI_ELEM* roi = image->GetROI(index, ROI_LINE, true);
    if (!roi)
        return;
    if (withProfile)
        picture->DrawProfile(roi, ProfileScale(*image), roi->m_color, f);
    DrawPolyline(*picture, *roi, f);
    DrawRoiLabel(*picture, *roi, roi->GetName(), f);
}

void DrawProfileGraph(const ROI_ELEM* roi, CxImage* picture) {
    constexpr int kW = 600, kH = 240, kLeft = 60, kPlotW = 530, kBottom = 25, kTop = 215;
    if (!picture || !picture->Create(kW, kH, 32, 4))
        return;
    const RGBQUAD back = Quad(kGraphBack);
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < kW; ++x)
            picture->SetPixelColor(x, row, back);
    if (!roi || roi->m_profile.segments.empty())
        return;

    struct Sample {
        float t;
        bool mark;
    };
    std::vector<Sample> samples;
    for (std::size_t s = 0; s < roi->m_profile.segments.size(); ++s) {
        const auto& seg = roi->m_profile.segments[s];
        for (std::size_t i = 0; i < seg.size() && samples.size() < kMaxProfileSamples; ++i)
            samples.push_back({seg[i], s > 0 && i == 0});
    }
    if (samples.empty())
        return;

    const double min = roi->m_min, max = roi->m_max;
    const double p = (max - min) / (kTop - kBottom);
    const bool scaled = p > 0.0 && std::isfinite(p);
    const double step = scaled ? CalcScaleStep(min, max) : 0.0;

    picture->DrawLine(0, kW - 1, 0, 0, kBlack);
    picture->DrawLine(0, kW - 1, kH - 1, kH - 1, kBlack);
    picture->DrawLine(0, 0, 0, kH - 1, kBlack);
    picture->DrawLine(kW - 1, kW - 1, 0, kH - 1, kBlack);
    picture->DrawLine(kLeft - 1, kLeft - 1, kBottom, kTop, kBlack);
    picture->DrawLine(kLeft, kLeft, kBottom, kTop, kBlack);

    // A flat profile has no ticks and runs along the bottom of the plot.
    auto rowOf = [&](double t) {
        if (!scaled || !std::isfinite(t))
            return kBottom;
        const double r = std::clamp((t - min) / p + kBottom, double(kBottom), double(kTop));
        return int(r);
    };
    if (scaled) {
        ForEachTick(min, max, step, [&](double v) {
            const int row = rowOf(v);
            picture->DrawLine(54, kLeft, row, row, kBlack);
        });
        std::vector<double> majors;
        ForEachTick(min, max, 5 * step, [&](double v) { majors.push_back(v); });
        const int decimals = LabelDecimals(majors);
        tagCxTextInfo info = LabelInfo(12, 2, false);
        for (double v : majors) {
            const int row = rowOf(v);
            picture->DrawLine(48, kLeft, row, row, kBlack);
            for (int j = 0; j <= 52; ++j)
                picture->DrawLine(kLeft + 10 * j, kLeft + 6 + 10 * j, row, row, kBlack);
            DrawLabel(*picture, info, Format(v, decimals, false), 40, kH - row + 4);
        }
    }

    const long n = long(samples.size());
    auto mark = [&](int column) { picture->DrawLine(column, column, kBottom, kTop, kRed); };
    int prevX = kLeft, prevRow = rowOf(samples[0].t);
    if (n <= kPlotW) {
        const double ratio = double(kPlotW) / double(n);
        // The last sample is joined too: the curve reaches the profile's end.
        for (long i = 1; i < n; ++i) {
            const int x = int(i * ratio + kLeft), row = rowOf(samples[std::size_t(i)].t);
            picture->DrawLine(prevX, x, prevRow, row, kBlue);
            if (samples[std::size_t(i)].mark)
                mark(x);
            prevX = x;
            prevRow = row;
        }
    } else {
        const double ratio = double(n) / kPlotW;
        long searchFrom = 0;
        for (int c = 1; c < kPlotW; ++c) {
            // The last column takes the last sample, so the curve reaches the end.
            const long s = c == kPlotW - 1 ? n - 1 : std::min(long(c * ratio), n - 1);
            const int x = c + kLeft, row = rowOf(samples[std::size_t(s)].t);
            picture->DrawLine(prevX, x, prevRow, row, kBlue);
            bool found = false;
            for (long j = searchFrom; j < s; ++j)
                if (samples[std::size_t(j)].mark) {
                    mark(x);
                    found = true;
                }
            if (found)
                searchFrom = s;
            prevX = x;
            prevRow = row;
        }
    }
}

#pragma once

#include "app/imaging/DPoint.h"
#include "app/imaging/ImagingTypes.h"
#include "platform/thalix/text/CxTextInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Kinds of region of interest; the numbers are stored in files.
enum RoiKind : std::int16_t {
    ROI_POINT = 1,
    ROI_LINE = 2,  // open polyline; carries a temperature profile
    ROI_PLINE = 3, // closed polyline: the region inside it
    ROI_RECT = 4,
    ROI_ELLIPSE = 5,
    ROI_CIRCLE = 6,
    ROI_TAREA = 7, // energy-audit test area: a rectangle
};

// "POINT", "LINE", ... or "" for a kind outside 1..7.
std::string_view RoiKindName(int kind);

// Temperatures of a ROI with no pixel to measure (outside the image).
inline constexpr double kRoiNoValue = -1000.0;

// Label of a ROI: position (image pixels, rows from the top), the ROI's
// name, which the tool window edits as its note, and the drawing attributes.
struct ROI_TEXT {
    static constexpr std::size_t kTextSize = 256; // with the terminating zero
    std::int32_t x = 0;
    std::int32_t y = 0;
    char text[kTextSize] = {};
    CxLogFont lfont;
    std::uint32_t fcolor = 0; // COLORREF
    std::int32_t align = 0;   // 0 left, 1 centre, 2 right
    std::uint8_t smooth = 1;
    std::uint8_t opaque = 0;
    std::uint32_t bcolor = 0xFFFFFF;
    float b_opacity = 0.0f;
    std::uint8_t b_outline = 0;
    std::uint8_t b_round = 0;

    std::string GetText() const;
    // Cut to the field (255 bytes) at a character boundary; false when cut.
    bool SetText(std::string_view utf8);
    bool operator==(const ROI_TEXT&) const;
};

// Temperature profile of a line ROI: one sample list per segment, Celsius,
// in order along the segment (both end pixels included).
struct ROI_PROFILE {
    static constexpr int kMaxSegments = 300;
    std::vector<std::vector<float>> segments;
    int GetNumSeg() const { return static_cast<int>(segments.size()); }
    std::size_t GetNumSamples() const;
    bool operator==(const ROI_PROFILE&) const = default;
};

// One region of interest, held by value in a RoiList.
// Points are image pixels with rows counted from the top.
class ROI_ELEM {
public:
    static constexpr std::size_t kMaxPoints = 8000;

    std::int16_t m_active = 1; // 1 drawn and measured
    std::int16_t m_kind = ROI_POINT;
    std::int16_t m_tracking = 0; // points: 1 follows the maximum, -1 the minimum, 0 fixed
    std::int32_t m_wallId = 0;   // energy audit
    std::int32_t m_listIndex = 0;
    std::uint32_t m_color = 0xFFFFFF; // COLORREF
    std::vector<POINT> m_points;
    RECT m_rect; // bounding box of rectangles, ellipses and test areas (inclusive)
    ROI_TEXT m_text;

    double m_max = kRoiNoValue;
    double m_min = kRoiNoValue;
    double m_mean = kRoiNoValue;
    double m_dev = 0.0;
    std::int32_t m_numPixels = 0; // pixels measured by the last recalculation
    ROI_PROFILE m_profile;
    double m_emiss = -1.0; // negative: the image's emissivity
    std::int16_t m_captured = 0;
    std::int16_t m_status = 0; // audit result status
    double m_area = -1.0;      // square metres; negative when unknown
    double m_length = -1.0;    // metres; negative when unknown

    // Audit results of a test area.
    double m_tae = 0.0, m_tai = 0.0, m_twi = 0.0, m_twe = 0.0;
    double m_hi = 0.0, m_he = 0.0, m_ks = 0.0, m_um = 0.0;
    double m_dispersion = 0.0, m_hc = 0.0;

    std::string GetName() const { return m_text.GetText(); }
    bool IsClosedShape() const;
    bool operator==(const ROI_ELEM&) const;
};

// Perspective-correction record kept by each document: flags, the horizontal
// and vertical line sets, the outline, the XY-ratio lines and the homography
// coefficients the correction leaves in it.
//
// What CxImage::AutoCalcRAD reads and writes (rows from the bottom unless said):
// - rect: the clip rectangle, rows from the top, inclusive; source pixels
//   outside it give no value.
// - horizontal.start/end[0] are the top-left and top-right corners,
//   horizontal.start/end[1] the bottom-left and bottom-right ones (as the
//   document's CornersToPosData writes them); vertical repeats them as the
//   left and right sides.
// - vanishX/Y: where the two lines of a set meet; parallel 1 and (0, 0) when
//   they never do. residual: each line's distance from that point (0 for two
//   lines).
// - outline: the four-point outline, rows from the top; with the selection
//   flag only the part of the source inside it is rectified.
// - scale: the DH/DL ratio used. limits: the output rectangle (0, 0,
//   width - 1, height - 1). lamx, lamy: output pixels per source pixel of the
//   mean sides across and down.
// - s: the homography source -> output, x' = (As x + Bs y + Cs) / (G x + H y + 1),
//   y' = (Ds x + Es y + Fs) / (G x + H y + 1); i: the same form output -> source
//   (what omo_i applies). f_g_flag, meanScalePoint, r and ir are 0.
struct ASF {
    static constexpr int kMaxLines = 10;
    static constexpr int kMaxRatioLines = 4;
    struct LineSet {
        std::int32_t nlmax = kMaxLines;
        std::int32_t count = 0;
        std::array<POINT, kMaxLines> start{};
        std::array<POINT, kMaxLines> end{};
        double vanishX = 0.0, vanishY = 0.0;
        std::array<double, kMaxLines> residual{};
        std::int32_t parallel = 0;
    };
    char flags[8] = {'0', '0', '0', '0', '0', '0', 0, '0'}; // byte 7 '1': outline drawn
    RECT rect;
    LineSet horizontal, vertical;
    std::array<POINT, 4> outline{};
    std::int32_t f_g_flag = 0;
    std::int32_t npmax = kMaxRatioLines;
    std::int32_t nRatio = 0;
    std::array<POINT, kMaxRatioLines> ratioStart{}, ratioEnd{};
    double scale = 0.0;
    POINT meanScalePoint;
    RECT limits;
    std::array<double, 8> s{};  // As..Fs, G, H
    std::array<double, 6> r{};  // Ar..Fr
    std::array<double, 8> ir{}; // Air..Fir, Gir, Hir
    std::array<double, 8> i{};  // Ai..Fi, Gi, Hi
    double lamx = 0.0, lamy = 0.0;
};

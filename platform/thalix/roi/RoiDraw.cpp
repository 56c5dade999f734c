/*
 * Draws lines, ellipse outlines, frames and whole ROIs into a PictureView. Each shape goes through
 * the shared pixel walks and SetPixel, so parts off the picture are dropped. DrawROI scales ROI
 * points by the factor, flips rows to the picture's bottom-up order and then draws the label with
 * DrawStringEx.
 */
#include "platform/thalix/roi/RoiDraw.h"

#include "platform/thalix/roi/RoiGeometry.h"
#include "platform/thalix/roi/RoiList.h"
#include "platform/thalix/text/TextDraw.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

void DrawLine(PictureView& pic, long x0, long x1, long y0, long y1, std::uint32_t colour) {
    ForEachLinePixel(x0, y0, x1, y1, pic.width, pic.height,
                     [&](long x, long y) { pic.SetPixel(x, y, colour); });
}

void DrawEllipse(PictureView& pic, long x0, long x1, long y0, long y1, std::uint32_t colour) {
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Outline: the inside pixels with a 4-neighbour outside. The box may lie
    // partly off the picture, so the walk runs on the box, not the picture.
    const long w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Each side is capped at 32768 pixels, which bounds the mask below.
    if (w <= 0 || h <= 0 || w > (1L << 15) || h > (1L << 15))
        return;
    // Mask of the filled ellipse in box-local coordinates, one byte per pixel.
    std::vector<char> in(static_cast<std::size_t>(w * h), 0);
    ForEachEllipsePixel(0, 0, w - 1, h - 1, w, h,
                        [&](long x, long y) { in[static_cast<std::size_t>(y * w + x)] = 1; });
    auto at = [&](long x, long y) {
        return x >= 0 && y >= 0 && x < w && y < h && in[static_cast<std::size_t>(y * w + x)];
    };
    // Neighbours beyond the box count as empty, so filled pixels on the box edge are outline.
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            if (at(x, y) && (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1)))
                pic.SetPixel(x0 + x, y0 + y, colour);
}

void DrawFrame(PictureView& pic, RECT b, std::uint32_t colour, int thickness) {
    const long l = std::min(b.left, b.right), r = std::max(b.left, b.right);
    const long t = std::min(b.top, b.bottom), bo = std::max(b.top, b.bottom);
    for (int k = 0; k < std::max(thickness, 1); ++k) {
        // Stops once the insets cross: a 3 by 3 box with thickness 5 gets rings at k 0 and 1, and
        // the second ring is a single pixel.
        if (l + k > r - k || t + k > bo - k)
            break;
        DrawLine(pic, l + k, r - k, t + k, t + k, colour);
        DrawLine(pic, l + k, r - k, bo - k, bo - k, colour);
        DrawLine(pic, l + k, l + k, t + k, bo - k, colour);
        DrawLine(pic, r - k, r - k, t + k, bo - k, colour);
    }
}

void DrawROI(PictureView& pic, const ROI_ELEM& roi, double f, const char* label) {
    if (!pic.IsValid() || roi.m_points.empty())
        return;
    auto col = [&](long x) { return static_cast<long>(x * f); };
    // Example: height 100, y 10 and factor 2 give row 79.
    auto row = [&](long y) { return pic.height - 1 - static_cast<long>(y * f); };
    const auto& p = roi.m_points;
    const std::uint32_t c = roi.m_color;
    switch (roi.m_kind) {
    case ROI_POINT: {
        const long x = col(p[0].x), y = row(p[0].y);
        DrawLine(pic, x - 10, x + 10, y, y, c);
        DrawLine(pic, x, x, y - 10, y + 10, c);
        break;
    }
    case ROI_LINE:
    case ROI_PLINE:
    case ROI_RECT:
    case ROI_TAREA:
        // The polyline closes only when the last point repeats the first, as the five box points
        // of rectangles do.
        for (std::size_t i = 1; i < p.size(); ++i)
            DrawLine(pic, col(p[i - 1].x), col(p[i].x), row(p[i - 1].y), row(p[i].y), c);
        break;
    case ROI_ELLIPSE:
    case ROI_CIRCLE:
        // Points 0 and 2 are taken as opposite corners of the box.
        if (p.size() >= 3)
            DrawEllipse(pic, col(p[0].x), col(p[2].x), row(p[0].y), row(p[2].y), c);
        break;
    default:
        // Unknown kinds draw no label either.
        return;
    }
    const std::string text = label ? std::string(label) : roi.GetName();
    if (text.empty())
        return;
    tagCxTextInfo ti;
    InitTextInfo(&ti);
    // Names longer than the text field less one byte are cut.
    std::strncpy(ti.text, text.c_str(), sizeof ti.text - 1);
    const ROI_TEXT& rt = roi.m_text;
    ti.lfont = rt.lfont;
    ti.fcolor = rt.fcolor;
    ti.align = rt.align;
    ti.smooth = rt.smooth;
    ti.bcolor = rt.bcolor;
    ti.b_opacity = rt.b_opacity;
    ti.b_outline = rt.b_outline;
    ti.b_round = rt.b_round;
    // The label position is scaled but not row-flipped like the shape.
    DrawStringEx(pic, static_cast<long>(rt.x * f), static_cast<long>(rt.y * f), &ti);
}

void DrawROIs(PictureView& pic, const RoiList& rois, double f, bool numbered) {
    // Counts every ROI, active or not, so a label matches the ROI's list position plus one.
    long i = 0;
    for (const ROI_ELEM& r : rois.Items()) {
        ++i;
        if (r.m_active != 1)
            continue;
        const std::string n = std::to_string(i);
        DrawROI(pic, r, f, numbered ? n.c_str() : nullptr);
    }
}

void DrawTAROI_Only(PictureView& pic, const RoiList& rois, double f) {
    for (const ROI_ELEM& r : rois.Items())
        if (r.m_active == 1 && r.m_kind == ROI_TAREA)
            DrawROI(pic, r, f);
}

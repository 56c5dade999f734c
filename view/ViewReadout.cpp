/*
 * Turns mouse, scroll and frame geometry into image terms and builds the status-pane and tool-tip
 * strings from a Readout. The geometry functions are plain arithmetic that return 0 or an empty
 * value on degenerate input. StatusText adds its pieces through Append, which caps the whole text,
 * and the readout's thermal and georef flags and its tool number decide which pieces follow.
 */
#include "view/ViewReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace ViewReadout {

namespace {

constexpr std::size_t kPieceSize = 100;
constexpr std::size_t kTextSize = 400;

// Formats one piece into a 100-character buffer and appends what fits.
void Append(std::string& out, const char* format, ...) {
    char piece[kPieceSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    // The min keeps the subtraction from wrapping once out reaches 399 characters; e.g. with 390
    // characters already there, room is 9 and a 20-character piece is cut to 9.
    const std::size_t room = kTextSize - 1 - std::min(out.size(), kTextSize - 1);
    out.append(piece, std::min(room, std::char_traits<char>::length(piece)));
}

bool MeasuresArea(int tool) {
    return tool == 1 || tool == 7 || tool == 8 || tool == 14;
}

} // namespace

Point ViewToImage(Point client, Point scroll, double zoom) {
    // The negated test also rejects a NaN zoom, not just zero or negative.
    if (!(zoom > 0))
        return {};
    return {static_cast<int>((client.x + scroll.x) / zoom),
            static_cast<int>((client.y + scroll.y) / zoom)};
}

int ProportionalScroll(int oldPos, int oldTotal, int newTotal, int zoomedExtent, int clientExtent) {
    if (zoomedExtent <= clientExtent || oldTotal == 0)
        return 0;
    // Multiplying in long long keeps newTotal * oldPos from overflowing int; e.g. position 300 of
    // 1000 becomes 600 of 2000.
    return static_cast<int>(static_cast<long long>(newTotal) * oldPos / oldTotal);
}

Size FitFrameSize(Size image, const Rect& mainClient, const Rect& frameWindow, Size frameClient) {
    const int w = std::min(image.cx, mainClient.Width() + mainClient.left - frameWindow.left - 12) +
                  (frameWindow.Width() - frameClient.cx) + 4;
    const int h = std::min(image.cy, mainClient.Height() + mainClient.top - frameWindow.top - 12) +
                  (frameWindow.Height() - frameClient.cy) + 4;
    return {w, h};
}

double DynamicZoom(int w, int h, int cx, int cy) {
    if (w <= 0 || h <= 0 || cx <= 0 || cy <= 0)
        return 0;
    const double aspect = static_cast<double>(h) / w;
    // Height-bound when the client is flatter than the image: for a 400 x 300 image (aspect 0.75)
    // in 800 x 400, 0.5 < 0.75 gives 400 / 0.75 = 533.3 and a zoom of 1.333; otherwise the width
    // cx fits.
    const double fitted = static_cast<double>(cy) / cx < aspect ? cy / aspect : cx;
    return fitted / w;
}

std::string StatusText(const Readout& r) {
    if (!r.inside)
        return " ";
    std::string out;
    Append(out, "x:%3d y:%3d  idx:%3d", r.pixel.x, r.pixel.y, r.index);
    Append(out, " RGB: (%3d, %3d, %3d)", r.red, r.green, r.blue);
    if (!r.thermal)
        return out;
    Append(out, " T:(%5.2f %s)", r.temperature, r.unit.c_str());
    if (r.georef) {
        if (MeasuresArea(r.tool)) {
            Append(out, " L(%5.2f m)", r.length);
            Append(out, " A(%5.2f mq)", r.area);
        } else if (r.tool == 5) {
            Append(out, " L(%5.2f m)", r.length);
        } else {
            Append(out, " Pos(m)(%5.2f, %5.2f)", r.posX, r.posY);
        }
    }
    // Tool 13 shows the axis origin and segment length in place of the ROI and point pieces.
    if (r.tool == 13) {
        Append(out, " AXIS P0(%d,%d) LenSeg(%.0f)", r.axisOrigin.x, r.axisOrigin.y,
               r.segmentPixels);
    } else {
        Append(out, " ROI SEL[%s] ", r.capturedRois.c_str());
        Append(out, " Pt SEL[%2d] Tool[%2d]", r.points, r.tool);
    }
    return out;
}

std::string TipText(bool on, bool thermal, double temperature, int decimals,
                    const std::string& unit) {
    if (!on || !thermal)
        return {};
    // Any decimals value other than 1 or 2 gives no decimals.
    const char* format = decimals == 1 ? "%5.1f %s" : decimals == 2 ? "%5.2f %s" : "%5.0f %s";
    char text[kPieceSize];
    std::snprintf(text, sizeof text, format, temperature, unit.c_str());
    return text;
}

} // namespace ViewReadout

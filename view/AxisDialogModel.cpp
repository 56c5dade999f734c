/*
 * Computes the coordinate-system dialog's scale. Recompute parses the typed reference length and
 * then either puts the origin at a fixed pixel position or divides the segment's pixel length by
 * that reference length. Each call rebuilds the log from resource texts, and Accept afterwards
 * stores the unit flag.
 */
#include "view/AxisDialogModel.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/core/Utilities.h"

#include <cmath>

namespace {
constexpr unsigned kDrawReferenceLine = 63380;

std::string Text(unsigned id) {
    return theApp.LoadResString(id);
}
} // namespace

std::string AxisDialogModel::LengthText() const {
    return FormatC("%.1f", m_dRefLength);
}

bool AxisDialogModel::Recompute(const std::string& lengthText, bool pixels) {
    m_dRefLength = ParseLeadingDouble(lengthText);
    m_log.clear();
    // Lengths under 0.01 return false before any scale is computed, so m_dPixPerMeter keeps its
    // previous value.
    if (m_dRefLength < 0.01) {
        LogLine(Text(206));
        LogLine(Text(kDrawReferenceLine));
        LogLine(Text(620));
        return false;
    }
    if (pixels) {
        m_ptOrigin = POINT{kPixelOriginX, kPixelOriginY};
        LogLine(Text(620));
        LogLine(Text(621));
        return true;
    }
    m_dSegPixels =
        std::hypot(double(m_ptSegEnd.x - m_ptSegStart.x), double(m_ptSegEnd.y - m_ptSegStart.y));
    // Pixels per metre divides positions downstream: a segment without length
    // cannot set a scale.
    if (m_dSegPixels <= 0.0) {
        m_dPixPerMeter = 0.0;
        LogLine(Text(206));
        LogLine(Text(kDrawReferenceLine));
        LogLine(Text(620));
        return false;
    }
    // Example: a segment from (0,0) to (30,40) is 50 pixels long, and a length of 2 gives 25
    // pixels per unit.
    m_dPixPerMeter = m_dSegPixels / m_dRefLength;
    const std::string unit = Text(616);
    LogLine(Text(622));
    LogLine(Text(617) + " [" + unit + "]");
    // Example: a height of 240 and an origin y of 10 give 240 - 1 - 10 = 229 for the log.
    const long row = m_imageHeight - 1 - m_ptOrigin.y;
    LogLine(Text(623) + " P0(" + std::to_string(m_ptOrigin.x) + "," + std::to_string(row) +
            ") pixel");
    LogLine(Text(624) + " (" + FormatC("%.2f", m_dPixPerMeter) + ") [pixel/" + unit + "]");
    return true;
}

void AxisDialogModel::LogLine(const std::string& text) {
    m_log += text;
    m_log += "\r\n";
}

void AxisDialogModel::Accept(bool pixels) {
    m_bMetric = pixels ? 0 : 1;
    m_dAxisReserved = 0.0;
}

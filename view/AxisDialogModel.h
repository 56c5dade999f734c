#pragma once

#include "app/imaging/ImagingTypes.h"

#include <string>

// What the coordinate-system dialog computes, apart from its window: the
// reference length typed, the segment's pixel length, pixels per metre, the
// unit chosen and the log it shows.
class AxisDialogModel {
public:
    // Exchanged with the caller (image pixels, rows from the bottom).
    POINT m_ptOrigin{0, 0};
    POINT m_ptSegStart{0, 0};
    POINT m_ptSegEnd{0, 0};
    double m_dRefLength = 1.0;
    double m_dSegPixels = 0.0;
    double m_dPixPerMeter = 0.0;
    int m_bMetric = 0;
    double m_dAxisReserved = 0.0;
    // The image's rows: the log names the origin's row from the top, as the
    // cursor read-out counts it, so that pixel reads (0, 0).
    long m_imageHeight = 0;

    // Where pixels put the origin.
    static constexpr long kPixelOriginX = 160, kPixelOriginY = 120;

    // The reference length as the edit shows it at opening.
    std::string LengthText() const;

    // Runs on opening, on every edit of the length and on every unit click:
    // reads the length, recomputes, rewrites the log; true when OK may be pressed.
    bool Recompute(const std::string& lengthText, bool pixels);

    // The log pane's text, lines ended by CR LF.
    const std::string& Log() const { return m_log; }

    // OK: the unit flag and the reserved value.
    void Accept(bool pixels);

private:
    void LogLine(const std::string& text);

    std::string m_log;
};

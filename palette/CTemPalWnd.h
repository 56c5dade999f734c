#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QBasicTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QPainter;
class QUVA_DATA;

// The vertical colour scale beside a thermal image's palette: 256 bands,
// the temperature axis over the display range, the image's own range, the
// blend marks and the cursor marker. It reads the record at every paint and
// repaints itself three times a second.
class CTemPalWnd : public QWidget {
    Q_OBJECT
public:
    explicit CTemPalWnd(QWidget* parent = nullptr);

    // The record to show; null shows only the bands. The source is asked at
    // every paint, so a record that went away is never read.
    void SetDataSource(std::function<QUVA_DATA*()> source) { m_source = std::move(source); }
    void SetData(QUVA_DATA* quva);
    void SetPalette(const RGBQUAD* colours);
    void ResetPalette(int framed);
    void SetBlendRange(double lower, double upper) {
        m_blendLow = lower;
        m_blendHigh = upper;
    }
    // Repainted at once: a band left behind would speak of a blend no longer there.
    void ShowBlend(bool on) {
        if (on != m_showBlend)
            update();
        m_showBlend = on;
    }
    bool IsBlendShown() const { return m_showBlend; }
    void SetMarker(double celsius) { m_marker = celsius; }
    double Marker() const { return m_marker; }
    const std::array<RGBQUAD, 256>& Colours() const { return m_colours; }

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // Where the temperatures of the display range fall on the band column.
    struct Scale {
        int third = 0, bandLeft = 0, axisLeft = 0, axisRight = 0, bottom = 0;
        double min = 0, max = 0, k = 1;
        int Y(double t) const { return bottom - int((t - min) / k); }
    };
    float BandHeight() const;
    // Nothing when the range is too narrow to draw.
    std::optional<Scale> ScaleOf(const QUVA_DATA& quva) const;
    void DrawText(QPainter& p, int x, int y, const std::string& s) const;
    void DrawBands(QPainter& p) const;
    // Labels, axis and ticks; a record in automatic gain takes the image's
    // range as its display range first.
    void DrawLabels(QPainter& p, QUVA_DATA& quva) const;
    void DrawBlendZones(QPainter& p, const QUVA_DATA& quva) const;
    void DrawMarker(QPainter& p, const QUVA_DATA& quva) const;

    std::function<QUVA_DATA*()> m_source;
    double m_blendLow = 0, m_blendHigh = 0;
    int m_framed = 0;
    bool m_showBlend = false;
    bool m_showLabels = true;
    bool m_showDataRange = true;
    int m_left = 0;
    int m_topMargin = 30;
    int m_labelOffset = 7;
    double m_marker = -1000;
    std::array<RGBQUAD, 256> m_colours{};
    QBasicTimer m_timer;
};

#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QBasicTimer>
#include <QWidget>

#include <array>
#include <functional>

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
    void SetData(QUVA_DATA* data);
    void SetPalette(const RGBQUAD* colours);
    void ResetPalette(int framed);
    void SetBlendRange(double lower, double upper) {
        m_blendLow = lower;
        m_blendHigh = upper;
    }
    void ShowBlend(bool on) { m_showBlend = on; }
    void SetMarker(double celsius) { m_marker = celsius; }
    double Marker() const { return m_marker; }
    const std::array<RGBQUAD, 256>& Colours() const { return m_colours; }

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent* e) override;

private:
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

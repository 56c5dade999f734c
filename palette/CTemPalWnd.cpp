/*
 * Paints the colour scale. A timer repaints it every 333 ms. Each paint fills the 256 palette
 * bands, and only when the data source yields a record does it draw the axis, the blend zones and
 * the marker over them, in that order. The record's display range, converted from Celsius to the
 * display unit, builds a Scale that maps temperatures to rows. Every drawing step rebuilds that
 * Scale and draws nothing when the range is too narrow or inverted.
 */
#include "palette/CTemPalWnd.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/records/QUVA_DATA.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {
// Red comes from the low byte and blue from the third byte: 0x123456 gives red 0x56, green 0x34,
// blue 0x12.
QColor FromColorRef(unsigned c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

CTemPalWnd::CTemPalWnd(QWidget* parent) : QWidget(parent) {
    // Each tick reaches timerEvent, which schedules a repaint, so the scale picks up changes in
    // the record without being told.
    m_timer.start(333, this);
}

void CTemPalWnd::SetData(QUVA_DATA* quva) {
    // The lambda returns this same pointer at every paint; a null argument clears the source, so
    // paints show only the bands.
    if (quva)
        m_source = [quva] { return quva; };
    else
        m_source = nullptr;
}

void CTemPalWnd::SetPalette(const RGBQUAD* colours) {
    if (!colours)
        return;
    // Copies exactly 256 entries, so colours must hold at least that many; the fourth byte of each
    // stored entry is left as it was.
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        m_colours[i].rgbBlue = colours[i].rgbBlue;
        m_colours[i].rgbGreen = colours[i].rgbGreen;
        m_colours[i].rgbRed = colours[i].rgbRed;
    }
}

void CTemPalWnd::ResetPalette(int framed) {
    // A non-zero framed makes DrawBands outline the widget in a colour; zero outlines it in white,
    // the same as the fill.
    m_framed = framed;
    for (RGBQUAD& c : m_colours)
        c = {255, 255, 255, 255};
}

void CTemPalWnd::timerEvent(QTimerEvent* e) {
    // Qt coalesces timer events, so a slow paint cannot pile ticks up.
    if (e->timerId() == m_timer.timerId())
        update();
}

void CTemPalWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawBands(p);
    QUVA_DATA* quva = m_source ? m_source() : nullptr;
    if (!quva)
        return;
    QFont font = p.font();
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    // Labels come first because in automatic gain they rewrite the record's display range, and the
    // blend zones and marker then scale by the new range.
    if (m_showLabels)
        DrawLabels(p, *quva);
    if (m_showBlend)
        DrawBlendZones(p, *quva);
    DrawMarker(p, *quva);
}

float CTemPalWnd::BandHeight() const {
    // The top margin is kept both above and below the column: a 400-pixel widget with the 30-pixel
    // margin gives 340 / 256, about 1.33 pixels per band.
    return float(height() - 2 * m_topMargin) / 256.0f;
}

std::optional<CTemPalWnd::Scale> CTemPalWnd::ScaleOf(const QUVA_DATA& quva) const {
    Scale s;
    const float bandHeight = BandHeight();
    s.third = width() / 3;
    s.bandLeft = m_left + 6;
    s.axisLeft = m_left + s.third + 6;
    s.axisRight = s.axisLeft + 5;
    s.bottom = m_topMargin + int(256 * bandHeight);
    s.max = theApp.CelsiusToUnit(quva.GetRangeMax());
    s.min = theApp.CelsiusToUnit(quva.GetRangeMin());
    // k is temperature per pixel. With min 20, max 100 and 340 pixels, k is about 0.235, bottom is
    // 370, and Y(60) comes to about 370 - 170 = 200.
    s.k = (s.max - s.min) / (256 * bandHeight);
    // Written as a negation so that a NaN k, or a zero or negative span, is rejected as well.
    if (!(s.k >= 0.00001))
        return std::nullopt;
    return s;
}

void CTemPalWnd::DrawText(QPainter& p, int x, int y, const std::string& s) const {
    // The given point is the text's top-left, as the device context drew it.
    p.drawText(x, y + p.fontMetrics().ascent(), QString::fromStdString(s));
}

void CTemPalWnd::DrawBands(QPainter& p) const {
    const int w = width(), h = height();
    const float bandHeight = BandHeight();
    p.setPen(m_framed ? FromColorRef(0xC80A0A) : QColor(Qt::white));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, w - 1, h - 1);
    const int bandLeft = m_left + 6;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = m_colours[std::size_t(i)];
        // Index 255 takes the top band and index 0 the bottom, so the palette rises with
        // temperature.
        const int top = int(m_topMargin + (255 - i) * bandHeight);
        // The extra pixel covers the gaps that truncating fractional band heights would leave.
        const int bottom = int(top + bandHeight + 1);
        p.fillRect(QRect(QPoint(bandLeft, top), QPoint(m_left + 40 - 1, bottom - 1)),
                   QColor(c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
}

void CTemPalWnd::DrawLabels(QPainter& p, QUVA_DATA& quva) const {
    const char* unit = dllVar.unit == 0 ? "°C" : "°F";
    if (quva.GetGainMode() == 1) {
        quva.SetRangeMax(quva.GetTempMax());
        quva.SetRangeMin(quva.GetTempMin());
    }
    const std::optional<Scale> scale = ScaleOf(quva);
    if (!scale)
        return;
    const Scale& s = *scale;
    if (m_showDataRange) {
        const int yMax = s.Y(theApp.CelsiusToUnit(quva.GetTempMax()));
        const int yMin = s.Y(theApp.CelsiusToUnit(quva.GetTempMin()));
        const QColor blue = FromColorRef(0xFF0000);
        p.fillRect(QRect(QPoint(s.axisLeft - 5, yMax), QPoint(s.axisLeft - 2, yMin)), blue);
        p.setPen(blue);
        p.drawLine(s.axisLeft - 6, yMax, s.axisLeft, yMax);
        p.drawLine(s.axisLeft - 6, yMin, s.axisLeft, yMin);
    }
    p.fillRect(QRect(s.axisLeft, m_topMargin, 5, s.bottom - m_topMargin), FromColorRef(0x0000FF));

    p.setPen(Qt::black);
    const double pair[] = {s.min, s.max};
    // Both end labels share one decimal count, taken from the two range ends and the configured
    // decimals.
    const std::string labelFormat = DecimalsFormat(4, ValueDecimals(pair, dllVar.decimals)) + " %s";
    DrawText(p, s.axisRight - 4, m_topMargin - 22, FormatC(labelFormat.c_str(), s.max, unit));
    DrawText(p, s.axisRight - 4, s.bottom + 8, FormatC(labelFormat.c_str(), s.min, unit));

    // Minor ticks fall at every step; every fifth step gets a longer tick and a label raised by
    // m_labelOffset so it sits on its line.
    const double step = TickStep(s.min, s.max);
    for (double t : TickValues(s.min, s.max, step))
        p.drawLine(s.axisRight - 5, s.Y(t), s.axisRight + 6, s.Y(t));
    const std::vector<double> majors = TickValues(s.min, s.max, 5 * step);
    const std::string majorFormat = DecimalsFormat(4, ValueDecimals(majors, dllVar.decimals));
    for (double t : majors) {
        p.drawLine(s.axisRight - 5, s.Y(t), s.axisRight + 10, s.Y(t));
        DrawText(p, s.axisRight + 14, s.Y(t) - m_labelOffset, FormatC(majorFormat.c_str(), t));
    }
}

void CTemPalWnd::DrawBlendZones(QPainter& p, const QUVA_DATA& quva) const {
    const std::optional<Scale> scale = ScaleOf(quva);
    if (!scale)
        return;
    const Scale& s = *scale;
    auto clampY = [&](double t) { return std::clamp(s.Y(t), m_topMargin, s.bottom); };
    auto zone = [&](double hiT, double loT, unsigned colour) {
        const int y1 = clampY(hiT), y2 = clampY(loT);
        // A blend limit outside the range draws nothing: a blend high above max clamps both rows
        // to the top margin, so y1 equals y2.
        if (y2 <= y1)
            return;
        const QColor c = FromColorRef(colour);
        // Two 10-pixel strips on the band's edges leave the palette colours showing in its middle.
        p.fillRect(QRect(s.bandLeft, y1, 10, y2 - y1), c);
        p.fillRect(QRect(s.bandLeft + 24, y1, 10, y2 - y1), c);
        p.setPen(c);
        p.drawLine(s.bandLeft, y1, s.third, y1);
        p.drawLine(s.bandLeft, y2, s.third, y2);
    };
    zone(s.max, theApp.CelsiusToUnit(m_blendHigh), 0xA0A0A0);
    zone(theApp.CelsiusToUnit(m_blendLow), s.min, 0x646464);
}

void CTemPalWnd::DrawMarker(QPainter& p, const QUVA_DATA& quva) const {
    // Any marker below -300 counts as none, so the default of -1000 hides it until SetMarker is
    // called.
    if (m_marker < -300)
        return;
    const std::optional<Scale> scale = ScaleOf(quva);
    if (!scale)
        return;
    const Scale& s = *scale;
    const double t = theApp.CelsiusToUnit(m_marker);
    // A marker outside the display range is left out rather than pinned to an end.
    if (t < s.min || t > s.max)
        return;
    const int y = s.Y(t);
    p.setPen(FromColorRef(0xFF00FF));
    p.drawLine(s.axisRight + 6, y, s.axisRight + 40, y);
    // A long value moves left onto its line rather than past the edge.
    const std::string text = FormatC(dllVar.format.c_str(), t);
    const int textWidth = p.fontMetrics().horizontalAdvance(QString::fromStdString(text));
    DrawText(p, std::min(s.axisRight + 45, width() - textWidth - 1), y - m_labelOffset, text);
}

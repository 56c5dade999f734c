#include "palette/CTemPalWnd.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/records/QUVA_DATA.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace {
QColor FromColorRef(unsigned c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

CTemPalWnd::CTemPalWnd(QWidget* parent) : QWidget(parent) {
    m_timer.start(333, this);
}

void CTemPalWnd::SetData(QUVA_DATA* data) {
    if (data)
        m_source = [data] { return data; };
    else
        m_source = nullptr;
}

void CTemPalWnd::SetPalette(const RGBQUAD* colours) {
    if (!colours)
        return;
    for (std::size_t i = 0; i < m_colours.size(); ++i) {
        m_colours[i].rgbBlue = colours[i].rgbBlue;
        m_colours[i].rgbGreen = colours[i].rgbGreen;
        m_colours[i].rgbRed = colours[i].rgbRed;
    }
}

void CTemPalWnd::ResetPalette(int framed) {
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
    const int w = width(), h = height();
    const int third = w / 3;
    const float bandHeight = float(h - 2 * m_topMargin) / 256.0f;
    p.setPen(m_framed ? FromColorRef(0xC80A0A) : QColor(Qt::white));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, w - 1, h - 1);
    const int bandLeft = m_left + 6;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = m_colours[std::size_t(i)];
        const int top = int(m_topMargin + (255 - i) * bandHeight);
        const int bottom = int(top + bandHeight + 1);
        p.fillRect(QRect(QPoint(bandLeft, top), QPoint(m_left + 40 - 1, bottom - 1)),
                   QColor(c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
    QUVA_DATA* data = m_source ? m_source() : nullptr;
    if (!data || !m_showLabels)
        return;

    QFont font = p.font();
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    const char* unit = dllVar.unit == 0 ? "°C" : "°F";
    if (data->GetGainMode() == 1) {
        data->SetRangeMax(data->GetTempMax());
        data->SetRangeMin(data->GetTempMin());
    }
    const double max = theApp.CelsiusToUnit(data->GetRangeMax());
    const double min = theApp.CelsiusToUnit(data->GetRangeMin());
    const int axisLeft = m_left + third + 6;
    const int axisRight = axisLeft + 5;
    const int bottom = m_topMargin + int(256 * bandHeight);
    const double k = (max - min) / (256 * bandHeight);
    if (!(k >= 0.00001))
        return;
    auto yOf = [&](double t) { return bottom - int((t - min) / k); };

    if (m_showDataRange) {
        const int yMax = yOf(theApp.CelsiusToUnit(data->GetTempMax()));
        const int yMin = yOf(theApp.CelsiusToUnit(data->GetTempMin()));
        const QColor blue = FromColorRef(0xFF0000);
        p.fillRect(QRect(QPoint(axisLeft - 5, yMax), QPoint(axisLeft - 2, yMin)), blue);
        p.setPen(blue);
        p.drawLine(axisLeft - 6, yMax, axisLeft, yMax);
        p.drawLine(axisLeft - 6, yMin, axisLeft, yMin);
    }
    p.fillRect(QRect(axisLeft, m_topMargin, 5, bottom - m_topMargin), FromColorRef(0x0000FF));

    p.setPen(Qt::black);
    const double pair[] = {min, max};
    const std::string labelFormat = DecimalsFormat(4, ValueDecimals(pair, dllVar.decimals)) + " %s";
    const QFontMetrics fm(font);
    auto text = [&](int x, int y, const std::string& s) {
        // The given point is the text's top-left, as the device context drew it.
        p.drawText(x, y + fm.ascent(), QString::fromStdString(s));
    };
    text(axisRight - 4, m_topMargin - 22, FormatC(labelFormat.c_str(), max, unit));
    text(axisRight - 4, bottom + 8, FormatC(labelFormat.c_str(), min, unit));

    const double step = TickStep(min, max);
    for (double t : TickValues(min, max, step))
        p.drawLine(axisRight - 5, yOf(t), axisRight + 6, yOf(t));
    const std::vector<double> majors = TickValues(min, max, 5 * step);
    const std::string majorFormat = DecimalsFormat(4, ValueDecimals(majors, dllVar.decimals));
    for (double t : majors) {
        p.drawLine(axisRight - 5, yOf(t), axisRight + 10, yOf(t));
        text(axisRight + 14, yOf(t) - m_labelOffset, FormatC(majorFormat.c_str(), t));
    }

    if (m_showBlend) {
        auto clampY = [&](double t) { return std::clamp(yOf(t), m_topMargin, bottom); };
        auto zone = [&](double hiT, double loT, unsigned colour) {
            const int y1 = clampY(hiT), y2 = clampY(loT);
            if (y2 <= y1)
                return;
            const QColor c = FromColorRef(colour);
            p.fillRect(QRect(bandLeft, y1, 10, y2 - y1), c);
            p.fillRect(QRect(bandLeft + 24, y1, 10, y2 - y1), c);
            p.setPen(c);
            p.drawLine(bandLeft, y1, third, y1);
            p.drawLine(bandLeft, y2, third, y2);
        };
        zone(max, theApp.CelsiusToUnit(m_blendHigh), 0xA0A0A0);
        zone(theApp.CelsiusToUnit(m_blendLow), min, 0x646464);
    }

    if (m_marker >= -300) {
        const double t = theApp.CelsiusToUnit(m_marker);
        if (t >= min && t <= max) {
            const int y = yOf(t);
            p.setPen(FromColorRef(0xFF00FF));
            p.drawLine(axisRight + 6, y, axisRight + 40, y);
            text(axisRight + 45, y - m_labelOffset, FormatC(dllVar.format.c_str(), t));
        }
    }
}

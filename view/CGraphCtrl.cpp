/*
 * Paints a GraphModel in one of three modes, on a light background with an 8-point font. It draws
 * bars above a tick scale, a value curve with a labelled vertical scale and red marker columns, or
 * a fixed line diagram with placed labels. The model supplies the ticks, bar rectangles,
 * column-to-point mapping and pixel positions. This widget only draws them at offsets fixed to its
 * margins.
 */
#include "view/CGraphCtrl.h"

#include "app/core/TickStep.h"

#include <QPainter>
#include <QPolygon>

namespace {
QColor FromColorRef(std::uint32_t c) {
    // Reads a packed colour with red in the low byte: 0x0000FF gives pure red.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

CGraphCtrl::CGraphCtrl(QWidget* parent) : QWidget(parent) {
    // Declared opaque because paintEvent fills the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGraphCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    p.fillRect(rect(), QColor(224, 231, 240));
    switch (m_model.GetMode()) {
    case GraphModel::kBars:
        DrawBars(p);
        break;
    case GraphModel::kCurve:
        DrawCurve(p);
        break;
    case GraphModel::kDiagram:
        DrawDiagram(p);
        break;
    // Any other mode leaves only the background.
    default:
        break;
    }
}

void CGraphCtrl::DrawBars(QPainter& p) {
    const int w = width(), h = height();
    // The plot leaves 35 pixels of width and 44 of height for axes and labels, and the axis lines
    // start at x 13 and y 14.
    const int plotW = w - 35, plotH = h - 44;
    p.fillRect(13, 14, 2, plotH + 1, Qt::black);
    p.fillRect(13, plotH + 15, plotW + 2, 2, Qt::black);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    const GraphModel::Ticks ticks = m_model.ScaleTicks();
    for (double t : ticks.all) {
        const int x = m_model.BarTickX(t, w);
        // Ticks for which BarTickX returns a negative x are skipped.
        if (x >= 0)
            p.drawLine(x, plotH + 15, x, plotH + 21);
    }
    for (double t : ticks.labelled) {
        const int x = m_model.BarTickX(t, w);
        if (x < 0)
            continue;
        p.drawLine(x, plotH + 15, x, plotH + 25);
        p.drawText(x - 10, plotH + 25 + p.fontMetrics().ascent(),
                   QString::fromStdString(FormatC(ticks.format.c_str(), t)));
    }
    for (const GraphModel::Bar& b : m_model.BarLayout(w, h))
        if (b.height > 0)
            p.fillRect(b.x, b.top, b.width, b.height, FromColorRef(b.colour));
}

void CGraphCtrl::DrawCurve(QPainter& p) {
    const int w = width(), h = height();
    const int plotW = w - 55, plotH = h - 28;
    p.fillRect(45, 14, 2, plotH, Qt::black);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    const GraphModel::Ticks ticks = m_model.ScaleTicks();
    for (double t : ticks.all) {
        const int y = m_model.CurveY(t, h);
        p.drawLine(39, y, 45, y);
    }
    for (double t : ticks.labelled) {
        const int y = m_model.CurveY(t, h);
        p.setPen(Qt::black);
        p.drawLine(35, y, 45, y);
        p.setPen(QPen(QColor(20, 20, 20), 1, Qt::DotLine));
        p.drawLine(45, y, 45 + plotW, y);
        // The zero line is drawn solid over its dotted gridline to mark the baseline.
        if (t == 0.0) {
            p.setPen(Qt::black);
            p.drawLine(45, y, 45 + plotW, y);
        }
        p.setPen(Qt::black);
        p.drawText(5, y - 5 + p.fontMetrics().ascent(),
                   QString::fromStdString(FormatC(ticks.format.c_str(), t)));
    }
    p.setPen(QColor(255, 0, 0));
    for (int x : m_model.MarkerColumns(w))
        p.drawLine(x, 14, x, plotH + 14);
    p.setPen(QColor(10, 10, 255));
    const auto cols = m_model.CurveColumns(w);
    QPolygon line;
    line.reserve(int(cols.size()));
    for (const auto& c : cols)
        line << QPoint(c.x, m_model.CurveY(m_model.At(c.point).value, h));
    p.drawPolyline(line);
}

void CGraphCtrl::DrawDiagram(QPainter& p) {
    const int w = width(), h = height();
    // Diagram points are offsets right and up from x 10, 30 pixels above the bottom; at(10, 80)
    // lands at (20, h - 110).
    const int L = 10, B = h - 30;
    auto at = [&](int dx, int dy) { return QPoint(L + dx, B - dy); };
    const QColor grey(190, 190, 190);
    const auto& labels = m_model.Labels();
    // Label indices 0 to 7 are read unchecked, so Labels must hold at least eight entries.
    auto label = [&](int i, QPoint pt) {
        p.setPen(Qt::black);
        p.drawText(pt.x(), pt.y() + p.fontMetrics().ascent(),
                   QString::fromStdString(labels[std::size_t(i)]));
    };
    p.setPen(grey);
    p.drawRect(0, 0, w - 1, h - 1);
    label(0, at(10, 140));
    label(1, at(10, 125));
    label(2, at(10, 110));
    p.setPen(Qt::black);
    p.setBrush(grey);
    p.drawRect(QRect(at(10, 80), at(60, 50)));
    p.drawRect(QRect(at(10, 80), at(25, 50)));
    p.fillRect(QRect(at(60, 75), QSize(8, 20)), QColor(255, 0, 0));
    p.drawPolygon(QPolygon({at(310, 120), at(390, 100), at(390, 10), at(310, 30)}));
    p.setBrush(QColor(240, 0, 0));
    p.drawPolygon(QPolygon({at(345, 71), at(354, 69), at(354, 59), at(345, 61)}));
    p.setBrush(Qt::NoBrush);
    label(4, at(350, 130));
    label(5, at(400, 65));
    p.setPen(Qt::black);
    p.drawLine(at(68, 65), at(350, 65));
    for (QPoint corner : {at(310, 120), at(390, 100), at(390, 10), at(310, 30)})
        p.drawLine(at(68, 65), corner);
    p.setPen(QColor(0, 0, 255));
    p.drawLine(at(68, 65), QPoint(L + 68, B + 1));
    p.drawLine(at(350, 65), QPoint(L + 350, B + 1));
    // A 2-pixel blue band joins the feet of the two blue verticals, 283 pixels covering x offsets
    // 68 to 350 inclusive.
    p.fillRect(L + 68, B + 1, 283, 2, QColor(0, 0, 255));
    label(3, QPoint(L + 138, B - 22));
    p.setPen(QColor(255, 0, 0));
    p.drawPolyline(QPolygon({at(350, 65), at(420, 100), at(490, 100)}));
    label(6, at(420, 115));
    label(7, QPoint(L + 65, B + 8));
}

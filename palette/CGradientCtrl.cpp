/*
 * Draws a gradient as a vertical strip, one colour per row, with triangle markers in lanes beside
 * it, and turns mouse presses and drags into selection and peg moves. HitTest and paintEvent share
 * the position-to-row mapping of StripRect and RowOf, and a drag maps rows back to positions. Each
 * selection change, including a drag, emits selectionChanged through Notify. The gradient is
 * borrowed, and the control may hold none.
 */
#include "palette/CGradientCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// The strip is inset by a marker lane plus 2 pixels on each side, so the markers fit beside it.
constexpr int kMarker = 10; // width of a marker lane
constexpr int kPad = 6;     // above and below the strip
constexpr int kHit = 4;     // how near a click must be to a marker

QColor ToQColor(std::uint32_t c) {
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}
} // namespace

CGradientCtrl::CGradientCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ctl1134"));
}

void CGradientCtrl::SetGradient(CGradient* gradient) {
    m_gradient = gradient;
    // The old selection index may name no peg in the new gradient, so nothing stays selected.
    m_selected = CGradient::kNone;
    update();
}

void CGradientCtrl::SetSelIndex(int index) {
    m_selected = index;
    update();
}

void CGradientCtrl::ShowPegsOnBothSides(bool left, bool right) {
    m_left = left;
    m_right = right;
    update();
}

// Width and height are at least 1, so a tiny widget still gives a usable rectangle.
QRect CGradientCtrl::StripRect() const {
    return QRect(kMarker + 2, kPad, std::max(1, width() - 2 * (kMarker + 2)),
                 std::max(1, height() - 2 * kPad));
}

int CGradientCtrl::RowOf(float position) const {
    const QRect r = StripRect();
    return r.top() + int(std::lround(position * (r.height() - 1)));
}

int CGradientCtrl::HitTest(int y) const {
    if (!m_gradient)
        return CGradient::kNone;
    // Picks the nearest marker within kHit pixels. Ties keep the one considered first, because the
    // comparison is strict, so start and end win over a peg on the same row.
    int best = CGradient::kNone, bestDistance = kHit + 1;
    auto consider = [&](int index, float pos) {
        const int d = std::abs(RowOf(pos) - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = index;
        }
    };
    consider(CGradient::kStartPeg, 0.0f);
    consider(CGradient::kEndPeg, 1.0f);
    for (int i = 0; i < m_gradient->PegCount(); ++i)
        consider(i, m_gradient->GetPeg(i).position);
    return best;
}

void CGradientCtrl::Notify() {
    // With no gradient, default peg values are sent. With nothing selected, GetPeg gives the
    // background colour and position -1.
    const CPeg peg = m_gradient ? m_gradient->GetPeg(m_selected) : CPeg{};
    emit selectionChanged(m_selected, peg.colour, peg.position);
}

void CGradientCtrl::DeleteSelected() {
    if (!m_gradient || !m_gradient->RemovePeg(m_selected))
        return;
    // The previous peg takes the selection, or the start peg when peg 0 was removed.
    m_selected = m_selected > 0 ? m_selected - 1 : CGradient::kStartPeg;
    update();
    Notify();
}

void CGradientCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_gradient)
        return;
    m_selected = HitTest(e->position().toPoint().y());
    // Only ordinary pegs (index 0 and up) can be dragged; start, end and empty clicks only select.
    m_dragging = m_selected >= 0;
    update();
    Notify();
}

void CGradientCtrl::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging || !m_gradient || !(e->buttons() & Qt::LeftButton))
        return;
    const QRect r = StripRect();
    // The inverse of RowOf: the top row is 0 and the bottom row is 1, clamped so a drag outside
    // the strip pins the peg at an end.
    const float pos =
        std::clamp(float(e->position().y() - r.top()) / float(r.height() - 1), 0.0f, 1.0f);
    const CPeg peg = m_gradient->GetPeg(m_selected);
    // SetPeg re-sorts, so a peg dragged past another changes index; the selection follows it.
    m_selected = m_gradient->SetPeg(m_selected, peg.colour, pos);
    update();
    Notify();
}

void CGradientCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = StripRect();
    if (m_gradient) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // The std::max keeps a strip one row high from dividing by zero.
            const float pos = float(y - r.top()) / float(std::max(1, r.height() - 1));
            p.setPen(ToQColor(m_gradient->ColourAt(pos)));
            p.drawLine(r.left(), y, r.right(), y);
        }
    }
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(Qt::NoBrush);
    // The frame sits one pixel outside the strip's top and left edges.
    p.drawRect(r.adjusted(-1, -1, 0, 0));
    if (!m_gradient)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    auto marker = [&](int index, float pos) {
        const int y = RowOf(pos);
        const bool selected = index == m_selected;
        p.setPen(palette().color(QPalette::WindowText));
        // The selected marker is filled with the highlight colour instead of its own.
        p.setBrush(selected ? palette().color(QPalette::Highlight)
                            : ToQColor(m_gradient->GetPeg(index).colour));
        if (m_left) {
            QPainterPath t;
            // The left triangle's tip touches the strip's left edge, and the right one mirrors it.
            t.moveTo(r.left() - 2, y);
            t.lineTo(r.left() - 2 - kMarker, y - kMarker / 2);
            t.lineTo(r.left() - 2 - kMarker, y + kMarker / 2);
            t.closeSubpath();
            p.drawPath(t);
        }
        if (m_right) {
            QPainterPath t;
            t.moveTo(r.right() + 2, y);
            t.lineTo(r.right() + 2 + kMarker, y - kMarker / 2);
            t.lineTo(r.right() + 2 + kMarker, y + kMarker / 2);
            t.closeSubpath();
            p.drawPath(t);
        }
    };
    // Start and end markers are drawn first, so pegs at the same row are drawn over them.
    marker(CGradient::kStartPeg, 0.0f);
    marker(CGradient::kEndPeg, 1.0f);
    for (int i = 0; i < m_gradient->PegCount(); ++i)
        marker(i, m_gradient->GetPeg(i).position);
}

/*
 * Wraps RangeSliderModel, which holds the values, the layout and the press, drag and key logic, as
 * a widget. Each setter and input event forwards to the model and then schedules a repaint. The
 * model's notify callback is re-emitted as rangeChanged. Painting draws, in order, the frame, the
 * marked zone, the blend zones, the range, and then the thumbs on top.
 */
#include "palette/CRangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// COLORREF values are 0x00BBGGRR.
QColor FromColorRef(unsigned c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
// The model's right and bottom edges lie one past the last pixel, while QRect corners are
// inclusive, hence the minus 1.
QRect ToQRect(const RangeSliderModel::Rect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
} // namespace

CRangeSlider::CRangeSlider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The model's change codes pass straight out as the rangeChanged signal.
    m_model.notify = [this](int code) { emit rangeChanged(code); };
}

void CRangeSlider::SetExtent(double a, double b) {
    m_model.SetExtent(a, b);
    update();
}
void CRangeSlider::SetRange(double left, double right) {
    m_model.SetRange(left, right);
    update();
}
void CRangeSlider::SetMarkedZone(double a, double b) {
    m_model.SetMarkedZone(a, b);
    update();
}
void CRangeSlider::SetBlendRange(double low, double high) {
    m_model.SetBlendRange(low, high);
    update();
}

void CRangeSlider::resizeEvent(QResizeEvent*) {
    m_model.Layout(width(), height());
}

void CRangeSlider::paintEvent(QPaintEvent*) {
    RangeSliderModel& m = m_model;
    // Layout runs before painting so positions match the current size even before any resize
    // event.
    m.Layout(width(), height());
    QPainter p(this);
    const int W = width(), H = height(), T = m.ThumbSize(), lane = m.RangeLaneWidth();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, W - 1, H - 1);
    const QColor blue = FromColorRef(0xFF0000);
    // Stored values become rows offset by the thumb size; Pixel gives the offset within the track.
    const int markTop = T + m.Pixel(m.StoredMarkedMin());
    const int markBottom = T + m.Pixel(m.StoredMarkedMax());
    // The marked zone is drawn only where it overlaps the stored extent.
    const bool markShown =
        m.StoredMax() > m.StoredMarkedMin() && m.StoredMarkedMax() > m.StoredMin();
    if (markShown)
        p.fillRect(QRect(QPoint(0, markTop), QPoint(W - 1, markBottom)), blue);
    // Right of the range lane, rows above the low blend limit are light grey and rows below the
    // high limit are darker grey.
    if (m.IsBlendShown()) {
        const int bt = m.BlendThumbSize();
        p.fillRect(QRect(QPoint(lane, 0), QPoint(W - 1, bt + m.Pixel(m.StoredBlendLow()))),
                   FromColorRef(0xA0A0A0));
        p.fillRect(QRect(QPoint(lane, bt + m.Pixel(m.StoredBlendHigh())), QPoint(W - 1, H - 1)),
                   FromColorRef(0x646464));
    }
    const QRect range(QPoint(1, T + m.Pixel(m.StoredLeft()) + 1),
                      QPoint(lane - 1, T + m.Pixel(m.StoredRight())));
    p.fillRect(range, Qt::white);
    // The marked zone is painted again over the range's white fill, inside the lane.
    if (markShown)
        p.fillRect(range.intersected(QRect(QPoint(0, markTop), QPoint(lane - 1, markBottom))),
                   blue);
    // As COLORREF, 0x0000FF is red: the range gets a 2-pixel red frame.
    p.setPen(QPen(FromColorRef(0x0000FF), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(range);

    const QColor face = palette().color(QPalette::Button);
    // An undragged thumb gets a raised bevel, and the dragged one stays flat. Arrow 1 points down,
    // -1 points up and 0 draws none.
    auto drawThumb = [&](const QRect& r, bool dragged, int arrow) {
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(face);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (!dragged) {
            const QRect in = r.adjusted(1, 1, -2, -2);
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(in.topLeft(), in.topRight());
            p.drawLine(in.topLeft(), in.bottomLeft());
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(in.bottomLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomRight());
        }
        if (arrow == 0)
            return;
        const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
        QPolygonF tri;
        if (arrow > 0) // points down
            tri << QPointF(x + w / 3, y + h / 3) << QPointF(x + 2 * w / 3, y + h / 3)
                << QPointF(x + w / 2, y + 2 * h / 3);
        else
            tri << QPointF(x + w / 3, y + 2 * h / 3) << QPointF(x + 2 * w / 3, y + 2 * h / 3)
                << QPointF(x + w / 2, y + h / 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(tri);
    };
    const bool drag = m.Dragging();
    // The model's drag modes 0 and 1 are the range thumbs, and 3 and 4 are the blend thumbs.
    drawThumb(ToQRect(m.FirstThumb()), drag && m.DragMode() == 0, 1);
    drawThumb(ToQRect(m.SecondThumb()), drag && m.DragMode() == 1, -1);
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(range.adjusted(-3, -3, 3, 3));
    }
    if (m.IsBlendShown()) {
        drawThumb(ToQRect(m.FirstBlendThumb()), drag && m.DragMode() == 3, 0);
        drawThumb(ToQRect(m.SecondBlendThumb()), drag && m.DragMode() == 4, 0);
    }
}

void CRangeSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    setFocus();
    // The layout is refreshed first, so Press hit-tests against the current size.
    m_model.Layout(width(), height());
    m_model.Press(int(e->position().x()), int(e->position().y()));
    update();
}

void CRangeSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!m_model.Dragging())
        return;
    m_model.Move(int(e->position().x()), int(e->position().y()));
    update();
}

void CRangeSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_model.Release();
    update();
}

void CRangeSlider::keyPressEvent(QKeyEvent* e) {
    // Ctrl combinations go to the base class. Shift is passed to the model with the arrow key.
    if (e->modifiers() & Qt::ControlModifier)
        return QWidget::keyPressEvent(e);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Up:
        m_model.Key(RangeSliderModel::KeyUp, shift);
        break;
    case Qt::Key_Down:
        m_model.Key(RangeSliderModel::KeyDown, shift);
        break;
    case Qt::Key_Left:
        m_model.Key(RangeSliderModel::KeyLeft, shift);
        break;
    case Qt::Key_Right:
        m_model.Key(RangeSliderModel::KeyRight, shift);
        break;
    default:
        // Other keys go to the base class without a repaint.
        return QWidget::keyPressEvent(e);
    }
    update();
}

/*
 * Shows a picture fitted into a scroll area whose scrollable size grows with the zoom, and does
 * the scroll arithmetic for it. CScrollHelper holds the page size, display size and scroll
 * position, and talks to the window only through the ScrollWindow calls: it sets each bar and asks
 * for the content to move. CZoomImageArea is that window. It turns Qt bar actions into helper
 * requests, sends the wheel to the helper, and repaints from the helper's position. Draw records
 * the client size of each paint, and UpdateDisplaySize later multiplies that size by the zoom.
 */
#include "browser/CZoomImageArea.h"

#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Example: a 400x300 picture in a 200x200 area has a = 0.75, which is not above 1, so it takes the
// full width: (0, 25, 200, 150). A 100x400 picture has a = 4 and takes the full height: (75, 0,
// 50, 200).
bool FitPictureRect(int w, int h, int cw, int ch, QRect& fitted) {
    fitted = QRect();
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return false;
    const double a = static_cast<double>(h) / w;
    // The negated test also returns false when a is NaN.
    if (!(a > 0.01 && a < 100.0))
        return false;
    if (a > static_cast<double>(ch) / cw) {
        const int width = static_cast<int>(ch / a);
        fitted = QRect((cw - width) / 2, 0, width, ch);
    } else {
        const int height = static_cast<int>(cw * a);
        fitted = QRect(0, (ch - height) / 2, cw, height);
    }
    return true;
}

// --- CScrollHelper ---------------------------------------------------------

void CScrollHelper::SetDisplaySize(int cx, int cy) {
    m_displaySize = QSize(cx, cy);
    if (m_window)
        UpdateScrollInfo();
}

// Example: with available 300, display 600 and page 0, pos is kept, then clamped to 0..299, and
// max is 599. If the window later shrinks to 200 with page 300 and pos 150, pos becomes 150 * 200
// / 300 = 100.
ScrollWindow::Bar CScrollHelper::UpdateScrollBar(int available, int display, int& page, int& pos) {
    ScrollWindow::Bar bar;
    if (available < display) {
        bar.max = display - 1;
        // The position keeps its share of the page when the window resizes.
        if (page > 0 && pos > 0)
            pos = static_cast<int>(static_cast<long long>(pos) * available / page);
        page = available;
        pos = std::max(0, std::min(pos, display - available - 1));
        bar.page = page;
        bar.pos = pos;
    } else {
        // When the content fits, both values go to zero and the returned Bar keeps max 0, which
        // SetScrollBar shows as a disabled bar.
        page = 0;
        pos = 0;
    }
    return bar;
}

void CScrollHelper::UpdateScrollInfo() {
    if (!m_window)
        return;
    const QSize available = m_window->ClientSizeWithoutBars();
    const int oldX = m_scrollPos.x(), oldY = m_scrollPos.y();
    int pageX = m_pageSize.width(), pageY = m_pageSize.height();
    int posX = oldX, posY = oldY;
    m_hBar = UpdateScrollBar(available.width(), m_displaySize.width(), pageX, posX);
    m_vBar = UpdateScrollBar(available.height(), m_displaySize.height(), pageY, posY);
    m_pageSize = QSize(pageX, pageY);
    m_scrollPos = QPoint(posX, posY);
    m_window->SetScrollBar(Qt::Horizontal, m_hBar);
    m_window->SetScrollBar(Qt::Vertical, m_vBar);
    // The content moves opposite to the position: if the position drops from 150 to 100, the
    // content moves by +50.
    const int dx = oldX - posX, dy = oldY - posY;
    if (dx != 0 || dy != 0)
        m_window->ScrollContent(dx, dy);
}

// Returns the clamped change, so that pos + step stays within 0..display - page. Example: pos 250,
// page 300, display 600 and PageDown give next 550, so the step is cut to 50. LineUp at pos 30
// gives -30.
int CScrollHelper::Step(Request request, int trackPos, int pos, int page, int display) const {
    int step = 0;
    switch (request) {
    case LineUp:
        step = -kLineStep;
        break;
    case LineDown:
        step = kLineStep;
        break;
    case PageUp:
        step = -page;
        break;
    case PageDown:
        step = page;
        break;
    case ThumbPosition:
    case ThumbTrack:
        step = trackPos - pos;
        break;
    case EndScroll:
        return 0;
    }
    const int next = pos + step;
    if (next < 0)
        step = -pos;
    else if (next > display - page)
        step = display - page - pos;
    return step;
}

void CScrollHelper::OnHScroll(Request request, int trackPos) {
    if (!m_window)
        return;
    const int step =
        Step(request, trackPos, m_scrollPos.x(), m_pageSize.width(), m_displaySize.width());
    if (step == 0)
        return;
    m_scrollPos.rx() += step;
    m_hBar.pos = m_scrollPos.x();
    m_window->SetScrollBar(Qt::Horizontal, m_hBar);
    // The content moves against the step: scrolling right by 60 shifts the content 60 pixels left.
    m_window->ScrollContent(-step, 0);
}

void CScrollHelper::OnVScroll(Request request, int trackPos) {
    if (!m_window)
        return;
    const int step =
        Step(request, trackPos, m_scrollPos.y(), m_pageSize.height(), m_displaySize.height());
    if (step == 0)
        return;
    m_scrollPos.ry() += step;
    m_vBar.pos = m_scrollPos.y();
    m_window->SetScrollBar(Qt::Vertical, m_vBar);
    m_window->ScrollContent(0, -step);
}

bool CScrollHelper::OnMouseWheel(int delta) {
    // A vertical max of 0 means nothing overflows vertically, so the wheel is left to the caller.
    if (!m_window || m_vBar.max == 0)
        return false;
    const bool up = delta > 0;
    // With -1, a whole notch or a partial one scrolls a single page, whatever the delta.
    if (m_wheelLines == -1) {
        OnVScroll(up ? PageUp : PageDown);
        return true;
    }
    // Example: with 3 lines per notch, a delta of 240 is 2 notches, 6 lines and 2 line steps of 60
    // pixels. A delta under 120 gives 0 lines but still one step.
    const int notches = std::abs(delta) / 120;
    const int lines = notches * m_wheelLines;
    const int steps = std::max(1, lines / 3);
    for (int i = 0; i < steps; ++i)
        OnVScroll(up ? LineUp : LineDown);
    return true;
}

// --- CZoomImageArea --------------------------------------------------------

CZoomImageArea::CZoomImageArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Bars appear with the first zoom step and then stay, disabled when the
    // picture fits.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    // The area is its own ScrollWindow through private inheritance, so the helper sets these bars
    // and asks this widget to repaint.
    m_scroll.AttachWnd(this);
    m_scroll.SetWheelScrollLines(QApplication::wheelScrollLines());
    // Each Qt bar action goes through the helper, so the helper's position and the shown bar stay
    // the same.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(Qt::Vertical, action); });
}

CZoomImageArea::~CZoomImageArea() {
    // The helper is detached first so that it cannot call back into this widget while the widget
    // is torn down.
    m_scroll.DetachWnd();
}

void CZoomImageArea::SetImage(const CxImage* image) {
    // An invalid picture counts as none. The converted QImage is what Draw paints.
    m_image = image && image->IsValid() ? image : nullptr;
    m_picture = m_image ? ImageToQImage(*m_image) : QImage();
}

void CZoomImageArea::ZoomIn() {
    m_zoom *= 1.2;
    // The display size is rebuilt from the last painted client size, so the bars and any clamping
    // of the position follow the new zoom.
    UpdateDisplaySize();
    viewport()->update();
}

void CZoomImageArea::ZoomOut() {
    m_zoom *= 0.8;
    UpdateDisplaySize();
    viewport()->update();
}

void CZoomImageArea::UpdateDisplaySize() {
    // The size of the last paint: a zoom before the first paint has none.
    const int w = m_clientRect.width(), h = m_clientRect.height();
    // The page size is set before the display size because SetDisplaySize recomputes the bars and
    // rescales the position by the old page.
    m_scroll.SetPageSize(w, h);
    // Example: a 400x300 client area at zoom 1.2 gives a 480x360 display size with a 400x300 page.
    m_scroll.SetDisplaySize(static_cast<int>(w * m_zoom), static_cast<int>(h * m_zoom));
}

QImage CZoomImageArea::Grab() {
    QImage out(viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&out);
    Draw(painter);
    return out;
}

void CZoomImageArea::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    Draw(painter);
}

void CZoomImageArea::Draw(QPainter& painter) {
    const QRect client(QPoint(0, 0), viewport()->size());
    const QColor background(0xB4, 0xB4, 0xB4);
    // Recorded on each paint. UpdateDisplaySize uses it as the page size.
    m_clientRect = client;
    painter.fillRect(client, background);
    if (m_picture.isNull())
        return;
    // m_pictureRect is refreshed on each paint that has a picture.
    m_pictureRect = QRect(0, 0, m_picture.width(), m_picture.height());
    QRect fitted;
    if (!FitPictureRect(m_picture.width(), m_picture.height(), client.width(), client.height(),
                        fitted))
        return;
    // Only the offset follows the scroll position. The fitted rectangle itself stays the size of
    // the client area.
    painter.translate(-m_scroll.GetScrollPos());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(fitted, m_picture);
}

void CZoomImageArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The bar policies turn always-on only in SetScrollBar, so before the first zoom a resize
    // leaves the bars alone.
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        m_scroll.UpdateScrollInfo();
}

void CZoomImageArea::wheelEvent(QWheelEvent* event) {
    if (m_scroll.OnMouseWheel(event->angleDelta().y()))
        event->accept();
    else
        event->ignore();
}

void CZoomImageArea::mousePressEvent(QMouseEvent* event) {
    // The area takes the focus so that the wheel reaches it.
    setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}

// Draw reads the offset from the helper, so only a repaint is needed here.
void CZoomImageArea::scrollContentsBy(int, int) {
    viewport()->update();
}

void CZoomImageArea::OnBarAction(Qt::Orientation orientation, int action) {
    // Actions that arrive while SetScrollBar is setting the bars are ignored and are not sent back
    // into the helper.
    if (m_settingBars)
        return;
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    CScrollHelper::Request request;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = CScrollHelper::LineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = CScrollHelper::LineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = CScrollHelper::PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = CScrollHelper::PageDown;
        break;
    case QAbstractSlider::SliderMove:
        request = CScrollHelper::ThumbTrack;
        break;
    default:
        return;
    }
    // For a drag this is where the thumb has been dragged to. The page and line requests ignore
    // it.
    const int track = bar->sliderPosition();
    if (orientation == Qt::Horizontal)
        m_scroll.OnHScroll(request, track);
    else
        m_scroll.OnVScroll(request, track);
    const QPoint pos = m_scroll.GetScrollPos();
    // The bar shows the helper's position, not its own idea of the step.
    bar->setSliderPosition(orientation == Qt::Horizontal ? pos.x() : pos.y());
}

QSize CZoomImageArea::ClientSizeWithoutBars() const {
    // The bars are inside the viewport's frame, so their widths are added back to get the size the
    // helper compares against the display size.
    QSize size = viewport()->size();
    if (verticalScrollBar()->isVisible())
        size.rwidth() += verticalScrollBar()->width();
    if (horizontalScrollBar()->isVisible())
        size.rheight() += horizontalScrollBar()->height();
    return size;
}

void CZoomImageArea::SetScrollBar(Qt::Orientation orientation, const Bar& bar) {
    m_settingBars = true;
    QScrollBar* sb = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    if (orientation == Qt::Horizontal)
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    else
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Positions 0..max with a page visible: the thumb's top runs to max - page + 1.
    sb->setRange(0, bar.max > 0 ? std::max(0, bar.max - bar.page + 1) : 0);
    sb->setPageStep(std::max(1, bar.page));
    sb->setSingleStep(CScrollHelper::kLineStep);
    sb->setValue(bar.pos);
    // A bar with max 0 stays visible but disabled.
    sb->setEnabled(bar.max > 0);
    m_settingBars = false;
}

void CZoomImageArea::ScrollContent(int, int) {
    // The whole viewport is repainted; dx and dy are not used.
    viewport()->update();
}

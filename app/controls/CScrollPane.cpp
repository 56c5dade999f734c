#include "app/controls/CScrollPane.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>

CScrollPane::CScrollPane(QWidget* page, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(page);
    page->installEventFilter(this);
}

QSize CScrollPane::minimumSizeHint() const {
    const QWidget* page = widget();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int pageWidth =
        page ? std::max(page->minimumWidth(), page->minimumSizeHint().width()) : 0;
    // Room for the scroll bar too, so that scrolling never cuts the page's side.
    return {pageWidth + bar + 2 * frameWidth(), 4 * bar};
}

QSize CScrollPane::sizeHint() const {
    const QWidget* page = widget();
    QSize size = minimumSizeHint();
    if (page)
        size.setHeight(std::max(page->minimumHeight(), page->sizeHint().height()));
    return size;
}

bool CScrollPane::eventFilter(QObject* watched, QEvent* event) {
    // The page's minimum grows when its texts need room: so does the pane.
    if (watched == widget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

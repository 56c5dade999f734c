/*
 * Builds a frameless, always-on-top tool window with an icon, a bold caption, a close button and
 * word-wrapped text. It is placed where asked or near the primary screen's lower right corner. A
 * single-shot timer closes it after the given seconds, and the window deletes itself on close.
 * closeEvent reports its last position once through closed(). The mouse handlers move it with a
 * left-button drag, and paintEvent draws a tooltip-coloured box with a border.
 */
#include "app/frame/CDesktopAlert.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

CDesktopAlert::CDesktopAlert(const QString& caption, const QString& text, int seconds,
                             QPoint position, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The alert appears without taking focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("desktopAlert"));
    setWindowTitle(caption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 10);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(16, 16));
    auto* title = new QLabel(caption);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* close = new QToolButton;
    close->setText(QStringLiteral("\u00d7"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(close);
    layout->addLayout(header);
    m_text = new QLabel(text);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(220);
    layout->addWidget(m_text);
    adjustSize();

    if (position == QPoint(-1, -1)) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        // Example: an available area from 0,0 to 1919,1039 and a 240 x 80 alert give 1671,951,
        // leaving an 8-pixel gap from the corner; adjustSize above must run first so width and
        // height are the real ones.
        position = area.bottomRight() - QPoint(width() + 8, height() + 8);
    }
    move(position);

    // Zero or negative seconds keep the alert until the user closes it; the timer has this widget
    // as its context, so it does not fire after the widget is deleted.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, this, &QWidget::close);
}

QString CDesktopAlert::Text() const {
    return m_text->text();
}

void CDesktopAlert::closeEvent(QCloseEvent* event) {
    // Close may be asked more than once, by the timer and by the button, but closed() is emitted
    // only on the first.
    if (!m_closedSent) {
        m_closedSent = true;
        emit closed(pos());
    }
    QWidget::closeEvent(event);
}

void CDesktopAlert::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset between cursor and window corner is kept so the window follows the cursor
        // without jumping to it.
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
}

void CDesktopAlert::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void CDesktopAlert::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

void CDesktopAlert::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::Mid));
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

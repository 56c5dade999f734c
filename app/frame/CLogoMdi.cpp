/*
 * Paints the MDI background. The image is tiled over the widget, or the inactive window colour
 * fills it when no image is set. The text then goes in a box fitted to the bottom-right corner,
 * drawn three times in offset colours.
 */
#include "app/frame/CLogoMdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

CLogoMdi::CLogoMdi(QWidget* parent) : QWidget(parent) {}

void CLogoMdi::SetImage(const QImage& image) {
    m_image = image;
    update();
}

void CLogoMdi::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_image.isNull())
        p.drawTiledPixmap(rect(), QPixmap::fromImage(m_image));
    else
        p.fillRect(rect(), palette().color(QPalette::Inactive, QPalette::Window));

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int avg = fm.averageCharWidth();
    // The box is the text's width plus half an average character, and its height plus a fifth. For
    // example, a 20-pixel line height gives a box 24 pixels tall.
    const int w = fm.horizontalAdvance(m_text) + avg / 2;
    const int h = fm.height() + fm.height() / 5;
    const QRect box(width() - w, height() - h, w, h);
    // Blue, then white a little to the left, then red a little to the right:
    // the three passes give the name its embossed look.
    p.setPen(Qt::blue);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_text);
    p.setPen(Qt::white);
    p.drawText(box.translated(-avg * 3 / 5, 0), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    p.setPen(Qt::red);
    p.drawText(box.translated(-avg * 3 / 5 + avg / 5, 0), Qt::AlignCenter | Qt::TextSingleLine,
               m_text);
}

void CLogoMdi::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A first resize from an empty size is skipped, since the first show paints anyway.
    if (!event->oldSize().isEmpty())
        update();
}

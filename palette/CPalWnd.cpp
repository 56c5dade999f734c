/*
 * Shows a 256-colour palette as an indexed image whose rows each hold one colour index, rising
 * from the bottom. A new palette swaps only the colour table, while a resize rebuilds the pixel
 * rows. A timer repaints every 333 ms.
 */
#include "palette/CPalWnd.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

CPalWnd::CPalWnd(QWidget* parent) : QWidget(parent) {
    m_timer.start(333, this);
}

int CPalWnd::RowIndex(int rowFromBottom, int height) {
    if (height < 2)
        return 0;
    // Spreads rows evenly over 0..255: with a height of 129, row 64 maps to 64 × 255 / 128 =
    // 127.5, which truncates to 127.
    return static_cast<int>(rowFromBottom * 255.0 / (height - 1));
}

void CPalWnd::CreateDib() {
    const int w = std::max(1, width()), h = std::max(1, height());
    m_strip = QImage(w, h, QImage::Format_Indexed8);
    // QImage rows count from the top; the strip's index rises upwards.
    for (int y = 0; y < h; ++y)
        std::memset(m_strip.scanLine(y), RowIndex(h - 1 - y, h), std::size_t(w));
    UpdateColourTable();
}

void CPalWnd::UpdateColourTable() {
    if (m_strip.isNull())
        return;
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = m_colours[std::size_t(i)];
        table[i] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
    m_strip.setColorTable(table);
}

void CPalWnd::SetPalette(const RGBQUAD* colours) {
    // A null pointer is ignored; otherwise exactly 256 entries are read.
    if (!colours)
        return;
    // The image is first built when a palette arrives, at the current size.
    if (m_strip.isNull())
        CreateDib();
    std::copy(colours, colours + 256, m_colours.begin());
    m_hasPalette = true;
    UpdateColourTable();
    update();
}

void CPalWnd::ClearPalette() {
    // White with reserved 255. m_hasPalette is left as it was, so the strip is drawn only after an
    // earlier palette.
    for (RGBQUAD& c : m_colours)
        c = {255, 255, 255, 255};
    CreateDib();
}

void CPalWnd::resizeEvent(QResizeEvent*) {
    // Before the first palette there is no strip to rebuild.
    if (!m_strip.isNull())
        CreateDib();
}

void CPalWnd::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_timer.timerId())
        update();
}

void CPalWnd::paintEvent(QPaintEvent*) {
    if (!m_hasPalette || m_strip.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, m_strip);
}

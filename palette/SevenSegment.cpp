/*
 * Draws seven-segment digits and two-dot colons with QPainter and builds two widgets from them.
 * The first is a clock of six digits and two blinking colons for hours, minutes and seconds. The
 * second is a counter of kDigits digits that reads an int through a pointer on every paint. CDigit
 * and CColon build their polygons once in SetRect and only fill them in Draw. Each widget's Setup
 * lays out its cells from rect(), so it must run once the size is known; it then starts the
 * repaint timer.
 */
#include "palette/SevenSegment.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr std::uint32_t kDefaultLit = 0x18F013;
constexpr std::uint32_t kDefaultUnlit = 0x075A05;

// Lit segments of 0..9, one bit per segment.
constexpr std::uint8_t kSegments[10] = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

// The rectangle is rebuilt from two corners so that right() and bottom() stay the inset
// coordinates themselves.
QRect Shrunk(const QRect& r, int by) {
    return QRect(QPoint(r.left() + by, r.top() + by), QPoint(r.right() - by, r.bottom() - by));
}
} // namespace

// The packed value holds red in the low byte, green in the next and blue in the third; the top
// byte is ignored.
QColor FromColorRef(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool CDigit::IsLit(int value, int segment) {
    // A value or segment index out of range counts as unlit instead of reading past the table.
    // Otherwise the segment is lit when bit number `segment` of the value's entry is set.
    return value >= 0 && value <= 9 && segment >= 0 && segment < 7 &&
           (kSegments[value] >> segment & 1) != 0;
}

// Cells are given as left, top, right, bottom; QRect's right() and bottom()
// are those coordinates when built from two corners.
void CDigit::SetRect(const QRect& cell, int w) {
    // r1 (inset by w) and r2 (inset by 2w) give each bar its pointed tip and inner edge, and m is
    // the vertical middle.
    m_halfWidth = w;
    const int L = cell.left(), T = cell.top(), R = cell.right(), B = cell.bottom();
    const QRect r1 = Shrunk(cell, w), r2 = Shrunk(cell, 2 * w);
    const int m = T + (B - T) / 2;
    // Each segment is a six-point bar. Index 0 is the top bar, then clockwise 1 upper right, 2
    // lower right, 3 bottom, 4 lower left, 5 upper left, and 6 the middle bar centred on m. The
    // 2-pixel insets leave gaps where the bars meet.
    m_segments[0] = QPolygon({QPoint(r1.left() + 2, r1.top()), QPoint(r2.left() + 2, T),
                              QPoint(r2.right() - 2, T), QPoint(r1.right() - 2, r1.top()),
                              QPoint(r2.right() - 2, r2.top()), QPoint(r2.left() + 2, r2.top())});
    m_segments[1] = QPolygon({QPoint(r1.right(), r1.top() + 2), QPoint(R, r2.top() + 2),
                              QPoint(R, m - w - 2), QPoint(r1.right(), m - 2),
                              QPoint(r2.right(), m - w - 2), QPoint(r2.right(), r2.top() + 2)});
    m_segments[2] = QPolygon({QPoint(r1.right(), m + 2), QPoint(R, m + w + 2),
                              QPoint(R, r2.bottom() - 2), QPoint(r1.right(), r1.bottom() - 2),
                              QPoint(r2.right(), r2.bottom() - 2), QPoint(r2.right(), m + w + 2)});
    m_segments[3] =
        QPolygon({QPoint(r1.left() + 2, r1.bottom()), QPoint(r2.left() + 2, r2.bottom()),
                  QPoint(r2.right() - 2, r2.bottom()), QPoint(r1.right() - 2, r1.bottom()),
                  QPoint(r2.right() - 2, B), QPoint(r2.left() + 2, B)});
    m_segments[4] = QPolygon(
        {QPoint(r1.left(), m + 2), QPoint(r2.left(), m + w + 2), QPoint(r2.left(), r2.bottom() - 2),
         QPoint(r1.left(), r1.bottom() - 2), QPoint(L, r2.bottom() - 2), QPoint(L, m + w + 2)});
    m_segments[5] = QPolygon({QPoint(r1.left(), r1.top() + 2), QPoint(r2.left(), r2.top() + 2),
                              QPoint(r2.left(), m - w - 2), QPoint(r1.left(), m - 2),
                              QPoint(L, m - w - 2), QPoint(L, r2.top() + 2)});
    m_segments[6] = QPolygon({QPoint(r1.left() + 2, m), QPoint(r2.left() + 2, m - w),
                              QPoint(r2.right() - 2, m - w), QPoint(r1.right() - 2, m),
                              QPoint(r2.right() - 2, m + w), QPoint(r2.left() + 2, m + w)});
}

void CDigit::Draw(QPainter& painter, int value) const {
    // A value outside 0..9 draws nothing, not even unlit segments; the counter uses -1 for such
    // blank digits.
    if (value < 0 || value > 9)
        return;
    for (int s = 0; s < 7; ++s) {
        const bool lit = IsLit(value, s);
        painter.setBrush(lit ? m_litBrush : m_unlitBrush);
        painter.setPen(lit ? m_litPen : m_unlitPen);
        painter.drawPolygon(m_segments[std::size_t(s)]);
    }
}

void CDigit::SetColors(const QColor& lit, const QColor& unlit, bool pens) {
    m_litBrush = QBrush(lit);
    m_unlitBrush = QBrush(unlit);
    // With pens false the existing outline pens are kept, so only the fill changes.
    if (pens) {
        m_litPen = QPen(lit, 1);
        m_unlitPen = QPen(unlit, 1);
    }
}

void CColon::SetRect(const QRect& cell, int w) {
    m_halfSize = w;
    const int L = cell.left(), T = cell.top(), R = cell.right(), B = cell.bottom();
    const int x = L + (R - L) / 2;
    const int h = (B - T) / 2;
    // The dots sit at the middles of the cell's upper and lower halves: a cell from T 0 to B 40
    // gives h 20 and dots centred at y 10 and 30, each 2w square.
    const int ys[2] = {T + h / 2, T + h + (B - h - T) / 2};
    for (int i = 0; i < 2; ++i)
        m_dots[std::size_t(i)] = QPolygon({QPoint(x - w, ys[i] - w), QPoint(x + w, ys[i] - w),
                                           QPoint(x + w, ys[i] + w), QPoint(x - w, ys[i] + w)});
}

void CColon::Draw(QPainter& painter, bool lit) const {
    painter.setBrush(lit ? m_litBrush : m_unlitBrush);
    painter.setPen(lit ? m_litPen : m_unlitPen);
    for (const QPolygon& dot : m_dots)
        painter.drawPolygon(dot);
}

void CColon::SetColors(const QColor& lit, const QColor& unlit) {
    m_litBrush = QBrush(lit);
    m_unlitBrush = QBrush(unlit);
    m_litPen = QPen(lit, 1);
    m_unlitPen = QPen(unlit, 1);
}

CDigitalClock::CDigitalClock(QWidget* parent) : QWidget(parent) {
    // The widget paints every pixel itself, which paintEvent does by filling rect() first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetColors(kDefaultLit, kDefaultUnlit, 0);
    m_timer.setInterval(1000);
    // The colons are lit and unlit on alternate seconds, since paintEvent passes m_blink to each
    // colon.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_blink = !m_blink;
        update();
    });
}

void CDigitalClock::Setup(int marginX, int marginY, int g, int halfWidth) {
    const QRect c = rect();
    // Adding 1 to QRect's inclusive right and bottom makes the margins equal on all four sides.
    const QRect r(QPoint(c.left() + marginX, c.top() + marginY),
                  QPoint(c.right() + 1 - marginX, c.bottom() + 1 - marginY));
    const int L = r.left(), W = r.width() - 1, T = r.top(), B = r.bottom();
    // Nine gaps of g are set aside: g inside each digit pair and 3g around each colon, which is g
    // wide. W 309 with g 5 gives e = (309 - 45) / 6 = 44.
    const int e = (W - 9 * g) / 6;
    const int lefts[6] = {
        L, L + e + g, L + 2 * e + 4 * g, L + 3 * e + 5 * g, L + 4 * e + 8 * g, L + 5 * e + 9 * g};
    for (int i = 0; i < 6; ++i)
        m_digits[std::size_t(i)].SetRect(QRect(QPoint(lefts[i], T), QPoint(lefts[i] + e, B)),
                                         halfWidth);
    for (int i = 0; i < 2; ++i) {
        // Each colon starts g after the second digit of its pair.
        const int left = lefts[2 * i + 1] + e + g;
        m_colons[std::size_t(i)].SetRect(QRect(QPoint(left, T), QPoint(left + g, B)), halfWidth);
    }
    m_timer.start();
    update();
}

void CDigitalClock::SetTime(int s) {
    // Every field is taken modulo 60: 3725 s gives 01:02:05.
    m_hours = std::uint8_t((s / 3600) % 60);
    m_minutes = std::uint8_t((s / 60) % 60);
    m_seconds = std::uint8_t(s % 60);
    update();
}

void CDigitalClock::SetColors(std::uint32_t lit, std::uint32_t unlit, std::uint32_t background) {
    m_lit = FromColorRef(lit);
    m_unlit = FromColorRef(unlit);
    for (CDigit& d : m_digits)
        d.SetColors(m_lit, m_unlit, true);
    for (CColon& c : m_colons)
        c.SetColors(m_lit, m_unlit);
    m_background = QBrush(FromColorRef(background));
    update();
}

void CDigitalClock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    for (const CColon& c : m_colons)
        c.Draw(p, m_blink);
    const int fields[3] = {m_hours, m_minutes, m_seconds};
    for (int i = 0; i < 3; ++i) {
        // The tens digit is drawn, then the units digit, so a field of 7 shows as 0 and 7.
        m_digits[std::size_t(2 * i)].Draw(p, fields[i] / 10);
        m_digits[std::size_t(2 * i + 1)].Draw(p, fields[i] % 10);
    }
}

CDigitalCounter::CDigitalCounter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    DefaultColors();
    m_timer.setInterval(333);
    // The counter is not told when its source int changes, so it repaints every 333 ms to pick up
    // the change.
    connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
}

void CDigitalCounter::DefaultColors() {
    // Brushes only: the pens keep their black outline.
    for (CDigit& d : m_digits)
        d.SetColors(FromColorRef(kDefaultLit), FromColorRef(kDefaultUnlit), false);
    m_background = QBrush(Qt::black);
}

void CDigitalCounter::Setup(int marginX, int marginY, int g, int halfWidth) {
    const QRect c = rect();
    const QRect r(QPoint(c.left() + marginX, c.top() + marginY),
                  QPoint(c.right() + 1 - marginX, c.bottom() + 1 - marginY));
    const int W = r.width() - 1;
    // The cells start at r.left() and each cell is followed by a gap g.
    const int e = (W - g * (kDigits + 1)) / kDigits;
    int left = r.left();
    for (CDigit& d : m_digits) {
        d.SetRect(QRect(QPoint(left, r.top()), QPoint(left + e, r.bottom())), halfWidth);
        left += e + g;
    }
    // Setup restores the default colours, which replaces any colours set before it.
    DefaultColors();
    m_timer.start();
    update();
}

void CDigitalCounter::SetSource(const int* source) {
    // A null source makes the counter read its own m_value. In that case the assignment below
    // copies m_value onto itself, so it keeps what it last held. A non-null int is read again on
    // every paint, so it must stay valid while the counter is shown.
    if (source == nullptr)
        source = &m_value;
    m_value = *source;
    m_source = source;
    update();
}

void CDigitalCounter::SetColors(std::uint32_t lit, std::uint32_t unlit, std::uint32_t background) {
    for (CDigit& d : m_digits)
        d.SetColors(FromColorRef(lit), FromColorRef(unlit), false);
    m_background = QBrush(FromColorRef(background));
    update();
}

std::array<int, CDigitalCounter::kDigits> CDigitalCounter::Shown() const {
    // The last five decimal digits are kept: 123456 shows as 2, 3, 4, 5, 6.
    const int v = *m_source + m_offset;
    // Negative values give a negative last digit, which draws nothing.
    std::array<int, kDigits> digits = {v % 100000 / 10000, v % 10000 / 1000, v % 1000 / 100,
                                       v % 100 / 10, v % 10};
    for (int& d : digits)
        if (d < 0 || d > 9)
            d = -1;
    return digits;
}

void CDigitalCounter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    const auto digits = Shown();
    for (int i = 0; i < kDigits; ++i)
        m_digits[std::size_t(i)].Draw(p, digits[std::size_t(i)]);
}

#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

class QPainter;

// Colours as 0x00BBGGRR values, the way the displays are configured.
QColor FromColorRef(std::uint32_t colorRef);

// One seven-segment digit: segments 0 top, 1 upper right, 2 lower right,
// 3 bottom, 4 lower left, 5 upper left, 6 middle, each a hexagon.
class CDigit {
public:
    virtual ~CDigit() = default;
    void SetRect(const QRect& cell, int halfWidth);
    // Values 0..9; any other draws nothing.
    void Draw(QPainter& painter, int value) const;
    void SetColors(const QColor& lit, const QColor& unlit, bool pens);
    const QPolygon& Segment(int i) const { return m_segments[std::size_t(i)]; }
    // Whether segment is lit for value.
    static bool IsLit(int value, int segment);

private:
    int m_halfWidth = 0;
    QBrush m_litBrush{Qt::black}, m_unlitBrush{Qt::black};
    QPen m_litPen{Qt::black}, m_unlitPen{Qt::black};
    std::array<QPolygon, 7> m_segments;
};

// The two dots between the fields of a clock.
class CColon {
public:
    virtual ~CColon() = default;
    void SetRect(const QRect& cell, int halfSize);
    void Draw(QPainter& painter, bool lit) const;
    void SetColors(const QColor& lit, const QColor& unlit);
    const QPolygon& Dot(int i) const { return m_dots[std::size_t(i)]; }

private:
    int m_halfSize = 0;
    QBrush m_litBrush{Qt::black}, m_unlitBrush{Qt::black};
    QPen m_litPen{Qt::black}, m_unlitPen{Qt::black};
    std::array<QPolygon, 2> m_dots;
};

// Hours, minutes and seconds on six digits, the colons blinking each second.
class CDigitalClock : public QWidget {
public:
    explicit CDigitalClock(QWidget* parent = nullptr);
    void Setup(int marginX, int marginY, int gap, int halfWidth);
    // 3: the time shown is only what SetTime gives.
    void SetMode(int mode) { m_mode = mode; }
    void SetTime(int seconds);
    void SetColors(std::uint32_t lit, std::uint32_t unlit, std::uint32_t background);
    int Hours() const { return m_hours; }
    int Minutes() const { return m_minutes; }
    int Seconds() const { return m_seconds; }
    bool ColonsLit() const { return m_blink; }
    const CDigit& Digit(int i) const { return m_digits[std::size_t(i)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<CDigit, 6> m_digits;
    std::array<CColon, 2> m_colons;
    int m_mode = 0;
    std::uint8_t m_hours = 0, m_minutes = 0, m_seconds = 0;
    bool m_blink = false;
    QTimer m_timer;
    QColor m_lit, m_unlit;
    QBrush m_background{Qt::black};
};

// Five digits of an integer read through a pointer three times a second.
class CDigitalCounter : public QWidget {
public:
    static constexpr int kDigits = 5;
    explicit CDigitalCounter(QWidget* parent = nullptr);
    void Setup(int marginX, int marginY, int gap, int halfWidth);
    // The counter shows *source (plus the offset) from now on.
    void SetSource(const int* source);
    void SetOffset(int n) { m_offset = n; }
    void SetColors(std::uint32_t lit, std::uint32_t unlit, std::uint32_t background);
    // The value each digit shows, leading zeros included; -1 for none.
    std::array<int, kDigits> Shown() const;
    const CDigit& Digit(int i) const { return m_digits[std::size_t(i)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DefaultColors();
    std::array<CDigit, kDigits> m_digits;
    int m_value = 0;
    int m_offset = 0;
    const int* m_source = &m_value;
    QTimer m_timer;
    QBrush m_background{Qt::black};
};

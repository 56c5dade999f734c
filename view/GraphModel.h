#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the graph control draws, and where, without a widget: up to 1,200
// points shown as bars (histogram), a curve (profile) or the fixed
// field-of-view diagram with eight labels.
class GraphModel {
public:
    static constexpr int kMaxPoints = 1200;
    enum Mode { kBars = 0, kCurve = 1, kDiagram = 2 };
    struct Point {
        double value = 0.0;
        std::int16_t marker = 0;         // 1: a segment starts here
        std::uint32_t colour = 0xB4B4B4; // COLORREF
    };

    GraphModel() { Clear(); }

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // Every point back to value 0, no marker, grey.
    void Clear();
    // The number of points drawn: 1 .. 1,200; otherwise -1 and no change.
    int SetCount(int n);
    int GetCount() const { return m_count; }
    void SetValue(int i, double v);
    void SetColor(int i, std::uint32_t colour);
    void SetMarker(int i, int v);
    const Point& At(int i) const { return m_points[std::size_t(i)]; }
    // The scale runs from the smaller to the larger plus one.
    void SetRange(double a, double b);
    double RangeStart() const { return m_start; }
    double RangeEnd() const { return m_end; }
    void SetLabels(const std::array<std::string, 8>& labels) { m_labels = labels; }
    const std::array<std::string, 8>& Labels() const { return m_labels; }

    // Ticks of the scale: every step, labelled every five steps, with the
    // format the labelled values need. Empty before a range is set.
    struct Ticks {
        double step = 0.0;
        std::vector<double> all;
        std::vector<double> labelled;
        std::string format = "%4.0f";
    };
    Ticks ScaleTicks() const;

    // Bar mode in a client of w x h pixels.
    struct Bar {
        int x, width, top, height;
        std::uint32_t colour;
    };
    std::vector<Bar> BarLayout(int w, int h) const;
    // x of a tick value on the bar mode's axis; -1 for an empty scale.
    int BarTickX(double value, int w) const;

    // Curve mode: the point drawn at each pixel column.
    struct Column {
        int x;
        int point;
    };
    std::vector<Column> CurveColumns(int w) const;
    // Columns where a red segment marker goes.
    std::vector<int> MarkerColumns(int w) const;
    // y of a value, kept inside the plot; the plot top for an empty scale.
    int CurveY(double value, int h) const;

private:
    int m_mode = kBars;
    double m_start = 0.0;
    double m_end = 0.0;
    int m_count = 256;
    std::array<Point, kMaxPoints> m_points{};
    std::array<std::string, 8> m_labels{};
};

/*
 * Holds up to kMaxPoints points, each with a value, colour and marker, plus an active count and a
 * value range. It turns them into pixel geometry for a bar plot (BarLayout, BarTickX) and a curve
 * plot (CurveColumns, MarkerColumns, CurveY), and into axis ticks. The bar plot uses a 15-pixel
 * left offset, a width of w − 35 and a height of h − 44. The curve starts at x 45, and its y runs
 * from 14 to h − 14.
 */
#include "view/GraphModel.h"

#include "app/core/TickStep.h"

#include <algorithm>
#include <cmath>

void GraphModel::Clear() {
    m_points.fill(Point{});
}

int GraphModel::SetCount(int n) {
    // Nothing to draw with no points; a divisor of the bar width and the
    // columns, so zero and negatives are refused like too many.
    if (n < 1 || n > kMaxPoints)
        return -1;
    m_count = n;
    return n;
}

// Values may be set at any index below kMaxPoints, even past m_count; colours and markers only
// below m_count.
void GraphModel::SetValue(int i, double v) {
    if (i >= 0 && i < kMaxPoints)
        m_points[std::size_t(i)].value = v;
}

void GraphModel::SetColor(int i, std::uint32_t colour) {
    if (i >= 0 && i < m_count)
        m_points[std::size_t(i)].colour = colour;
}

void GraphModel::SetMarker(int i, int v) {
    if (i >= 0 && i < m_count)
        m_points[std::size_t(i)].marker = static_cast<std::int16_t>(v);
}

void GraphModel::SetRange(double a, double b) {
    m_start = std::min(a, b);
    // The end is one above the larger bound: SetRange(10, 2) gives start 2 and end 11, which also
    // keeps the end above the start for finite input.
    m_end = std::max(a, b) + 1.0;
}

GraphModel::Ticks GraphModel::ScaleTicks() const {
    Ticks t;
    t.step = NiceStep(m_start, m_end);
    // The negated test also catches a NaN step, which leaves every tick list empty.
    if (!(t.step > 0.0))
        return t;
    t.all = TickValues(m_start, m_end, t.step);
    // Labels fall on every fifth tick step.
    t.labelled = TickValues(m_start, m_end, 5.0 * t.step);
    t.format = DecimalsFormat(4, ValueDecimals(t.labelled, 2));
    return t;
}

std::vector<GraphModel::Bar> GraphModel::BarLayout(int w, int h) const {
    std::vector<Bar> bars;
    const int plotW = w - 35;
    const int plotH = h - 44;
    if (plotW <= 0 || plotH <= 0)
        return bars;
    // Example: w 235 and 10 points give plotW 200 and b 20, so bar i sits at x 20i + 15 and is 21
    // wide, overlapping its neighbour by one pixel.
    const double b = double(plotW) / m_count;
    // Heights follow the largest value, so the tallest bar fills the plot
    // whatever the smallest one is.
    double largest = 0.0;
    for (int i = 0; i < m_count; ++i)
        largest = std::max(largest, m_points[std::size_t(i)].value);
    const double scale = largest > 0.0 ? plotH / largest : 0.0;
    bars.reserve(std::size_t(m_count));
    for (int i = 0; i < m_count; ++i) {
        const Point& p = m_points[std::size_t(i)];
        // Negative and non-finite values get height 0.
        int height = std::isfinite(p.value) ? int(std::max(0.0, p.value) * scale) : 0;
        // Capping the height at plotH + 13 keeps the top at 1 or more.
        height = std::min(height, plotH + 13);
        const int top = std::max(plotH + 14 - height, 1);
        bars.push_back({int(i * b + 15), int(b + 1), top, height, p.colour});
    }
    return bars;
}

int GraphModel::BarTickX(double value, int w) const {
    const int plotW = w - 35;
    const double b = plotW > 0 ? double(plotW) / m_count : 0.0;
    const int axis = int(m_count * b);
    if (axis <= 0 || !(m_end > m_start))
        return -1;
    // Maps linearly from m_start at x 15 across the axis width: with range 0 to 11 and an axis of
    // 200, the value 5.5 lands at 100 + 15 = 115.
    return int((value - m_start) / ((m_end - m_start) / axis)) + 15;
}

std::vector<GraphModel::Column> GraphModel::CurveColumns(int w) const {
    std::vector<Column> cols;
    const int plotW = w - 55;
    // With fewer pixels than points, each pixel column from x 45 samples point c × count /
    // columns; with w 145 and 500 points that is 100 columns and point 5c. Otherwise each point
    // gets its own x, spread over plotW.
    if (plotW < m_count) {
        const int columns = w - 45;
        for (int c = 0; c < columns; ++c)
            cols.push_back({45 + c, int(std::int64_t(c) * m_count / columns)});
    } else {
        for (int i = 0; i < m_count; ++i)
            cols.push_back({int(double(i) * plotW / m_count + 45), i});
    }
    return cols;
}

std::vector<int> GraphModel::MarkerColumns(int w) const {
    std::vector<int> out;
    const std::vector<Column> cols = CurveColumns(w);
    std::size_t c = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_points[std::size_t(i)].marker != 1)
            continue;
        // The columns' points rise with c and the points are scanned in order, so c only moves
        // forward.
        while (c < cols.size() && cols[c].point < i)
            ++c;
        if (cols.empty())
            break;
        // A marker past the last column's point still shows, on that column.
        const int x = c < cols.size() ? cols[c].x : cols.back().x;
        // Markers that land on the same x are kept once.
        if (out.empty() || out.back() != x)
            out.push_back(x);
    }
    return out;
}

int GraphModel::CurveY(double value, int h) const {
    const int plotH = h - 28;
    // An unusable height or range, or a non-finite value, puts the point at the top, y 14.
    if (plotH <= 0 || !(m_end > m_start) || !std::isfinite(value))
        return 14;
    // y is inverted, with m_start at the bottom (plotH + 14) and m_end at 14: for h 128 (plotH
    // 100) and range 0 to 11, the value 5.5 gives 114 − 50 = 64.
    const double y = plotH + 14 - std::trunc((value - m_start) / ((m_end - m_start) / plotH));
    return int(std::clamp(y, 14.0, double(plotH + 14)));
}

/*
 * Converts the owner's value pairs to a stored form that is negated and swapped when m_inverted is
 * set. It keeps the range and blend pairs inside the extent, maps stored values to pixels along a
 * track, and turns mouse drags and arrow keys into new values. Each setter runs ToStored and then
 * Normalise, which clamps the pair and reports every clamped thumb through Send. Layout must run
 * again after a size or value change so that Pixel and the thumb rectangles match the values.
 * Press starts a drag, Move continues it through DragPair, and Release ends it with code 6.
 */
#include "palette/RangeSliderModel.h"

#include <algorithm>
#include <utility>

namespace {
// The owner's pair (a, b) in the stored form and back.
void ToStored(bool inverted, double a, double b, double& first, double& second) {
    // Negating and swapping keeps the stored first as the smaller value: owner (20, 80) is stored
    // as (-80, -20), and the same call on (-80, -20) gives back (20, 80), so one function serves
    // both directions.
    if (inverted) {
        first = -b;
        second = -a;
    } else {
        first = a;
        second = b;
    }
}
} // namespace

void RangeSliderModel::SetExtent(double a, double b) {
    // The pair is put in order before storing, so that after ToStored m_min is never above m_max.
    if (a > b)
        std::swap(a, b);
    ToStored(m_inverted, a, b, m_min, m_max);
    // An extent narrower than m_minDistance is widened upward, which keeps the span positive for
    // Pixel and DragPair: owner 5..5 is stored as -5..-5 and becomes -5..-4.98.
    if (m_max - m_min < m_minDistance)
        m_max = m_min + m_minDistance;
    // Thumbs outside the new extent are pulled in here and notify codes 0 or 1, so an owner can be
    // called in the middle of its own update.
    Normalise(m_left, m_right, 0, 1);
}

void RangeSliderModel::GetExtent(double& a, double& b) const {
    ToStored(m_inverted, m_min, m_max, a, b);
}

void RangeSliderModel::SetRange(double left, double right) {
    if (left > right)
        std::swap(left, right);
    ToStored(m_inverted, left, right, m_left, m_right);
    Normalise(m_left, m_right, 0, 1);
}

void RangeSliderModel::GetRange(double& left, double& right) const {
    ToStored(m_inverted, m_left, m_right, left, right);
}

void RangeSliderModel::SetMarkedZone(double a, double b) {
    if (a > b)
        std::swap(a, b);
    ToStored(m_inverted, a, b, m_markMin, m_markMax);
    // The marked zone is clamped to the extent without any notification.
    m_markMin = std::clamp(m_markMin, m_min, m_max);
    m_markMax = std::clamp(m_markMax, m_min, m_max);
}

void RangeSliderModel::GetMarkedZone(double& a, double& b) const {
    ToStored(m_inverted, m_markMin, m_markMax, a, b);
}

void RangeSliderModel::SetBlendRange(double low, double high) {
    if (low > high)
        std::swap(low, high);
    ToStored(m_inverted, low, high, m_blendLow, m_blendHigh);
    // The blend pair is clamped with codes 0 and 1, the range-thumb codes, not 3 and 4.
    Normalise(m_blendLow, m_blendHigh, 0, 1);
}

void RangeSliderModel::GetBlendRange(double& low, double& high) const {
    ToStored(m_inverted, m_blendLow, m_blendHigh, low, high);
}

void RangeSliderModel::Normalise(double& first, double& second, int firstCode, int secondCode) {
    // Example with extent 0..10 and pair (-5, 20): first rises to 0 (first code), second is not
    // below 0, then second drops to 10 (second code), and first is not above 10, so the result is
    // (0, 10).
    if (m_min > first) {
        first = m_min;
        Send(firstCode);
        if (m_min > second) {
            second = m_min;
            Send(secondCode);
        }
    }
    if (second > m_max) {
        second = m_max;
        Send(secondCode);
        if (first > second) {
            first = second;
            Send(firstCode);
        }
    }
}

int RangeSliderModel::Pixel(double stored) const {
    const double span = m_max - m_min;
    if (m_track <= 0 || !(span > 0))
        return 0;
    // Rounds to the nearest pixel: stored 2.5 in extent 0..10 on a 100-pixel track gives 25.
    // Values outside the extent map outside the track.
    return static_cast<int>((stored - m_min) / span * m_track + 0.5);
}

void RangeSliderModel::Layout(int w, int h) {
    m_height = h;
    m_width = w;
    // When the blend lane is shown, the range lane gets w/1.4 and the blend lane gets the rest: w
    // 70 gives a 50-pixel lane and a 37-pixel thumb.
    m_laneWidth = m_blendShown ? static_cast<int>(w / 1.4) : w;
    m_thumb = m_laneWidth * 3 / 4;
    m_blendThumb = m_thumb;
    // A control lower than its two thumbs has no track; values then map to
    // its top instead of dividing by a zero or negative length.
    m_track = std::max(0, h - 2 * m_thumb);
    const int p1 = Pixel(m_left), p2 = Pixel(m_right);
    m_first = {0, p1, m_laneWidth, p1 + m_thumb};
    // The second thumb sits one thumb height below its pixel, so the two thumbs never overlap, and
    // the track is the height less two thumbs.
    m_second = {0, m_thumb + p2, m_laneWidth, 2 * m_thumb + p2};
    const int b1 = Pixel(m_blendLow), b2 = Pixel(m_blendHigh);
    m_firstBlend = {m_laneWidth, b1, w, b1 + m_blendThumb};
    m_secondBlend = {m_laneWidth, m_blendThumb + b2, w, 2 * m_blendThumb + b2};
}

bool RangeSliderModel::Press(int x, int y) {
    if (m_dragging)
        return false;
    auto start = [&](int mode, const Rect& r) {
        m_dragging = true;
        m_dragMode = mode;
        // The press offset from the thumb's centre is kept so that the thumb moves with the point
        // where it was grabbed.
        m_pressDy = y - (r.top + r.bottom) / 2;
        return true;
    };
    if (m_first.Contains(x, y))
        return start(0, m_first);
    if (m_second.Contains(x, y))
        return start(1, m_second);
    // A press in the gap between the two thumbs drags both thumbs together.
    const Rect between{m_first.left, m_first.bottom, m_second.right, m_second.top};
    if (between.Contains(x, y))
        return start(2, between);
    if (m_blendShown) {
        if (m_firstBlend.Contains(x, y))
            return start(3, m_firstBlend);
        if (m_secondBlend.Contains(x, y))
            return start(4, m_secondBlend);
        const Rect blendBetween{m_firstBlend.left, m_firstBlend.bottom, m_secondBlend.right,
                                m_secondBlend.top};
        if (blendBetween.Contains(x, y))
            return start(5, blendBetween);
    }
    return false;
}

void RangeSliderModel::DragPair(double& first, double& second, int mode, int p, int thumb,
                                int codeFirst, int codeSecond, int codeBoth) {
    const double span = m_max - m_min;
    const double L = m_track;
    if (L <= 0)
        return;
    int code = codeBoth;
    if (mode == 0) {
        // This reverses Layout. The first thumb's centre is its pixel plus thumb/2, and the second
        // thumb's centre is its pixel plus 3·thumb/2.
        double v = (p - thumb / 2.0) / L * span + m_min;
        v = std::min(v, second - m_minDistance);
        v = std::max(v, m_min);
        first = v;
        code = codeFirst;
    } else if (mode == 1) {
        double v = (p - 3.0 * thumb / 2.0) / L * span + m_min;
        v = std::max(v, first + m_minDistance);
        v = std::min(v, m_max);
        code = v != second ? codeSecond : 0;
        second = v;
    } else {
        // In mode 2, p is the centre of the gap between the thumbs, which lies one thumb height
        // past the mean of the two pixels.
        const double c = (p - thumb) / L * span + m_min;
        const double w = second - first;
        first = c - w / 2;
        second = c + w / 2;
        // Moving the whole pair keeps its width w and pushes it back inside whichever end it
        // crossed.
        if (first <= m_min) {
            first = m_min;
            second = m_min + w;
        }
        if (second >= m_max) {
            second = m_max;
            first = m_max - w;
        }
    }
    Send(code);
}

void RangeSliderModel::Move(int x, int y) {
    if (!m_dragging)
        return;
    // p is where the grabbed element's centre now lies, because the press offset is taken off the
    // pointer's y.
    const int p = y - m_pressDy;
    switch (m_dragMode) {
    case 0:
    case 1:
    case 2:
        DragPair(m_left, m_right, m_dragMode, p, m_thumb, 0, 1, 2);
        break;
    default:
        // Blend modes 3-5 reuse DragPair's modes 0-2, with the blend thumb size and codes 3-5.
        DragPair(m_blendLow, m_blendHigh, m_dragMode - 3, p, m_blendThumb, 3, 4, 5);
        break;
    }
    Layout(m_width, m_height);
}

void RangeSliderModel::Release() {
    m_dragging = false;
    // Code 6 is sent even when no drag was in progress.
    Send(6);
}

void RangeSliderModel::Key(enum Key key, bool shift) {
    const double span = m_max - m_min;
    if (m_track <= 0 || !(span > 0))
        return;
    // e is the value per pixel, so a key moves thumbs by whole pixels and snaps both values to the
    // pixel grid. Shift with Up or Down moves only the second thumb. Right narrows the pair and
    // Left widens it.
    const double e = span / m_track;
    const int p1 = static_cast<int>((m_left - m_min) / e + 0.5);
    const int p2 = static_cast<int>((m_right - m_min) / e + 0.5);
    int n1 = p1, n2 = p2;
    switch (key) {
    case KeyDown:
        n2 = p2 + 1;
        if (!shift)
            n1 = p1 + 1;
        break;
    case KeyUp:
        n2 = p2 - 1;
        if (!shift)
            n1 = p1 - 1;
        break;
    case KeyRight:
        n1 = p1 + 1;
        n2 = p2 - 1;
        break;
    case KeyLeft:
        n1 = p1 - 1;
        n2 = p2 + 1;
        break;
    }
    // A move that would leave the track or make the thumbs meet or cross is ignored.
    if (n1 < 0 || n2 > m_track || n1 >= n2)
        return;
    m_left = n1 * e + m_min;
    m_right = n2 * e + m_min;
    Layout(m_width, m_height);
    Send(shift ? 0 : 2);
}

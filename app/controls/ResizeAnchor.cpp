/*
 * Computes where a resizable dialog's controls go after its client area changes size. AddControl
 * packs four 4-bit modes and two flags into each rule. Init and Rebase set the opening and
 * previous client rectangles. OnSize picks the dragged half from the cursor, applies that side's
 * mode through ArrangeAxis, and returns each control whose rectangle changed. Axes with modes 1 to
 * 3 store their new edges, while axes with modes 4 or 5 keep the edges recorded by AddControl or
 * Rebase and read the control's present ones through the callback.
 */
#include "app/controls/ResizeAnchor.h"

#include <algorithm>
#include <cstdint>

namespace {

// Shifts 0, 4, 8 and 12 select the left, right, upper and lower mode.
unsigned Field(unsigned modes, int shift) {
    return (modes >> shift) & 0xF;
}

// An axis counts as scaling when either of its sides uses mode 4 or 5.
bool AxisHasScaling(unsigned modes, int firstShift) {
    const unsigned a = Field(modes, firstShift), b = Field(modes, firstShift + 4);
    return a == 4 || a == 5 || b == 4 || b == 5;
}

// The centre of a control as a share of the client; a client without extent
// has no meaningful share, so the control is taken as centred.
double CentreRatio(int lo, int hi, int extent) {
    if (extent <= 0)
        return 0.5;
    // Example: a control spanning 100..200 in a client 600 wide has ratio 150/600 = 0.25.
    return (lo + hi) / 2.0 / extent;
}

// One axis of one control: lo/hi are its edges on that axis.
void ArrangeAxis(unsigned mode, int& lo, int& hi, int growth, int extent, int initialExtent,
                 int growthSinceOpening, double ratio1, double ratio2) {
    const int size = hi - lo;
    switch (mode) {
    // Stretch: only the far edge follows the growth since the last size.
    case 1:
        hi += growth;
        break;
    case 2:
        lo += growth;
        hi += growth;
        break;
    case 3:
        // Example: ratio 0.25, extent 800 and size 100 give lo = 200 - 50 = 150 and hi = 250.
        // size/2 is integer division.
        lo = static_cast<int>(ratio1 * extent - size / 2);
        hi = lo + size;
        break;
    case 4:
        // A dialog that opened without extent cannot scale from it.
        if (initialExtent > 0) {
            // The 64-bit product keeps lo * extent from overflowing. Example: lo 100, extent 900,
            // initial 600 gives 150.
            lo = static_cast<int>(std::int64_t{lo} * extent / initialExtent);
            hi = static_cast<int>(std::int64_t{hi} * extent / initialExtent);
        }
        break;
    case 5: {
        const double g = growthSinceOpening;
        // hi is computed first because it needs the old lo. Example: lo 10, size 50, g 200, ratio1
        // 0.5, ratio2 0.25 give hi 210 and lo 110.
        hi = static_cast<int>(lo + g * ratio1 + size + g * ratio2);
        lo = static_cast<int>(lo + g * ratio1);
        break;
    }
    default:
        break;
    }
}

} // namespace

void ResizeAnchorEngine::Init(const AnchorRect& client) {
    m_initial = client;
    // OnSize measures its deltas from m_previous.
    m_previous = client;
}

void ResizeAnchorEngine::AddControl(int id, const AnchorRect& control, int leftH, int rightH,
                                    int upperV, int lowerV, unsigned flags, double hRatio1,
                                    double hRatio2, double vRatio1, double vRatio2) {
    ResizeAnchor rule;
    rule.id = id;
    // Each mode is masked to 4 bits, and the flags land on bits 16 and 17, matching
    // kAnchorKeepBackground and kAnchorRepaint.
    rule.modes = (unsigned(leftH) & 0xF) | (unsigned(rightH) & 0xF) << 4 |
                 (unsigned(upperV) & 0xF) << 8 | (unsigned(lowerV) & 0xF) << 12 |
                 (flags & 3u) << 16;
    rule.rect = control;
    rule.hRatio1 = hRatio1;
    rule.hRatio2 = hRatio2;
    rule.vRatio1 = vRatio1;
    rule.vRatio2 = vRatio2;
    // For modes 3 and 4 the caller's hRatio1 is replaced by the control's centre share of the
    // previous client width. Before Init that width is 0, which yields 0.5.
    if (leftH == 3 || leftH == 4 || rightH == 3 || rightH == 4)
        rule.hRatio1 = CentreRatio(control.left, control.right, m_previous.Width());
    if (upperV == 3 || upperV == 4 || lowerV == 3 || lowerV == 4)
        rule.vRatio1 = CentreRatio(control.top, control.bottom, m_previous.Height());
    const auto it = std::find_if(m_anchors.begin(), m_anchors.end(),
                                 [id](const ResizeAnchor& a) { return a.id == id; });
    // A rule with a duplicate id is replaced in place, so rule order is kept.
    if (it != m_anchors.end())
        *it = rule;
    else
        m_anchors.push_back(rule);
}

void ResizeAnchorEngine::Rebase(const AnchorRect& client, const CurrentRect& currentRect) {
    m_initial = client;
    m_previous = client;
    for (ResizeAnchor& rule : m_anchors) {
        // Here currentRect is called without checking that it holds a function.
        rule.rect = currentRect(rule.id);
        const unsigned h0 = Field(rule.modes, 0), h1 = Field(rule.modes, 4);
        const unsigned v0 = Field(rule.modes, 8), v1 = Field(rule.modes, 12);
        if (h0 == 3 || h0 == 4 || h1 == 3 || h1 == 4)
            rule.hRatio1 = CentreRatio(rule.rect.left, rule.rect.right, client.Width());
        if (v0 == 3 || v0 == 4 || v1 == 3 || v1 == 4)
            rule.vRatio1 = CentreRatio(rule.rect.top, rule.rect.bottom, client.Height());
    }
}

std::vector<ResizeAnchorEngine::Move> ResizeAnchorEngine::OnSize(const AnchorRect& newClient,
                                                                 int cursorX, int cursorY,
                                                                 const CurrentRect& currentRect) {
    std::vector<Move> moves;
    if (m_anchors.empty()) {
        // Tracks the size even with no rules, so later deltas start from the current client.
        m_previous = newClient;
        return moves;
    }
    const int dx = newClient.Width() - m_previous.Width();
    const int dy = newClient.Height() - m_previous.Height();
    const int centreX = (newClient.left + newClient.right) / 2;
    const int centreY = (newClient.top + newClient.bottom) / 2;
    unsigned sides = 0;
    // Only one horizontal side is ever set. Example: the width grows by 20 with the cursor left of
    // centre, giving kSideLeft and the mode in bits 0-3.
    if (dx != 0)
        sides |= cursorX < centreX ? kSideLeft : kSideRight;
    if (dy != 0)
        sides |= cursorY < centreY ? kSideTop : kSideBottom;

    if (sides != 0) {
        const int width = newClient.Width(), height = newClient.Height();
        for (ResizeAnchor& rule : m_anchors) {
            const bool scaleH = AxisHasScaling(rule.modes, 0);
            const bool scaleV = AxisHasScaling(rule.modes, 8);
            // Axes with modes 4 and 5 never keep their result; the others do.
            const AnchorRect current =
                (scaleH || scaleV) && currentRect ? currentRect(rule.id) : rule.rect;
            AnchorRect reference = rule.rect;
            if (scaleH) {
                reference.left = current.left;
                reference.right = current.right;
            }
            if (scaleV) {
                reference.top = current.top;
                reference.bottom = current.bottom;
            }

            unsigned hMode = 0;
            // If the dragged side's mode is 0, hMode stays 0 and ArrangeAxis leaves that axis
            // unchanged.
            if ((sides & kSideLeft) && Field(rule.modes, 0))
                hMode = Field(rule.modes, 0);
            else if ((sides & kSideRight) && Field(rule.modes, 4))
                hMode = Field(rule.modes, 4);
            unsigned vMode = 0;
            if ((sides & kSideTop) && Field(rule.modes, 8))
                vMode = Field(rule.modes, 8);
            else if ((sides & kSideBottom) && Field(rule.modes, 12))
                vMode = Field(rule.modes, 12);

            AnchorRect r = rule.rect;
            // An idle scaling axis takes its present edges, so the control is not reported as
            // moved back to its recorded ones.
            if (hMode == 0 && scaleH) {
                r.left = current.left;
                r.right = current.right;
            }
            if (vMode == 0 && scaleV) {
                r.top = current.top;
                r.bottom = current.bottom;
            }
            // dx feeds modes 1 and 2; the growth since opening feeds mode 5.
            ArrangeAxis(hMode, r.left, r.right, dx, width, m_initial.Width(),
                        width - m_initial.Width(), rule.hRatio1, rule.hRatio2);
            ArrangeAxis(vMode, r.top, r.bottom, dy, height, m_initial.Height(),
                        height - m_initial.Height(), rule.vRatio1, rule.vRatio2);

            // Compares with the control's present place, so unchanged controls produce no move.
            if (r == reference)
                continue;
            moves.push_back({rule.id, r, (rule.modes & kAnchorRepaint) != 0});
            // Only non-scaling axes store the result, so modes 1 to 3 build on it from one call to
            // the next.
            if (!scaleH) {
                rule.rect.left = r.left;
                rule.rect.right = r.right;
            }
            if (!scaleV) {
                rule.rect.top = r.top;
                rule.rect.bottom = r.bottom;
            }
        }
    }
    // Set on every call, including one where no side was dragged.
    m_previous = newClient;
    return moves;
}

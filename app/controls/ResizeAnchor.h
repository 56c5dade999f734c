#pragma once

#include <functional>
#include <vector>

// A rectangle by its edges, right and bottom exclusive, as dialogs keep them.
struct AnchorRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const AnchorRect&) const = default;
};

// Bits of ResizeAnchor::modes.
inline constexpr unsigned kAnchorKeepBackground = 1u << 16;
inline constexpr unsigned kAnchorRepaint = 1u << 17;

// The rule for one control: bits 0-3 horizontal mode while the left half is
// dragged, 4-7 while the right half is, 8-11 vertical mode for the upper half,
// 12-15 for the lower half, then the two flags above.
struct ResizeAnchor {
    int id = 0;
    unsigned modes = kAnchorKeepBackground;
    AnchorRect rect;
    double hRatio1 = 1.0, hRatio2 = 1.0, vRatio1 = 1.0, vRatio2 = 1.0;
};

// Sides being dragged, from where the cursor is against the client's centre.
inline constexpr unsigned kSideLeft = 1, kSideTop = 2, kSideRight = 4, kSideBottom = 8;

// The arithmetic of resizable dialogs, apart from any window: modes
// 0 nothing, 1 stretch, 2 move, 3 keep centred at a ratio, 4 scale with the
// client, 5 move and grow by shares of the growth since opening.
class ResizeAnchorEngine {
public:
    struct Move {
        int id;
        AnchorRect rect;
        bool repaint;
    };
    using CurrentRect = std::function<AnchorRect(int id)>;

    // The client rectangle (screen coordinates) when the dialog opened.
    void Init(const AnchorRect& client);

    // control: its rectangle in client coordinates now. Flags: bit 0 keep the
    // background unerased, bit 1 repaint when moved. A rule for the same id is replaced.
    void AddControl(int id, const AnchorRect& control, int leftH, int rightH, int upperV,
                    int lowerV, unsigned flags, double hRatio1, double hRatio2, double vRatio1,
                    double vRatio2);

    // A new client rectangle (screen coordinates) and the cursor position;
    // currentRect gives a control's present rectangle. Returns the controls to
    // move, in rule order, all to be applied at once.
    std::vector<Move> OnSize(const AnchorRect& newClient, int cursorX, int cursorY,
                             const CurrentRect& currentRect);

    // The controls were moved and the client resized by other means: each rule
    // starts again from the control's present rectangle and the present client.
    void Rebase(const AnchorRect& client, const CurrentRect& currentRect);

    const std::vector<ResizeAnchor>& Anchors() const { return m_anchors; }
    const AnchorRect& InitialClient() const { return m_initial; }

private:
    std::vector<ResizeAnchor> m_anchors;
    AnchorRect m_initial, m_previous;
};

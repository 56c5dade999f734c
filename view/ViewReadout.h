#pragma once

#include <string>

// What the view shows about the pixel under the mouse, and the geometry that
// maps the mouse, the scroll bars and the frame onto the image. Plain values
// only, so that every rule here is checked without a window.
namespace ViewReadout {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

// Client point to image pixel, rows from the top; truncated towards zero.
Point ViewToImage(Point client, Point scroll, double zoom);

// A scroll position after the total size of its axis changed: kept in
// proportion while the zoomed image is larger than the client area, else 0.
int ProportionalScroll(int oldPos, int oldTotal, int newTotal, int zoomedExtent, int clientExtent);

// The outer size a child frame takes to show an image area of image.cx x
// image.cy without reaching within 12 pixels of the main client area's far
// edges. All rectangles in one coordinate system; frameClient is the size of
// the frame's inner area.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
Size FitFrameSize(Size image, const Rect& mainClient, const Rect& frameWindow, Size frameClient);

// The zoom that fits a w x h image into cx x cy keeping its aspect; 0 when
// either size is empty.
double DynamicZoom(int w, int h, int cx, int cy);

// Everything the status pane says about one mouse position.
struct Readout {
    bool inside = false;
    Point pixel;
    int index = 0;
    int red = 0, green = 0, blue = 0;
    bool thermal = false;
    double temperature = 0; // in the display unit
    std::string unit;
    bool georef = false;
    int tool = 0;
    double length = 0;         // metres
    double area = 0;           // square metres
    double posX = 0, posY = 0; // metres
    Point axisOrigin;
    double segmentPixels = 0;
    std::string capturedRois;
    int points = 0;
};
// The status pane text; at most 399 characters, each piece at most 99.
std::string StatusText(const Readout& r);

// The tool-tip text: the temperature with the configured decimals (0, 1 or
// 2; others read as 0) and the unit; empty when off or not thermal.
std::string TipText(bool on, bool thermal, double temperature, int decimals,
                    const std::string& unit);

// The tool tip is given a new text when it changed and, to keep it alive,
// on every fifth move.
class TipThrottle {
public:
    bool ShouldUpdate(bool changed) {
        const bool update = changed || m_counter % 5 == 0;
        m_counter = update ? 1 : m_counter + 1;
        return update;
    }

private:
    int m_counter = 1;
};

} // namespace ViewReadout

/*
 * Converts between the core's WindowRect (four edges as long long) and Qt's QRect (origin plus
 * size), lists the free area of each screen of the session, estimates frame margins, and applies
 * PlaceMainWindow's result to a widget. PlaceFrame is the entry point: ScreenAreaOf picks the area
 * that the stored rectangle overlaps, PlaceMainWindow computes the rectangle, and the conversions
 * carry it back to setGeometry.
 */
#include "app/frame/FrameStartup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {
// Far beyond any desktop, and small enough that widths never overflow an int.
constexpr long long kEdgeLimit = 1 << 24;

// Edges are held to ±2^24 before narrowing, so a stored edge of 10^12 becomes 16777216 instead of
// wrapping, and a width of right minus left is at most 2^25, which fits an int.
int Edge(long long v) {
    return static_cast<int>(std::clamp(v, -kEdgeLimit, kEdgeLimit));
}
} // namespace

QRect QRectFromWindowRect(const WindowRect& r) {
    const int left = Edge(r.left), top = Edge(r.top);
    return QRect(left, top, Edge(r.right) - left, Edge(r.bottom) - top);
}

WindowRect WindowRectFromQRect(const QRect& r) {
    // The widening comes before the addition, so left plus width cannot overflow an int.
    return WindowRect{r.left(), r.top(), static_cast<long long>(r.left()) + r.width(),
                      static_cast<long long>(r.top()) + r.height()};
}

std::vector<WindowRect> SessionScreenAreas() {
    std::vector<WindowRect> areas;
    // The primary screen goes first. Without a primary screen the list holds only the others and
    // may be empty.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(WindowRectFromQRect(primary->availableGeometry()));
    // The pointer comparison skips the primary screen, so it is not listed twice.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(WindowRectFromQRect(screen->availableGeometry()));
    return areas;
}

FrameMargins ExpectedFrameMargins() {
    // Only X11 sessions get margins; every other platform gets a default FrameMargins.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // A title bar and thin borders, as window managers draw them.
    const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    // The title height goes in the second field and 4 goes in each of the others.
    return {4, title, 4, 4};
}

void PlaceFrame(QWidget& frame, const WindowRect& stored, bool firstStart,
                const std::vector<WindowRect>& areas, const FrameMargins& margins) {
    // With no screen area, the frame keeps whatever geometry it already has.
    if (areas.empty())
        return;
    frame.setGeometry(QRectFromWindowRect(
        PlaceMainWindow(stored, firstStart, ScreenAreaOf(stored, areas), margins)));
}

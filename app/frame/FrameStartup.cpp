#include "app/frame/FrameStartup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Far beyond any desktop, and small enough that widths never overflow an int.
constexpr long long kEdgeLimit = 1 << 24;

int Edge(long long v) {
    return static_cast<int>(std::clamp(v, -kEdgeLimit, kEdgeLimit));
}
} // namespace

QRect QRectFromWindowRect(const WindowRect& r) {
    const int left = Edge(r.left), top = Edge(r.top);
    return QRect(left, top, Edge(r.right) - left, Edge(r.bottom) - top);
}

WindowRect WindowRectFromQRect(const QRect& r) {
    return WindowRect{r.left(), r.top(), static_cast<long long>(r.left()) + r.width(),
                      static_cast<long long>(r.top()) + r.height()};
}

WindowRect SessionVirtualScreen() {
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    return WindowRectFromQRect(all);
}

void PlaceFrame(QWidget& frame, const WindowRect& stored, const WindowRect& virtualScreen) {
    frame.setGeometry(QRectFromWindowRect(PlaceMainWindow(stored, virtualScreen)));
}

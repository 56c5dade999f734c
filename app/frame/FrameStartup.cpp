#include "app/frame/FrameStartup.h"

#include "app/core/CFileName.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cctype>

std::string FrameTitle(const std::string& appName, const std::string& release) {
    return appName + " (" + release + ")";
}

QRect RectFromEdges(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

QRect PlaceMainWindow(const QRect& stored, const QRect& virtualScreen, const QRect& centreArea,
                      const QSize& currentSize) {
    if (stored.intersects(virtualScreen))
        return stored;
    QRect r(QPoint(0, 0), currentSize);
    r.moveCenter(centreArea.center());
    return r;
}

void PlaceFrame(QWidget& frame, const QRect& stored) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    frame.setGeometry(PlaceMainWindow(stored, screen->virtualGeometry(),
                                      screen->availableGeometry(), frame.size()));
}

std::string CommandTailPath(const std::string& tail) {
    if (tail.size() >= 2 && tail.front() == '"' && tail.back() == '"')
        return tail.substr(1, tail.size() - 2);
    return tail;
}

bool ShouldOpenCommandTail(const std::string& path, int typeFromExtension) {
    if (path.empty())
        return false;
    if (typeFromExtension != 0)
        return true;
    std::string ext = CFileName(path).GetExtension();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == "prj";
}

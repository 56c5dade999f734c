/*
 * Shows the start-up splash. It renders an SVG resource onto a white pixmap of the SVG's default
 * size, centres it on the primary screen, writes the release at the top left and closes it after
 * timeoutMs.
 */
#include "app/frame/StartupSplash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>
#include <QSvgRenderer>
#include <QTimer>

QPointer<QSplashScreen> ShowStartupSplash(const QString& release, int timeoutMs) {
    QSvgRenderer renderer(QStringLiteral(":/icons/splash.svg"));
    QPixmap picture(renderer.defaultSize());
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        renderer.render(&p);
    }
    auto* splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
    // Closing deletes the splash, and that deletion is what clears the returned QPointer.
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setObjectName(QStringLiteral("splash"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = splash->frameGeometry();
        r.moveCenter(screen->geometry().center());
        splash->move(r.topLeft());
    }
    splash->show();
    // The leading newline and spaces keep the text off the top and left edges.
    splash->showMessage(QStringLiteral("\n  ") + release, Qt::AlignLeft | Qt::AlignTop,
                        QColor(255, 128, 128));
    QTimer::singleShot(timeoutMs, splash, &QWidget::close);
    // Painted now: the start-up steps that follow keep the event loop waiting.
    splash->repaint();
    return splash;
}

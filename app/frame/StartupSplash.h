#pragma once

#include <QPointer>
#include <QString>

class QSplashScreen;

// The start-up picture: centred on the screen with the release written on it,
// closing itself after timeoutMs while start-up goes on; the pointer clears
// when it has gone.
QPointer<QSplashScreen> ShowStartupSplash(const QString& release, int timeoutMs = 2000);

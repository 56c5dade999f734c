#pragma once

#include <QString>

class QSplashScreen;

// The start-up picture: centred on the screen with the release written on it,
// closing itself after timeoutMs while start-up goes on.
QSplashScreen* ShowStartupSplash(const QString& release, int timeoutMs = 2000);

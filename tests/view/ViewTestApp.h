#pragma once

#include "support/QtApp.h"

// The one application object of the view tests.
inline QApplication& App() {
    return TestApp();
}

inline QApplication& ViewTestApp() {
    return TestApp();
}

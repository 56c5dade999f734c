#pragma once

#include <QApplication>

// The one application object of the view tests.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "orx_view_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: windows and input devices of the process outlive main.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

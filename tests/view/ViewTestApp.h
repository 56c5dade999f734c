#pragma once

#include <QApplication>

// One application object for the whole test program; never destroyed, since
// windows of the process (tool tips) may outlive the tests.
inline QApplication& ViewTestApp() {
    static int argc = 1;
    static char name[] = "orx_view_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

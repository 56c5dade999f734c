#pragma once

#include <QApplication>

// The one application object of a widget test program, made on first use.
// Never destroyed: Qt's clean-up at exit would run after other static
// objects are gone, and windows of the process (tool tips, input devices)
// may outlive the tests.
inline QApplication& TestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "orx_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

/*
 * Sets the main window's title and its initial 700 by 500 size.
 */
#include "app/frame/StartWindow.h"

StartWindow::StartWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("ORX (1.999T7)"));
    resize(700, 500);
}

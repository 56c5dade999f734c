#pragma once

#include <QMainWindow>

// The program's main window until the full frame is built on it.
class StartWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StartWindow(QWidget* parent = nullptr);
};

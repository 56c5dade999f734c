#pragma once

#include <QMdiSubWindow>

// The window of one document inside the main frame.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);
};

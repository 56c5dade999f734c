#pragma once

#include <QScrollArea>

// A docked pane's body that keeps its page's width and scrolls up and down
// when the dock is shorter than the page: every control stays reachable on
// a low screen, and the dock never asks for more height than the screen has.
class CScrollPane : public QScrollArea {
    Q_OBJECT
public:
    explicit CScrollPane(QWidget* page, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

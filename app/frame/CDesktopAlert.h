#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;

// A small note window near the desktop's corner that closes itself after a
// time; the user may drag it by its caption. closed() gives its last place.
class CDesktopAlert : public QWidget {
    Q_OBJECT
public:
    // position (-1, -1) lets the alert choose: bottom right of the screen.
    CDesktopAlert(const QString& caption, const QString& text, int seconds, QPoint position,
                  QWidget* owner = nullptr);

    QString Text() const;

signals:
    void closed(QPoint lastPosition);

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_closedSent = false;
};

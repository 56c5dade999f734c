#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class CxImage;

// Where a w x h picture goes when fitted into a cw x ch area: the full height
// or the full width, centred the other way. False, with nothing to draw, for
// an empty picture or one more than a hundred times taller than wide or the
// other way round.
bool FitPictureRect(int w, int h, int cw, int ch, QRect& fitted);

// The window whose scroll bars a CScrollHelper runs.
class ScrollWindow {
public:
    // One scroll bar as the helper sets it: positions 0..max, page visible.
    struct Bar {
        int max = 0, page = 0, pos = 0;
        bool operator==(const Bar&) const = default;
    };

    virtual ~ScrollWindow() = default;
    // The client size as if no scroll bar were shown.
    virtual QSize ClientSizeWithoutBars() const = 0;
    virtual void SetScrollBar(Qt::Orientation orientation, const Bar& bar) = 0;
    // The content moves by (dx, dy) pixels.
    virtual void ScrollContent(int dx, int dy) = 0;
};

// The arithmetic of a scrolled window: a display size larger than the visible
// page is scrolled in 60-pixel lines, pages, thumb drags and wheel notches.
class CScrollHelper {
public:
    enum Request { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, EndScroll };

    CScrollHelper() = default;
    ~CScrollHelper() { DetachWnd(); }
    CScrollHelper(const CScrollHelper&) = delete;
    CScrollHelper& operator=(const CScrollHelper&) = delete;

    void AttachWnd(ScrollWindow* window) { m_window = window; }
    void DetachWnd() { m_window = nullptr; }

    void SetDisplaySize(int cx, int cy);
    void SetPageSize(int cx, int cy) { m_pageSize = QSize(cx, cy); }
    QSize GetDisplaySize() const { return m_displaySize; }
    QSize GetPageSize() const { return m_pageSize; }
    QPoint GetScrollPos() const { return m_scrollPos; }

    // Lines the system scrolls per wheel notch; -1 scrolls a page per notch.
    void SetWheelScrollLines(int lines) { m_wheelLines = lines; }

    // Recomputes both bars for the window's present size.
    void UpdateScrollInfo();
    // trackPos is the thumb's position for ThumbPosition and ThumbTrack.
    void OnHScroll(Request request, int trackPos = 0);
    void OnVScroll(Request request, int trackPos = 0);
    // False when there is nothing to scroll vertically.
    bool OnMouseWheel(int delta);

    static constexpr int kLineStep = 60;

private:
    ScrollWindow::Bar UpdateScrollBar(int available, int display, int& page, int& pos);
    int Step(Request request, int trackPos, int pos, int page, int display) const;

    ScrollWindow* m_window = nullptr;
    QSize m_pageSize{0, 0};
    QSize m_displaySize{0, 0};
    QPoint m_scrollPos{0, 0};
    int m_wheelLines = 3;
    ScrollWindow::Bar m_hBar, m_vBar;
};

// Shows one picture (not owned) fitted into its client area. Zooming only
// enlarges the scrollable size: the picture is drawn fitted, offset by the
// scroll position.
class CZoomImageArea : public QAbstractScrollArea, private ScrollWindow {
    Q_OBJECT
public:
    explicit CZoomImageArea(QWidget* parent = nullptr);
    ~CZoomImageArea() override;

    // The caller repaints; the picture is read here and must outlive the call
    // only (a later SetImage or a repaint after a change reads it again).
    void SetImage(const CxImage* image);
    const CxImage* GetImage() const { return m_image; }
    void ZoomIn();
    void ZoomOut();
    double GetZoom() const { return m_zoom; }
    void UpdateDisplaySize();

    CScrollHelper& Scroller() { return m_scroll; }
    // What the last paint drew, as seen on screen.
    QImage Grab();

    static constexpr std::uint32_t kBackground = 0xB4B4B4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Draw(QPainter& painter);
    void OnBarAction(Qt::Orientation orientation, int action);

    QSize ClientSizeWithoutBars() const override;
    void SetScrollBar(Qt::Orientation orientation, const Bar& bar) override;
    void ScrollContent(int dx, int dy) override;

    const CxImage* m_image = nullptr;
    QImage m_picture;
    QRect m_pictureRect;
    QRect m_clientRect;
    CScrollHelper m_scroll;
    double m_zoom = 1.0;
    bool m_settingBars = false;
};

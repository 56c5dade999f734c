#pragma once

#include "document/CAviGraph.h"
#include "document/CDocView.h"
#include "view/PrintPage.h"
#include "view/ViewReadout.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

class CQuvaDoc;
class CxImage;
class SelectionController;
class QMouseEvent;
class QPainter;
class QPrinter;
struct ViewScene;

// The view of one image document: the image at the document's zoom over a
// hatched background, its ROIs and the tools' marks, the pixel read-out in
// the status bar and a temperature tool tip, panning and the keys. The
// document's processing thread reaches it through processDone and
// processProgress, which are always delivered on the view's thread.
class CquvaView : public QAbstractScrollArea, public CDocView, public CVideoWindow {
    Q_OBJECT
public:
    explicit CquvaView(CQuvaDoc* doc, QWidget* parent = nullptr);
    ~CquvaView() override;

    CQuvaDoc* GetDocument() const { return m_doc; }
    // The document is going: the view no longer reaches it.
    void DetachDocument();

    void OnUpdate(CDocView* sender, int hint) override;
    // The window takes the image's size, and a video starts playing as soon
    // as its window opens.
    void OnInitialUpdate() override;
    SelectionState* Selection() override;
    void ShowProgressMessage(const std::string& text) override;

    // The picture as last taken from the document, unscaled.
    const QImage& Picture() const { return m_picture; }
    QString ProgressText() const { return m_progress; }
    // Size the child window needs to show the whole zoomed image.
    QSize ZoomedSize() const;
    // What the child window is fitted to: the whole zoomed image, within the
    // MDI area. Window > Cascade sizes each window to it.
    QSize sizeHint() const override;
    // The scroll size (empty while the zoom follows the window) and position.
    QSize ScrollSize() const { return m_total; }
    QPoint ScrollPosition() const;
    void SetScrollPosition(QPoint pos);

    // Resizes the parent child frame to show a cx x cy image area, within
    // the main window's client area.
    void FitFrameToImage(int cx, int cy);
    // Repaints the whole view now.
    void RedrawFrame();
    // Empties the document's point list and repaints.
    void ClearPoints();

    // What a mouse move at the client point shows: status text and tool tip.
    void UpdateReadout(QPoint client);
    const std::string& StatusText() const { return m_status; }
    const QString& TipText() const { return m_strTip; }
    // Paints what the viewport shows, limited to clip, as a paint event does.
    void PaintTo(QPainter& painter, const QRect& clip);
    // How often the picture was rebuilt from the document's image.
    int PictureBuilds() const { return m_pictureBuilds; }

    // File > Print (57607), the direct print to the default printer (57608)
    // and File > Print Preview (57609): one portrait page of the active
    // document's image; the image's window closes afterwards as
    // ClosesWindowAfter says. The result tells how the job ended.
    PrintEnd OnFilePrint();
    PrintEnd OnFilePrintDirect();
    PrintEnd OnFilePrintPreview();

    // Safe from any thread: the end and the progress of the document's
    // processing, handled later on the view's thread.
    void PostProcessDone() { emit processDone(); }
    void PostProgress(int percent) { emit processProgress(percent); }

    // The video toolbar (first, previous, pause, snapshot, play, next, last)
    // and the video window act on the view's own document: a sequence steps
    // its reader and reloads the frame; other documents are left alone.
    enum VideoCommand {
        kVideoFirst = 31356,
        kVideoPrev = 31357,
        kVideoPause = 31358,
        kVideoSnapshot = 31359,
        kVideoPlay = 31360,
        kVideoNext = 31361,
        kVideoLast = 31362
    };
    void OnVideoFirst();
    void OnVideoPrev();
    void OnVideoPause();
    void OnVideoPlay();
    void OnVideoNext();
    void OnVideoLast();
    // frame lies in 0 .. count - 1: the video window's slider gives no other.
    void GoToFrame(int frame);
    void StopPlayback();
    // Builds the document's player on path in this window and runs it; an
    // empty path only releases the player.
    void OpenVideo(const std::string& path);
    // Runs the player built by OpenVideo in this window, without its overlay.
    void StartVideo();
    // After the document took another file: an AVI gets its player and a
    // sequence starts, as on opening; a player left from an AVI stops.
    void FollowDocumentFile();

    // The player's window.
    QSize VideoClientSize() const override;
    void VideoChanged() override;
    void PostGraphEvent(long code, long param1, long param2) override;
    // Whether a video command applies to doc in its present state.
    static bool IsVideoCommandEnabled(const CQuvaDoc* doc, int id);
    // The play timer: running, and its period in milliseconds.
    bool IsPlayTimerActive() const { return m_playTimer.isActive(); }
    int PlayTimerInterval() const { return m_playTimer.interval(); }
    // For tests, which fire it themselves instead of waiting for it.
    QTimer& PlayTimer() { return m_playTimer; }

signals:
    // An event of the document's player (1: the stream ended).
    void graphEvent(long code, long param1, long param2);
    void processDone();
    void processProgress(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void OnPlayTimer();
    // The reader's current frame into the image, then a repaint.
    void LoadAndRedraw();
    void StartPlayTimer(int ms);

    QTimer m_playTimer;
    // The file the player or the sequence playback was set up for.
    std::string m_mediaPath;

    void RebuildPicture();
    // Makes the picture again where the image, its blend or its photograph
    // changed since it was made.
    void RefreshPicture(const CxImage& image);
    // The image as the view draws it at zoom 1, photograph included, without
    // marks: what a page prints.
    QImage ShownPicture(const CxImage& image);
    // Whether the image is shown over its visible background. Only the
    // drawing knows: the image itself is not touched.
    static bool IsBlendShown(const CxImage& image);
    void SetScrollSizes(QSize total);
    // Fits the child frame to the zoomed image unless it is minimised or maximised.
    void FitFrameToZoomedImage();
    void UpdateScrollBars();
    void OnProcessDone();
    void OnProcessProgress(int percent);
    void InitAxis();
    void FillScene(ViewScene& scene) const;
    // The selection tools see each mouse message as an image point.
    void ToTools(QMouseEvent* event, int kind);
    PrintEnd RunPrintJob(PrintCommand command);
    void OnPreparePrinting(QPrinter& printer);
    // Paints the job's page; false (and said) when the job cannot start.
    bool OnPrint(QPrinter& printer);
    // Closes the image's window from the event loop, through its save question.
    void CloseWindowLater();

    CQuvaDoc* m_doc;
    std::unique_ptr<SelectionController> m_tools;
    QImage m_picture;
    // The visible photograph under a blended thermal image; null when none.
    QImage m_background;
    // The image the picture was made from, to tell a new image apart, and
    // whether it was made to blend over its background.
    std::uint64_t m_pictureSerial = 0;
    bool m_pictureBlend = false;
    std::string m_pictureMix;
    std::uint64_t m_pictureMixChanges = 0;
    int m_pictureBuilds = 0;
    QString m_progress;
    QSize m_total;
    std::string m_status;
    QString m_strTip;
    ViewReadout::TipThrottle m_tipThrottle;
    bool m_bInitAxis = true;
    // The corner handles are loaded from the perspective record once, at the
    // first paint with the corner tool.
    bool m_bInitCorners = true;
    // Held while the frame is being fitted: the resize that causes does not fit again.
    bool m_fitting = false;
    // The footer's page number and page count.
    int m_nCurPage = 1;
    int m_nPageCount = 1;
};

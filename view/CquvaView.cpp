/*
 * Displays a document's image in a scroll area and routes the mouse to the selection tools. A
 * QImage of the picture, and of the blend background when the blend is shown, is cached and
 * rebuilt only when the image's serial, blend state, mix file or mix change count differ. Each
 * paint fills a ViewScene from the document and the tool state and hands it to PaintView; mouse
 * events become image coordinates for SelectionController, whose outcome sets the cursor, scroll,
 * rebuild, redraw and command. Scroll ranges follow the zoomed size unless zoom is dynamic. Videos
 * go through the document's AVI graph or the sequence reader and a timer.
 */
#include "view/CquvaView.h"

#include "app/controls/TextRoom.h"

#include "app/core/BaseApp.h"
#include "app/core/CursorTemperature.h"
#include "document/CQuvaDoc.h"
#include "document/ImageToQImage.h"
#include "document/ZoomSteps.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "view/SelectionController.h"
#include "view/ViewPainter.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Coordinates are narrowed from long to int.
QPoint ToQ(const POINT& p) {
    return {int(p.x), int(p.y)};
}

// The mosaic tools work on the image's mosaic data while the document's
// mosaic is valid and the mosaic page edits it.
void InstallMosaicLink() {
    SelectionController::MosaicLink& link = SelectionController::Mosaic();
    // The link is installed once for all views; a set valid callback marks it done.
    if (link.valid)
        return;
    // Null unless the document has an image that is a mosaic; each callback below checks it.
    auto data = [](const CQuvaDoc& doc) -> Mosaic* {
        CxImage* image = doc.GetImage();
        return image && image->IsMosaic() ? image->GetMOSAICData() : nullptr;
    };
    link.valid = [data](const CQuvaDoc& doc) {
        return doc.GetMosaic().IsValid() && theApp.IsMosaicEditOn() && data(doc);
    };
    link.findNear = [data](CQuvaDoc& doc, long x, long y) {
        const Mosaic* m = data(doc);
        // -1 stands for no tile when there is no mosaic data.
        return m ? int(m->FindNear(x, y)) : -1;
    };
    link.setCurrent = [data](CQuvaDoc& doc, int tile) {
        if (Mosaic* m = data(doc))
            m->SetCurrentIndex(tile);
    };
    link.selectCurrentFile = [data](CQuvaDoc& doc, SelectionState& state) {
        state.SelectCurrentMosaicFile(data(doc));
    };
}

} // namespace

CquvaView::CquvaView(CQuvaDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_tools(std::make_unique<SelectionController>(doc)) {
    // The program counts open views; the destructor takes this back.
    ++theApp.m_nViewCount;
    InstallMosaicLink();
    // Every pixel is painted by the view: nothing is erased first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_playTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_playTimer, &QTimer::timeout, this, &CquvaView::OnPlayTimer);
    // Queued connections: whichever thread emits, the slots run later from the event loop of the
    // view's thread.
    connect(this, &CquvaView::processDone, this, &CquvaView::OnProcessDone, Qt::QueuedConnection);
    connect(this, &CquvaView::processProgress, this, &CquvaView::OnProcessProgress,
            Qt::QueuedConnection);
    if (m_doc)
        m_doc->AddView(this);
    // The picture is built before the first scroll sizes; dynamic zoom keeps the range at 0 by 0.
    RebuildPicture();
    SetScrollSizes(m_doc && !m_doc->DynamicZoom() ? ZoomedSize() : QSize(0, 0));
}

CquvaView::~CquvaView() {
    DetachDocument();
    --theApp.m_nViewCount;
}

void CquvaView::DetachDocument() {
    // The timer stops first, so OnPlayTimer cannot run once the document is gone.
    m_playTimer.stop();
    if (m_doc)
        m_doc->AviGraph().ForgetWindow(this);
    if (m_doc)
        m_doc->RemoveView(this);
    // Later handlers see the null document and return early.
    m_doc = nullptr;
    m_tools->SetDocument(nullptr);
}

QSize CquvaView::ZoomedSize() const {
    // Without a document the size is empty, and sizeHint falls back to the base hint.
    if (!m_doc)
        return {};
    const SIZE s = m_doc->GetZoomedSize();
    return {static_cast<int>(s.cx), static_cast<int>(s.cy)};
}

QSize CquvaView::sizeHint() const {
    const QSize zoomed = ZoomedSize();
    if (zoomed.isEmpty())
        return QAbstractScrollArea::sizeHint();
    // The image inside the view's frame, as FitFrameToImage makes it.
    const QSize hint = zoomed + QSize(2 * frameWidth(), 2 * frameWidth());
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* mdi = frame ? frame->mdiArea() : nullptr;
    if (!mdi)
        return hint;
    const QSize decoration = frame->size() - size();
    // Inside an MDI area the hint is capped at the area's viewport minus the subwindow decoration
    // and a 12-pixel margin, and kept at least the minimum hint.
    return hint.boundedTo(mdi->viewport()->size() - decoration - QSize(12, 12))
        .expandedTo(minimumSizeHint());
}

QPoint CquvaView::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CquvaView::SetScrollPosition(QPoint pos) {
    horizontalScrollBar()->setValue(pos.x());
    verticalScrollBar()->setValue(pos.y());
}

void CquvaView::RebuildPicture() {
    const CxImage* image = m_doc ? m_doc->GetImage() : nullptr;
    // The blend path is chosen only when the image has a background and its mix display is on.
    m_pictureBlend = image && IsBlendShown(*image);
    // Where the blend lets the photograph through is drawn here, from the
    // temperatures; the picture stays whole. The image's own transparent
    // colour is for its files, not for the window.
    if (image && m_pictureBlend)
        ImageToQImageBlend(*image, m_picture);
    else if (image)
        ImageToQImage(*image, m_picture);
    else
        m_picture = QImage();
    // Serial and mix file are recorded for RefreshPicture to compare; with no image the serial is
    // 0.
    m_pictureSerial = image ? image->GetSerial() : 0;
    m_pictureMix = image ? image->GetMixFilename() : std::string();
    if (image)
        ++m_pictureBuilds;
    // Without the blend the change count is not recorded: it is compared only while the blend is
    // shown, and switching the blend on already forces a rebuild.
    if (!m_pictureBlend) {
        m_background = QImage();
        return;
    }
    // The buffer of the last background is reused.
    if (!BackgroundToQImage(*image, m_background))
        m_background = QImage();
    // After the background was made, so that making it counts as seen.
    m_pictureMixChanges = image->GetMixChanges();
}

void CquvaView::RefreshPicture(const CxImage& image) {
    const bool blend = IsBlendShown(image);
    // Same serial and blend on, but a mix change count of 3 against a cached 2: rebuilt.
    if (image.GetSerial() != m_pictureSerial || blend != m_pictureBlend ||
        (blend &&
         (image.GetMixFilename() != m_pictureMix || image.GetMixChanges() != m_pictureMixChanges)))
        RebuildPicture();
}

QImage CquvaView::ShownPicture(const CxImage& image) {
    RefreshPicture(image);
    if (m_picture.isNull())
        return {};
    ViewScene scene;
    scene.picture = &m_picture;
    if (m_pictureBlend && !m_background.isNull())
        scene.background = &m_background;
    // The picture is drawn with scroll (0, 0) onto a white RGB32 image of its own size; the scene
    // carries no overlays.
    QImage shown(m_picture.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    PaintView(painter, scene, QPoint(), shown.rect(), shown.rect());
    return shown;
}

bool CquvaView::IsBlendShown(const CxImage& image) {
    return image.IsWithBackGround() && image.IsMixDisplayOn();
}

void CquvaView::SetScrollSizes(QSize total) {
    m_total = total;
    UpdateScrollBars();
}

void CquvaView::UpdateScrollBars() {
    const QSize page = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Range is total minus page, never below 0: 1000 wide in a 400-pixel viewport gives 0..600, a
    // page step of 400 and a single step of 40.
    h->setRange(0, std::max(0, m_total.width() - page.width()));
    v->setRange(0, std::max(0, m_total.height() - page.height()));
    h->setPageStep(std::max(1, page.width()));
    v->setPageStep(std::max(1, page.height()));
    h->setSingleStep(std::max(1, page.width() / 10));
    v->setSingleStep(std::max(1, page.height() / 10));
}

void CquvaView::OnUpdate(CDocView*, int hint) {
    // Cleared points need no rebuild: the tools forget them and the view repaints.
    if (hint == kHintPointsCleared) {
        m_tools->ClearPoints();
        viewport()->update();
        return;
    }
    RebuildPicture();
    // With no image the scroll range collapses to 0 by 0.
    if (!m_doc || !m_doc->GetImage()) {
        SetScrollSizes(QSize(0, 0));
        viewport()->update();
        return;
    }
    const QSize zoomed = ZoomedSize();
    const QSize total = m_doc->DynamicZoom() ? QSize(0, 0) : zoomed;
    // A replaced image from another file goes through OnInitialUpdate again, which records the new
    // path in m_mediaPath.
    if (hint == kHintImageReplaced && m_doc->GetFullPath() != m_mediaPath)
        FollowDocumentFile();
    if (hint != kHintImageReplaced) {
        SetScrollSizes(total);
        viewport()->update();
        return;
    }
    // Position and total are read before SetScrollSizes, because new ranges clamp the scroll bar
    // values.
    const QPoint oldPos = ScrollPosition();
    const QSize oldTotal = m_total;
    SetScrollSizes(total);
    // A zero old total has nothing to keep proportional to, so the position is left as the new
    // ranges leave it.
    if (oldTotal.width() != 0 && oldTotal.height() != 0) {
        const QSize client = viewport()->size();
        SetScrollPosition(
            {ViewReadout::ProportionalScroll(oldPos.x(), oldTotal.width(), total.width(),
                                             zoomed.width(), client.width()),
             ViewReadout::ProportionalScroll(oldPos.y(), oldTotal.height(), total.height(),
                                             zoomed.height(), client.height())});
    }
    FitFrameToZoomedImage();
    // The program's JPEG quality is clamped to 0..255 before narrowing to a byte.
    m_doc->GetImage()->SetJpegQuality(
        static_cast<std::uint8_t>(std::clamp(theApp.JpegQuality, 0, 255)));
    viewport()->update();
}

void CquvaView::FitFrameToZoomedImage() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Minimized and maximized frames keep their size.
    if (frame && !frame->isMinimized() && !frame->isMaximized()) {
        const QSize zoomed = ZoomedSize();
        FitFrameToImage(zoomed.width(), zoomed.height());
    }
}

void CquvaView::ShowProgressMessage(const std::string& text) {
    m_progress = QString::fromStdString(text);
    viewport()->update();
}

// The MDI viewport and the frame are passed as left, top, right and bottom; without an MDI area
// nothing changes.
void CquvaView::FitFrameToImage(int cx, int cy) {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* mdi = frame ? frame->mdiArea() : nullptr;
    if (!mdi)
        return;
    const QRect main = mdi->viewport()->rect();
    const QRect win = frame->geometry();
    const ViewReadout::Size s = ViewReadout::FitFrameSize(
        {cx, cy}, {main.left(), main.top(), main.left() + main.width(), main.top() + main.height()},
        {win.left(), win.top(), win.left() + win.width(), win.top() + win.height()},
        // The fit counts a 2-pixel client edge on each side; this view's own
        // frame stands for it, so the viewport comes out the image's size.
        {width() - 2 * frameWidth() + 4, height() - 2 * frameWidth() + 4});
    // While set, resizeEvent skips following the dynamic zoom, so the resize below does not refit
    // recursively.
    m_fitting = true;
    // The frame never shrinks below 1 by 1.
    frame->resize(std::max(1, s.cx), std::max(1, s.cy));
    // A small image's window still names its file whole where the frame has room.
    FitTitleWidth(frame);
    // Qt lays out a scroll area's viewport once per resize: a fit made while
    // the view itself is being resized (the zoom following the window) would
    // leave the viewport at its size before the fit and before the title
    // widened the frame, partly grey. Laid out once the frame's size is final.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &relayout);
    m_fitting = false;
}

void CquvaView::RedrawFrame() {
    // repaint draws at once, unlike the update calls elsewhere that only schedule a paint.
    viewport()->repaint();
}

void CquvaView::ClearPoints() {
    m_tools->ClearPoints();
    RedrawFrame();
}

SelectionState* CquvaView::Selection() {
    return &m_tools->State();
}

void CquvaView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Ranges are recomputed because the page size changed.
    UpdateScrollBars();
    if (m_doc && m_doc->IsAVI())
        m_doc->AviGraph().SetVideoWindow(this);
    const CxImage* image = m_doc ? m_doc->GetImage() : nullptr;
    // Only dynamic zoom follows the window, and never during a fit this view started.
    if (!image || !m_doc->DynamicZoom() || m_fitting)
        return;
    auto follow = [this, image] {
        // The zoom is derived from the image and viewport sizes, then the frame is fitted to the
        // zoomed image.
        m_doc->SetZoomFactor(ViewReadout::DynamicZoom(int(image->GetWidth()),
                                                      int(image->GetHeight()), viewport()->width(),
                                                      viewport()->height()));
    };
    follow();
    const QSize zoomed = ZoomedSize();
    FitFrameToImage(zoomed.width(), zoomed.height());
    // A frame the area's edge cut shorter than the image: the image follows
    // once more, so that it is drawn whole.
    if (viewport()->width() < zoomed.width() || viewport()->height() < zoomed.height())
        follow();
    viewport()->update();
}

void CquvaView::scrollContentsBy(int, int) {
    // Nothing is scrolled pixel by pixel: the whole viewport is repainted at the new
    // ScrollPosition.
    viewport()->update();
}

void CquvaView::InitAxis() {
    // Called only from PaintTo with a document and an image; an image without QUVA data leaves the
    // axis as it was.
    const CxImage* image = m_doc->GetImage();
    SelectionState& state = m_tools->State();
    const QUVA_DATA* q = image->GetQUVAData();
    if (!q)
        return;
    POINT p0;
    if (q->GetMeterScale()) {
        state.m_axisLength = q->GetAxisValue();
        p0 = {q->GetAxisOrigin().x, q->GetAxisOrigin().y};
        state.m_axisEnd1 = {q->GetRefPoint1().x, q->GetRefPoint1().y};
        state.m_axisEnd2 = {q->GetRefPoint2().x, q->GetRefPoint2().y};
    } else {
        state.m_axisLength = 0;
        // With no meter scale, a 320 by 240 image gives origin (160, 120), ends (170, 130) and
        // (220, 130), and points (210, 120) and (160, 170).
        p0 = {long(image->GetWidth() / 2), long(image->GetHeight() / 2)};
        state.m_axisEnd1 = {p0.x + 10, p0.y + 10};
        state.m_axisEnd2 = {p0.x + 60, p0.y + 10};
    }
    state.m_axisOrigin = p0;
    state.m_axisPoint1 = {p0.x + 50, p0.y};
    state.m_axisPoint2 = {p0.x, p0.y + 50};
}

void CquvaView::FillScene(ViewScene& s) const {
    const CxImage* image = m_doc->GetImage();
    const SelectionState& state = m_tools->State();
    s.picture = &m_picture;
    if (m_pictureBlend && !m_background.isNull())
        s.background = &m_background;
    s.zoom = m_doc->GetZoom();
    s.smooth = m_doc->Smooth() != 0;
    s.tool = m_doc->SelTool();
    // ROIs are drawn when the ROI tool is on, except under the meter-scale tool.
    if (theApp.IsRoiToolOn() && s.tool != SEL_METER_SCALE)
        s.rois = image;
    // The point count is kept within 0 and the array size, so the span never reaches past the
    // stored points.
    const int n = std::clamp(state.m_nPoints, 0, int(state.m_points.size()));
    s.points = std::span<const POINT>(state.m_points.data(), std::size_t(n));
    s.grid = m_doc->GridOn() != 0;
    s.gridStep = m_doc->GridSize();
    // The axis is kept with rows from the bottom.
    const long h = long(image->GetHeight());
    // With height 240, row 0 from the bottom is row 239 from the top.
    auto flip = [h](const POINT& p) { return QPoint(int(p.x), int(h - 1 - p.y)); };
    if (s.tool == SEL_METER_SCALE) {
        s.axis = true;
        s.axisPoints = {flip(state.m_axisOrigin), flip(state.m_axisPoint1),
                        flip(state.m_axisPoint2), flip(state.m_axisEnd1), flip(state.m_axisEnd2)};
    }
    // Mosaic marks, while the document's mosaic is valid.
    const Mosaic* mosaic = image->IsMosaic() ? image->GetMOSAICData() : nullptr;
    if (mosaic && m_doc->GetMosaic().IsValid()) {
        auto toRect = [](const RECT& r) {
            return QRect(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
        };
        if (s.tool == SEL_MOSAIC_INSERT) {
            RECT r;
            // Tiles and reference points are read in order until the mosaic reports no more.
            for (long i = 0; mosaic->GetFileRect(i, r); ++i)
                s.tileFrames.push_back(toRect(r));
        }
        if (s.tool == SEL_MOSAIC_PICK) {
            s.selectedTile = true;
            s.selectedFrame = toRect(state.m_tilePos.rcRect[2]);
            for (std::size_t i = 0; i < 5; ++i)
                s.selectedOutline[i] = ToQ(state.m_tilePos.ptCorner[i]);
        }
        if (s.tool == SEL_MOSAIC_PICK || s.tool == SEL_MOSAIC_REF_POINT) {
            POINT r;
            for (long i = 0; mosaic->GetRefPoint(i, r); ++i)
                s.refPoints.push_back(ToQ(r));
        }
    }
    if (s.tool == SEL_CORNERS) {
        s.corners = true;
        for (std::size_t i = 0; i < 4; ++i)
            s.cornerPoints[i] = ToQ(state.m_corners[i]);
        s.selCorner = state.m_cornerDrag;
        s.cornerColor = FromColorRef(theApp.m_crToolColor);
        // The record's line sets keep their rows from the bottom; its
        // outline, placed from the preview window, keeps them from the top.
        const ASF& asf = state.m_Perspective;
        // The outline is drawn only when that flag character is '1'.
        if (asf.flags[7] == '1') {
            s.outline = true;
            for (std::size_t i = 0; i < 4; ++i)
                s.outlinePoints[i] = ToQ(asf.outline[i]);
        }
        if (theApp.m_bVanishLines)
            for (const ASF::LineSet* set : {&asf.horizontal, &asf.vertical})
                for (int i = 0; i < std::clamp(set->count, 0, ASF::kMaxLines); ++i)
                    s.beams.emplace_back(flip(set->start[std::size_t(i)]),
                                         flip(set->end[std::size_t(i)]));
    }
}

void CquvaView::PaintTo(QPainter& painter, const QRect& clip) {
    CxImage* image = m_doc ? m_doc->GetImage() : nullptr;
    // A video is painted by its player alone, letterboxed.
    if (m_doc && m_doc->IsAVI()) {
        // The clip is blackened before the graph paints, so any letterbox margins stay black.
        painter.fillRect(clip, Qt::black);
        m_doc->AviGraph().Repaint(this, painter);
        return;
    }
    ViewScene scene;
    if (image) {
        RefreshPicture(*image);
        const int tool = m_doc->SelTool();
        // Axis and corners are set up lazily, on the first paint with their tool, and the flags
        // are cleared so later paints keep the user's edits.
        if (tool == SEL_METER_SCALE && m_bInitAxis) {
            InitAxis();
            m_bInitAxis = false;
        }
        if (tool == SEL_CORNERS && m_bInitCorners) {
            SelectionState& state = m_tools->State();
            image->InitArc(state.m_Perspective);
            state.PosDataToCorners(long(image->GetHeight()));
            m_bInitCorners = false;
        }
        FillScene(scene);
    }
    PaintView(painter, scene, ScrollPosition(), clip, viewport()->rect());
    // Tool buttons are refreshed after every paint that shows an image.
    if (image)
        theApp.Windows().UpdateToolButtons();
    if (!m_progress.isEmpty()) {
        const QRect box = painter.fontMetrics().boundingRect(m_progress).adjusted(-4, -2, 4, 2);
        // The text box is moved so its top-left corner lands at (6, 6) of the viewport.
        const QRect placed = box.translated(6 - box.left(), 6 - box.top());
        painter.fillRect(placed, QColor(255, 255, 225));
        painter.setPen(Qt::black);
        painter.drawText(placed, Qt::AlignCenter, m_progress);
    }
}

void CquvaView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    PaintTo(painter, event->rect());
}

void CquvaView::UpdateReadout(QPoint client) {
    CxImage* image = m_doc ? m_doc->GetImage() : nullptr;
    if (!image)
        return;
    const QPoint scroll = ScrollPosition();
    // The client point, the scroll position and the zoom give the image pixel, with rows from the
    // top.
    const ViewReadout::Point px = ViewReadout::ViewToImage(
        {client.x(), client.y()}, {scroll.x(), scroll.y()}, m_doc->GetZoom());
    ViewReadout::Readout r;
    r.pixel = px;
    // The image is addressed with rows from the bottom: with height 240, px.y 10 becomes row 229.
    const long yb = long(image->GetHeight()) - 1 - px.y;
    // Negative client coordinates count as outside even when they map into the image.
    r.inside = client.x() >= 0 && client.y() >= 0 && image->IsInside(px.x, yb);
    double celsius = 0;
    if (r.inside) {
        r.index = image->GetPixelIndex(px.x, yb);
        const RGBQUAD c = image->GetPixelColor(px.x, yb);
        r.red = c.rgbRed;
        r.green = c.rgbGreen;
        r.blue = c.rgbBlue;
        r.thermal = image->IsThermalImage();
    }
    // Temperature fields are filled only when the point is inside a thermal image, since r.thermal
    // is set only inside.
    if (r.thermal) {
        const SelectionState& state = m_tools->State();
        celsius = image->GetLayerThermalValue(px.x, yb);
        r.temperature = theApp.CelsiusToUnit(celsius);
        r.unit = dllVar.unitText;
        r.georef = image->IsGeorefOn();
        r.tool = m_doc->SelTool();
        r.length = state.m_perimeter;
        r.area = state.m_area;
        // Pix2Pos takes the unflipped row.
        image->Pix2Pos(px.x, px.y, r.posX, r.posY);
        // The axis keeps rows from the bottom; the read-out counts them from
        // the top, and the origin must read where its position is (0, 0).
        r.axisOrigin = {int(state.m_axisOrigin.x),
                        int(long(image->GetHeight()) - 1 - state.m_axisOrigin.y)};
        // Pixel length between the axis ends: (170, 130) to (220, 130) gives 50.
        r.segmentPixels = std::hypot(double(state.m_axisEnd2.x - state.m_axisEnd1.x),
                                     double(state.m_axisEnd2.y - state.m_axisEnd1.y));
        r.capturedRois = image->GetStrROICaptured();
        r.points = state.m_nPoints;
        // The palette bar marks this temperature on its scale.
        g_cursorTemperature = celsius;
        g_cursorMoved = true;
    }
    m_status = ViewReadout::StatusText(r);
    theApp.Windows().SetPaneText(0, m_status);
    // Outside the image the tool's cursor gives way to the default one.
    if (!r.inside)
        viewport()->unsetCursor();

    const QString tip = QString::fromStdString(ViewReadout::TipText(
        theApp.bToolTipTemperature, r.thermal, r.temperature, dllVar.decimals, r.unit));
    // The throttle is told whether the text changed, and decides whether the tip is touched now.
    if (m_tipThrottle.ShouldUpdate(tip != m_strTip)) {
        m_strTip = tip;
        if (isVisible()) {
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(viewport()->mapToGlobal(client), tip, viewport());
        }
    }
}

// kind 0 is left press, 1 left release, 2 right press, anything else a move.
void CquvaView::ToTools(QMouseEvent* event, int kind) {
    CxImage* image = m_doc ? m_doc->GetImage() : nullptr;
    if (!image)
        return;
    const QPoint client = event->position().toPoint();
    const QPoint scroll = ScrollPosition();
    const ViewReadout::Point px = ViewReadout::ViewToImage(
        {client.x(), client.y()}, {scroll.x(), scroll.y()}, m_doc->GetZoom());
    SelectionController::Event e;
    e.image = {px.x, px.y};
    e.ctrl = event->modifiers() & Qt::ControlModifier;
    e.leftHeld = event->buttons() & Qt::LeftButton;
    e.rightHeld = event->buttons() & Qt::RightButton;
    e.client = {client.x(), client.y()};
    e.scroll = {scroll.x(), scroll.y()};
    // The tools also get the total and viewport sizes, so they can return a scroll position in the
    // outcome.
    e.total = {m_total.width(), m_total.height()};
    e.clientSize = {viewport()->width(), viewport()->height()};
    SelectionController::Outcome out;
    switch (kind) {
    case 0:
        out = m_tools->LButtonDown(e);
        break;
    case 1:
        out = m_tools->LButtonUp(e);
        break;
    case 2:
        out = m_tools->RButtonDown(e);
        break;
    default:
        out = m_tools->MouseMove(e);
    }
    using C = SelectionController::Cursor;
    switch (out.cursor) {
    case C::Arrow:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    case C::Cross:
        viewport()->setCursor(Qt::CrossCursor);
        break;
    case C::SizeAll:
        viewport()->setCursor(Qt::SizeAllCursor);
        break;
    case C::Zoom:
    case C::ZoomOut:
        // Zoom in and zoom out share the pointing-hand cursor.
        viewport()->setCursor(Qt::PointingHandCursor);
        break;
    case C::Unchanged:
        break;
    }
    if (out.scroll)
        SetScrollPosition({int(out.scrollTo.x), int(out.scrollTo.y)});
    // A changed image is rebuilt and repainted later; redraw repaints at once.
    if (out.imageChanged) {
        RebuildPicture();
        viewport()->update();
    }
    if (out.redraw)
        RedrawFrame();
    // A non-zero command is posted to the main windows.
    if (out.postCommand)
        theApp.Windows().PostCommand(out.postCommand);
    // Nothing else takes the view's mouse messages.
    event->accept();
}

void CquvaView::mousePressEvent(QMouseEvent* event) {
    // The middle button is ignored.
    if (event->button() == Qt::LeftButton)
        ToTools(event, 0);
    else if (event->button() == Qt::RightButton)
        ToTools(event, 2);
}

void CquvaView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press to the tools.
    mousePressEvent(event);
}

void CquvaView::mouseMoveEvent(QMouseEvent* event) {
    // The read-out is updated before the tools act on the move.
    UpdateReadout(event->position().toPoint());
    ToTools(event, 3);
}

void CquvaView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        ToTools(event, 1);
}

void CquvaView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Delete, ROI moving and frame stepping need an image; Escape below works without one.
    if (m_doc && m_doc->GetImage()) {
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            const SelectionController::Outcome out = m_tools->DeleteLast();
            if (out.redraw || out.imageChanged)
                RedrawFrame();
        } else if (m_doc->SelTool() == SEL_ROI_MOVE &&
                   (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                    key == Qt::Key_Down)) {
            // Rows count from the top: up is -1.
            m_tools->MoveCapturedROIs(key == Qt::Key_Left    ? -1
                                      : key == Qt::Key_Right ? 1
                                                             : 0,
                                      key == Qt::Key_Up     ? -1
                                      : key == Qt::Key_Down ? 1
                                                            : 0);
            viewport()->update();
        } else if (key == Qt::Key_Left) {
            OnVideoPrev();
        } else if (key == Qt::Key_Right) {
            OnVideoNext();
        }
    }
    // Escape leaves full screen by posting a command when the main window is full screen, and
    // clears points either way.
    if (key == Qt::Key_Escape) {
        if (theApp.Windows().IsFullScreen())
            theApp.Windows().PostCommand(30872);
        ClearPoints();
    }
    // Every key also reaches the base class, which handles scrolling keys.
    QAbstractScrollArea::keyPressEvent(event);
}

void CquvaView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is suppressed when the tools ask for it, and under the zoom tool.
    const bool suppressed = m_tools->NoContextMenu() || (m_doc && m_doc->SelTool() == SEL_ZOOM);
    if (suppressed)
        return;
    theApp.Windows().ShowContextMenu(2196, event->globalPos().x(), event->globalPos().y());
}

void CquvaView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (!m_doc)
        return;
    m_doc->UpdateStatusBar();
    const SelectionController::ToolWindowLink& tool = SelectionController::ToolWindow();
    // The tool window learns of the focus only when it has set a callback.
    if (tool.viewFocused)
        tool.viewFocused(*m_doc);
}

void CquvaView::OnProcessDone() {
    if (!m_doc)
        return;
    // Runs queued on the view's thread after processing; every view of the document takes the new
    // image as a replacement.
    m_doc->UpdateAllViews(nullptr, kHintImageReplaced);
    m_doc->UpdateStatusBar();
}

void CquvaView::OnProcessProgress(int percent) {
    char text[16];
    // 42 becomes "42 %"; 16 bytes hold any int with the suffix.
    std::snprintf(text, sizeof text, "%d %%", percent);
    theApp.Windows().SetPaneText(2, text);
}

void CquvaView::OnInitialUpdate() {
    if (!m_doc)
        return;
    // The window is shown now: it takes the image's size. The picture was
    // made when the image came.
    if (m_doc->GetImage()) {
        // Scroll sizes and frame fit are applied only when an image exists.
        SetScrollSizes(m_doc->DynamicZoom() ? QSize(0, 0) : ZoomedSize());
        FitFrameToZoomedImage();
        viewport()->update();
    }
    // OnUpdate compares this path to notice that the document now holds another file.
    m_mediaPath = m_doc->GetFullPath();
    if (m_doc->IsAVI()) {
        OpenVideo(m_doc->GetFullPath());
        OnVideoPlay();
    } else if (m_doc->IsSVT() && m_doc->SvtReader().IsOpen()) {
        OnVideoPlay();
    }
}

void CquvaView::FollowDocumentFile() {
    // The timer stops so the old media does not advance, and a graph left from an earlier video is
    // destroyed when the new file is not one.
    m_playTimer.stop();
    if (!m_doc->IsAVI())
        m_doc->AviGraph().Destroy();
    OnInitialUpdate();
}

QSize CquvaView::VideoClientSize() const {
    return viewport()->size();
}

void CquvaView::VideoChanged() {
    viewport()->update();
}

void CquvaView::PostGraphEvent(long code, long param1, long param2) {
    emit graphEvent(code, param1, param2);
}

void CquvaView::OpenVideo(const std::string& path) {
    CAviGraph& graph = m_doc->AviGraph();
    graph.SetVideoWindow(this);
    // Any previous graph is destroyed before the new file; an empty path leaves none.
    graph.Destroy();
    if (path.empty())
        return;
    // A non-zero result from RenderFile ends the open with no playback.
    if (graph.RenderFile(path, this) != 0)
        return;
    graph.Rewind();
    graph.GetLength();
    StartVideo();
}

void CquvaView::StartVideo() {
    CAviGraph& graph = m_doc->m_aviGraph;
    graph.SetVideoWindow(this);
    graph.HideOverlay();
    graph.Run();
}

bool CquvaView::IsVideoCommandEnabled(const CQuvaDoc* doc, int id) {
    // Only sequence and video documents enable these commands: first and last always, pause only
    // while playing, and previous, play and next only while stopped.
    if (!doc || !(doc->IsSVT() || doc->IsAVI()))
        return false;
    const bool playing =
        doc->IsAVI() ? doc->AviGraph().IsRunning() : doc->SvtReader().IsPlayState();
    switch (id) {
    case kVideoFirst:
    case kVideoLast:
        return true;
    case kVideoPause:
        return playing;
    case kVideoPrev:
    case kVideoPlay:
    case kVideoNext:
        return !playing;
    default:
        return false;
    }
}

void CquvaView::StartPlayTimer(int ms) {
    // A sequence without a frame period would fire without pause.
    m_playTimer.start(ms > 0 ? ms : 10);
}

void CquvaView::LoadAndRedraw() {
    m_doc->LoadSequenceFrame();
    RedrawFrame();
}

void CquvaView::OnVideoFirst() {
    if (!m_doc)
        return;
    if (m_doc->IsAVI()) {
        m_doc->VideoGoStart();
    } else if (m_doc->IsSVT()) {
        m_doc->SvtReader().SetCurrentFrame(0);
        LoadAndRedraw();
    }
}

void CquvaView::OnVideoPrev() {
    if (!m_doc)
        return;
    if (m_doc->IsAVI()) {
        m_doc->VideoStepBack();
    } else if (m_doc->IsSVT()) {
        m_doc->SvtReader().StepFrame(-1);
        LoadAndRedraw();
    }
}

void CquvaView::OnVideoNext() {
    if (!m_doc)
        return;
    if (m_doc->IsAVI()) {
        m_doc->VideoStepForward();
    } else if (m_doc->IsSVT()) {
        m_doc->SvtReader().StepFrame(1);
        LoadAndRedraw();
    }
}

void CquvaView::OnVideoPause() {
    if (!m_doc)
        return;
    if (m_doc->IsAVI())
        m_doc->PauseVideo();
    else if (m_doc->IsSVT())
        m_doc->SvtReader().SetPaused(); // the timer keeps running and finds nothing to do
}

void CquvaView::OnVideoPlay() {
    if (!m_doc)
        return;
    if (m_doc->IsAVI()) {
        m_doc->PlayVideo();
        // For a video the 200 ms timer only refreshes the video dialog; for a sequence it advances
        // one frame per period.
        StartPlayTimer(200);
    } else if (m_doc->IsSVT()) {
        m_doc->SvtReader().SetPlaying();
        StartPlayTimer(m_doc->SvtReader().GetFrameInterval());
    } else {
        // Documents that are neither return without showing the video dialog.
        return;
    }
    theApp.ShowVideoDlg(true);
}

void CquvaView::OnVideoLast() {
    if (!m_doc)
        return;
    if (m_doc->IsAVI()) {
        m_doc->VideoGoEnd();
    } else if (m_doc->IsSVT()) {
        m_doc->SvtReader().LastFrame();
        // The timer stops so a play in progress cannot step past the last frame.
        m_playTimer.stop();
        LoadAndRedraw();
    }
}

void CquvaView::GoToFrame(int frame) {
    if (!m_doc)
        return;
    if (m_doc->IsAVI()) {
        m_doc->SeekVideo(frame);
    } else if (m_doc->IsSVT()) {
        // The timer stops so playback does not move on from the chosen frame.
        m_playTimer.stop();
        m_doc->SvtReader().SetCurrentFrame(frame);
        LoadAndRedraw();
    }
}

void CquvaView::StopPlayback() {
    if (!m_doc)
        return;
    if (m_doc->IsAVI()) {
        m_doc->PauseVideo();
    } else if (m_doc->IsSVT()) {
        m_doc->SvtReader().SetPaused();
        // The played sequence is all there is to export: left open, the file
        // would take the frames of the next play as well.
        m_doc->StopAviExport();
    }
    // The dialog refreshes for every document kind once one is attached.
    theApp.RefreshVideoDlg();
}

void CquvaView::OnPlayTimer() {
    if (!m_doc)
        return;
    if (m_doc->IsSVT()) {
        CSvtReader& reader = m_doc->SvtReader();
        // A paused or closed reader leaves the timer running with nothing to do.
        if (!reader.IsOpen() || !reader.IsPlayState())
            return;
        if (reader.NextFrame()) {
            LoadAndRedraw();
            theApp.RefreshToolLiveView();
        } else {
            // At the end of the sequence StopPlayback pauses the reader; later ticks return at the
            // play-state check.
            StopPlayback();
        }
    } else if (m_doc->IsAVI() && m_doc->AviGraph().IsRunning()) {
        theApp.RefreshVideoDlg();
    }
}

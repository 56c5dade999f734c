/*
 * Shows one picture fitted into the widget, rebuilt by BuildPicture from the source the
 * ImagePreviewModel names on every paint and dropped when the paint ends. The setters forward to
 * the model and schedule a paint; the mouse handlers pass client points to the model and emit any
 * notification it returns through the notify signal. paintEvent fills m_mixBackground through
 * BuildPicture and reads it in the same paint, so the two must stay in that order. Clear sets a
 * flag that makes the next paint only fill white.
 */
#include "view/CImagePreview.h"

#include "app/core/BaseApp.h"
#include "app/core/FormatTable.h"
#include "document/ImageToQImage.h"
#include "document/TestAreaFiles.h"
#include "platform/thalix/CxImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// RECT keeps right and bottom exclusive, while QRect built from two points includes both corners,
// hence the minus one: RECT{0, 0, 100, 50} becomes (0,0)-(99,49), still 100 by 50 pixels.
QRect ToQRect(const RECT& r) {
    return QRect(QPoint(int(r.left), int(r.top)), QPoint(int(r.right) - 1, int(r.bottom) - 1));
}

// The photograph stored with an image.
bool VisibleOf(const CxImage& image, CxImage& out) {
    // Decode is reached only when the image holds JPEG bytes; an empty buffer returns false at
    // once.
    const auto& jpeg = image.GetVisibleJpeg();
    return !jpeg.empty() && out.Decode(jpeg.data(), jpeg.size());
}
} // namespace

CImagePreview::CImagePreview(QWidget* parent) : QWidget(parent) {
    // Qt then skips erasing the widget before each paintEvent, so the paint paths below must fill
    // whatever they want cleared.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves with no button held would not reach the model, and its placing state
    // and the cursor would not follow the mouse.
    setMouseTracking(true);
}

void CImagePreview::Clear() {
    m_model.Reset();
    // repaint runs the paint at once, and that paint only fills white and clears the flag; the
    // next paint builds from the model that Reset emptied.
    m_cleared = true;
    repaint();
}

void CImagePreview::SetThermalFile(const std::string& path, int testAreaIndex) {
    // update only schedules a paint; BuildPicture reads the new source there. The setters below
    // follow the same pattern.
    m_model.SetThermalFile(path, testAreaIndex);
    update();
}

void CImagePreview::SetThermalFileZoom(const std::string& path, RECT zoom, RECT bounds,
                                       int zoomIndex) {
    m_model.SetThermalFileZoom(path, zoom, bounds, zoomIndex);
    update();
}

void CImagePreview::SetImageFile(const std::string& path) {
    m_model.SetImageFile(path);
    update();
}

void CImagePreview::SetImage(CxImage* image, RECT zoom, RECT bounds) {
    m_model.SetImage(image, zoom, bounds);
    update();
}

void CImagePreview::SetVisibleImage(CxImage* image) {
    m_model.SetVisibleImage(image);
    update();
}

void CImagePreview::SetMixBaseImage(CxImage* image) {
    m_model.SetMixBaseImage(image);
    update();
}

void CImagePreview::SetMixImage(CxImage* image) {
    m_model.SetMixImage(image);
    update();
}

void CImagePreview::SetDrawMode(int mode) {
    m_model.SetDrawMode(mode);
    update();
}

void CImagePreview::RemoveLastPoint() {
    // The model reports whether a point was actually removed; with none, no paint is scheduled.
    if (m_model.RemoveLastPoint())
        update();
}

void CImagePreview::ShowZoomRect() {
    m_model.ShowZoomRect();
    update();
}

std::unique_ptr<CxImage> CImagePreview::BuildPicture() {
    auto pic = std::make_unique<CxImage>();
    // Emptied first so that only the mix source leaves a background; any other source is drawn as
    // a plain picture.
    m_mixBackground = QImage();
    ImagePreviewModel& m = m_model;
    switch (m.m_source) {
    case ImagePreviewModel::kSourceThermalFile: {
        // An analysis file the image's window refuses lends neither its
        // palette nor its test areas.
        std::string error;
        (void)LoadWithAnalysis(m.m_path, *pic, m.m_testAreaIndex < 0, error);
        // The load result is not checked; the picture's own validity decides. Only a valid thermal
        // image gets the program's palette, gain and test-area drawing.
        if (pic->IsValid() && pic->IsThermalImage()) {
            theApp.SetThermalPalette(pic.get());
            // Gain mode 2 only when the default is 2; any other setting, 0 for example, gives 1.
            pic->MakeThermalGain(theApp.m_AutoGainDef == 2 ? 2 : 1, false);
            // All-zero bounds count as unset and become the whole picture, e.g. {0, 0, 320, 240}.
            // The model keeps them, so later paints leave them alone.
            if (m.m_bounds.right == 0 && m.m_bounds.bottom == 0 && m.m_bounds.left == 0 &&
                m.m_bounds.top == 0)
                m.m_bounds = RECT{0, 0, long(pic->GetWidth()), long(pic->GetHeight())};
            if (m.m_testAreaIndex >= 0)
                pic->DrawTAROI_Only(m.m_testAreaIndex, 1.0);
        }
        break;
    }
    case ImagePreviewModel::kSourceImageFile: {
        CxImage source;
        CxImage visible;
        // The file's separate visible image is tried first; the JPEG stored in the image is
        // decoded only when that fails. If the load fails, pic stays invalid and the paint shows
        // the empty state.
        if (source.Load(m.m_path) &&
            (source.GetVisible(m.m_path, visible) || VisibleOf(source, visible)))
            pic->Copy(visible);
        break;
    }
    case ImagePreviewModel::kSourceImage:
        // A null image leaves pic invalid, which paintEvent draws as the band-filled empty
        // control.
        if (m.m_image)
            pic->Copy(*m.m_image);
        break;
    case ImagePreviewModel::kSourceVisible: {
        CxImage visible;
        if (m.m_image && VisibleOf(*m.m_image, visible))
            pic->Copy(visible);
        break;
    }
    case ImagePreviewModel::kSourceMixBase: {
        CxImage base;
        // The base is copied only when the image says it has one and extracting it succeeds.
        if (m.m_image && m.m_image->IsWithMixBase() && m.m_image->GetImgMixBase(base))
            pic->Copy(base);
        break;
    }
    case ImagePreviewModel::kSourceMix:
        if (m.m_linked) {
            pic->CopyWithMix(*m.m_linked, true, false, false);
            // Gain mode 0 and the colour map are refreshed only when the linked image's layer ROI
            // was copied.
            if (pic->CopyLayerROI(*m.m_linked)) {
                pic->RefreshLayerCMap();
                pic->MakeThermalGain(0, true);
            }
            CxImage background;
            // A background that is found switches paintEvent to its blended path for this paint.
            if (pic->IsWithBackGround() && pic->GetImgBackGround(background))
                m_mixBackground = ImageToQImage(background);
            // Rendered whole: the drawing below lets the photograph through
            // outside the blend range.
            if (pic->IsThermalImage())
                pic->MakeTDib(m.m_rangeMin, m.m_rangeMax, false);
        }
        break;
    default:
        break;
    }
    return pic;
}

// Order matters: the cleared check, then the build, then CalcLayout, whose rectangles, scale and
// offset every drawing step below reads.
void CImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ImagePreviewModel& m = m_model;
    const QColor band(224, 231, 240);
    if (m_cleared) {
        m_cleared = false;
        p.fillRect(rect(), Qt::white);
        return;
    }
    const std::unique_ptr<CxImage> pic = BuildPicture();
    // Reset before the validity test, so it always describes this paint's picture.
    m.m_empty = false;
    if (!pic->IsValid()) {
        m.m_sizeText.clear();
        m.m_formatText.clear();
        m.m_empty = true;
        p.fillRect(rect(), band);
        return;
    }
    // A 320 by 240 picture at 8 bits gives "(320x240x8)".
    m.m_sizeText = "(" + std::to_string(pic->GetWidth()) + "x" + std::to_string(pic->GetHeight()) +
                   "x" + std::to_string(pic->GetBpp()) + ")";
    // Only the first three characters are kept; shorter descriptions stay whole.
    m.m_formatText = GetFormatDescription(pic->GetType()).substr(0, 3);
    m.CalcLayout(width(), height(), int(pic->GetWidth()), int(pic->GetHeight()));
    p.fillRect(ToQRect(m.m_band1), band);
    p.fillRect(ToQRect(m.m_band2), band);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Plain path: the picture alone. Mix path: the background, then the picture with blending over
    // it, then the mix reference points.
    if (m_mixBackground.isNull()) {
        p.drawImage(ToQRect(m.m_imageRect), ImageToQImage(*pic));
    } else {
        // The background is made on the image's grid: same size, same place.
        p.drawImage(ToQRect(m.m_imageRect), m_mixBackground);
        QImage picture;
        ImageToQImageBlend(*pic, picture);
        p.drawImage(ToQRect(m.m_imageRect), picture);
        DrawMixPoints(p);
    }
    if (m.m_drawMode == ImagePreviewModel::kDrawZoom) {
        const RECT& z = m.m_shownZoom;
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        // Image coordinates become client ones as offset plus coordinate times scale, truncated:
        // scale 0.5, offset (10, 20) and z.left 100 give x = 10 + 50 = 60.
        p.drawRect(QRect(QPoint(int(m.m_offset.x + long(z.left * m.m_scale)),
                                int(m.m_offset.y + long(z.top * m.m_scale))),
                         QPoint(int(m.m_offset.x + long(z.right * m.m_scale)),
                                int(m.m_offset.y + long(z.bottom * m.m_scale)))));
    }
    // A positive step is required; with zero the loops below would never advance. Width 100 and
    // step 25 draw lines at left, +25, +50 and +75; left + 100 lies past the right edge.
    if (m.m_gridOn && m.m_gridStep > 0) {
        const QRect r = ToQRect(m.m_imageRect);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        for (int y = r.top(); y < r.bottom() + 1; y += m.m_gridStep)
            p.drawLine(r.left(), y, r.right(), y);
        for (int x = r.left(); x < r.right() + 1; x += m.m_gridStep)
            p.drawLine(x, r.top(), x, r.bottom());
    }
}

void CImagePreview::DrawMixPoints(QPainter& p) {
    ImagePreviewModel& m = m_model;
    // Points are drawn only with a linked image and in the reference-point or offset mode, and
    // only when there are points.
    if (!m.m_linked || (m.m_drawMode != ImagePreviewModel::kDrawRefPoints &&
                        m.m_drawMode != ImagePreviewModel::kDrawOffset))
        return;
    if (m.GetPointCount() == 0)
        return;
    const COL col = m.MixPoints();
    // Handing the points to the linked image is needed before PMix2PBack maps them into background
    // coordinates.
    m.m_linked->SetMixCOL(&col);
    p.setPen(Qt::white);
    for (int i = 0; i < col.count; ++i) {
        const POINT b = m.m_linked->PMix2PBack(POINT{col.points[i].x, col.points[i].y});
        // Clamped to ±100000 before narrowing to int, so a far-off mapped point cannot overflow
        // the conversion.
        const POINT c = m.ImageToClient(int(std::clamp(b.x, -100000L, 100000L)),
                                        int(std::clamp(b.y, -100000L, 100000L)));
        const int x = int(c.x), y = int(c.y);
        // Each point is a cross 41 pixels wide and high, centred on it.
        p.drawLine(x - 20, y, x + 20, y);
        p.drawLine(x, y - 20, x, y + 20);
    }
}

void CImagePreview::Send(const std::optional<PreviewNotify>& n) {
    // An empty optional means the model had nothing to report.
    if (n)
        emit notify(*n);
}

void CImagePreview::mousePressEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    setFocus();
    if (event->button() == Qt::LeftButton) {
        // The point count is compared before and after, so a left press repaints only when the
        // model added or removed a point.
        const int before = m_model.GetPointCount();
        Send(m_model.LButtonDown(pt.x(), pt.y()));
        if (m_model.GetPointCount() != before)
            update();
    } else if (event->button() == Qt::RightButton) {
        const int before = m_model.GetPointCount();
        Send(m_model.RButtonDown(pt.x(), pt.y()));
        // A right press also repaints in zoom mode whether or not the points changed.
        if (m_model.GetPointCount() != before || m_model.m_drawMode == ImagePreviewModel::kDrawZoom)
            update();
    }
}

void CImagePreview::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    const bool left = event->buttons() & Qt::LeftButton;
    Send(m_model.MouseMove(pt.x(), pt.y(), left));
    // In zoom mode every move with the left button held repaints the zoom rectangle.
    if (left && m_model.m_drawMode == ImagePreviewModel::kDrawZoom)
        update();
    // Dragging takes precedence over placing when the model reports both.
    if (m_model.m_dragging)
        setCursor(Qt::SizeAllCursor);
    else if (m_model.m_placing)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void CImagePreview::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button's release reaches the model; it always repaints.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    Send(m_model.LButtonUp(pt.x(), pt.y()));
    update();
}

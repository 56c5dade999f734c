/*
 * Holds the preview control's state without its widget. Each Set* call first runs Reset and then
 * records one source: a thermal or image file path, or a CxImage pointer that the model does not
 * own. CalcLayout fixes the scale and offset that ToImage and ImageToClient use to map between
 * client and image pixels. Until a layout with positive sizes exists, client points map to the
 * image origin. The four mouse handlers edit state according to the draw mode (zoom rectangle,
 * blend reference points or blend offset) and return the notice for the parent, if any.
 */
#include "view/ImagePreviewModel.h"

#include "app/core/CFileName.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
// Lower-cases the extension first, so "A.SIT" and "a.sit" both count as thermal.
bool IsThermalExtension(const std::string& path) {
    std::string ext = CFileName(path).GetExtension();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "sit" || ext == "six" || ext == "eir" || ext == "sat" || ext == "flr";
}

// Splits at the last separator of either kind, so "C:\x/y.sit" gives "y.sit"; a path with no
// separator comes back whole.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// The layout fields (m_scale, m_offset, m_client and the rectangles) are not touched here, so the
// mapping from the last CalcLayout survives a change of source.
void ImagePreviewModel::Reset() {
    m_source = kSourceNone;
    m_path.clear();
    m_fileName.clear();
    m_formatText.clear();
    m_sizeText.clear();
    m_image = nullptr;
    m_linked = nullptr;
    m_bounds = m_zoom = m_shownZoom = RECT{0, 0, 0, 0};
    m_zoomIndex = -1;
    m_testAreaIndex = -1;
    m_empty = false;
    m_interactive = 0;
    m_drawMode = kDrawNone;
    m_placing = m_dragging = false;
    m_rangeMin = 0.0;
    m_rangeMax = 100.0;
    m_refPoints = PreviewRefPoints{};
}

// The file name is kept for any non-empty path, but the source stays kSourceNone unless the
// extension is one of the thermal five.
void ImagePreviewModel::SetThermalFile(const std::string& path, int testAreaIndex) {
    Reset();
    if (path.empty())
        return;
    m_fileName = FileNameOf(path);
    if (IsThermalExtension(path)) {
        m_source = kSourceThermalFile;
        m_path = path;
        m_testAreaIndex = testAreaIndex;
    }
}

void ImagePreviewModel::SetThermalFileZoom(const std::string& path, RECT zoom, RECT bounds,
                                           int zoomIndex) {
    Reset();
    // Unlike SetThermalFile, a non-thermal path leaves even the file name empty.
    if (path.empty() || !IsThermalExtension(path))
        return;
    m_source = kSourceThermalFile;
    m_path = path;
    m_fileName = FileNameOf(path);
    m_zoomIndex = zoomIndex;
    m_bounds = bounds;
    m_zoom = zoom;
    // Zoom draw mode together with zoomIndex >= 0 is what lets the mouse handlers reshape m_zoom.
    m_drawMode = kDrawZoom;
    ShowZoomRect();
}

// Any non-empty path is accepted, whatever its extension.
void ImagePreviewModel::SetImageFile(const std::string& path) {
    Reset();
    if (path.empty())
        return;
    m_fileName = FileNameOf(path);
    m_source = kSourceImageFile;
    m_path = path;
}

void ImagePreviewModel::SetImage(CxImage* image, RECT zoom, RECT bounds) {
    Reset();
    if (!image)
        return;
    m_source = kSourceImage;
    m_image = image;
    m_bounds = bounds;
    m_zoom = zoom;
    // Index 0 makes the zoom rectangle editable, but only after SetDrawMode selects kDrawZoom,
    // since Reset left the mode at kDrawNone.
    m_zoomIndex = 0;
    ShowZoomRect();
}

void ImagePreviewModel::SetVisibleImage(CxImage* image) {
    Reset();
    if (!image)
        return;
    m_source = kSourceVisible;
    m_image = image;
}

void ImagePreviewModel::SetMixBaseImage(CxImage* image) {
    Reset();
    if (!image)
        return;
    m_source = kSourceMixBase;
    m_image = image;
}

// The blend image goes into m_linked rather than m_image; TemperatureAt falls back to it, and
// m_interactive lets the mouse place points and drag the offset.
void ImagePreviewModel::SetMixImage(CxImage* image, const PreviewRefPoints* points) {
    Reset();
    if (!image)
        return;
    m_source = kSourceMix;
    m_linked = image;
    m_interactive = 1;
    if (points) {
        m_refPoints = *points;
    } else {
        // The points the image keeps.
        COL col;
        // All 33 slots are copied from the image's record; the count is bounded just after.
        image->GetMixCOL(&col);
        m_refPoints.capacity = col.capacity;
        m_refPoints.count = col.count;
        for (std::size_t i = 0; i < m_refPoints.points.size(); ++i)
            m_refPoints.points[i] = POINT{col.points[i].x, col.points[i].y};
    }
    // Keeps the count inside the array, for example 40 becomes 33, so LButtonDown's write index
    // and later reads stay in bounds.
    m_refPoints.count = std::clamp(m_refPoints.count, 0, int(m_refPoints.points.size()));
}

// Copies every slot, including those past count, into the library's record with 32-bit
// coordinates.
COL ImagePreviewModel::MixPoints() const {
    COL col;
    col.capacity = m_refPoints.capacity;
    col.count = m_refPoints.count;
    for (std::size_t i = 0; i < m_refPoints.points.size(); ++i)
        col.points[i] = {std::int32_t(m_refPoints.points[i].x),
                         std::int32_t(m_refPoints.points[i].y)};
    return col;
}

// Only the count drops; the point stays in its slot until the next placement overwrites it.
bool ImagePreviewModel::RemoveLastPoint() {
    if (m_refPoints.count <= 0)
        return false;
    --m_refPoints.count;
    return true;
}

void ImagePreviewModel::CalcLayout(int w, int h, int imageW, int imageH) {
    m_client = RECT{0, 0, w, h};
    m_imageW = imageW;
    m_imageH = imageH;
    // Any non-positive size sets the scale to 0, which is what HasLayout tests.
    if (w <= 0 || h <= 0 || imageW <= 0 || imageH <= 0) {
        m_scale = 0.0f;
        m_offset = POINT{0, 0};
        m_imageRect = m_band1 = m_band2 = RECT{0, 0, 0, 0};
        return;
    }
    const float clientRatio = float(h) / float(w);
    const float imageRatio = float(imageH) / float(imageW);
    if (imageRatio > clientRatio) {
        const int shown = int(float(h) / imageRatio);
        const int left = (w - shown) / 2;
        m_imageRect = RECT{left, 0, left + shown, h};
        m_band1 = RECT{0, 0, left, h};
        m_band2 = RECT{left + shown, 0, w, h};
        m_scale = float(h) / float(imageH);
        m_offset = POINT{left, 0};
    } else {
        const int shown = int(float(w) * imageRatio);
        const int top = (h - shown) / 2;
        m_imageRect = RECT{0, top, w, top + shown};
        m_band1 = RECT{0, 0, w, top};
        m_band2 = RECT{0, top + shown, w, h};
        m_scale = float(w) / float(imageW);
        m_offset = POINT{0, top};
    }
}

// Gives nullopt before a layout, where ToImage would give the origin.
std::optional<POINT> ImagePreviewModel::ClientToImage(int x, int y) const {
    if (!HasLayout())
        return std::nullopt;
    return ToImage(x, y);
}

POINT ImagePreviewModel::ToImage(int x, int y) const {
    if (!HasLayout())
        return POINT{0, 0};
    // With the example layout, client x 200 gives (200 - 125) / 1.5 = 50. A point in the left band
    // gives a negative x, truncated toward zero, for example -83.
    return POINT{long(std::trunc((x - m_offset.x) / m_scale)),
                 long(std::trunc((y - m_offset.y) / m_scale))};
}

// There is no layout check here: with a scale of 0, every image point lands on the offset.
POINT ImagePreviewModel::ImageToClient(int x, int y) const {
    return POINT{long(std::trunc(x * m_scale)) + m_offset.x,
                 long(std::trunc(y * m_scale)) + m_offset.y};
}

// Orders the two corners so a drag in any direction works, then clips to m_bounds. For example, a
// = (50, 40), b = (10, 90) and bounds (0, 0, 60, 60) give (10, 40, 50, 60). With no overlap the
// result is the empty rectangle.
RECT ImagePreviewModel::ZoomFrom(POINT a, POINT b) const {
    RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    r.left = std::max(r.left, m_bounds.left);
    r.top = std::max(r.top, m_bounds.top);
    r.right = std::min(r.right, m_bounds.right);
    r.bottom = std::min(r.bottom, m_bounds.bottom);
    if (r.right < r.left || r.bottom < r.top)
        return RECT{0, 0, 0, 0};
    return r;
}

double ImagePreviewModel::TemperatureAt(POINT p) const {
    const CxImage* image = m_image ? m_image : m_linked;
    if (!image || !image->IsThermalImage() || p.x < 0 || p.y < 0 ||
        p.x >= long(image->GetWidth()) || p.y >= long(image->GetHeight()))
        return 0.0;
    // The row goes through GetYFlip, because preview points count rows from the top.
    const float t = image->GetThermalValue(p.x, long(image->GetYFlip(std::uint32_t(p.y))));
    // Readings at or below kNoValueLimit are reported as 0, the same as a point off the image.
    return t > CxImage::kNoValueLimit ? t : 0.0;
}

std::optional<PreviewNotify> ImagePreviewModel::LButtonDown(int x, int y) {
    m_buttonPoint = POINT{x, y};
    const POINT p = ToImage(x, y);
    // The zoom start is recorded before the interactive check, so zooming works on a preview that
    // is not interactive.
    if (m_drawMode == kDrawZoom && m_zoomIndex >= 0)
        m_zoomStart = p;
    if (!m_interactive)
        return std::nullopt;
    if (m_drawMode == kDrawRefPoints) {
        m_placing = true;
        // With the default capacity of 10, the 11th press places nothing but still returns the
        // notice.
        const int limit = std::min(m_refPoints.capacity, int(m_refPoints.points.size()));
        // Kept on the photograph, so that they stay on what was marked when
        // the photograph is moved.
        const POINT at{p.x + 1, p.y + 1};
        if (m_refPoints.count < limit)
            m_refPoints.points[std::size_t(m_refPoints.count++)] =
                m_linked ? m_linked->PBack2PMix(at) : at;
    } else if (m_drawMode == kDrawOffset) {
        m_dragging = true;
    }
    // Starts the delta that DragMixOffset measures on the following moves.
    m_last = p;
    PreviewNotify n;
    n.code = PreviewNotify::kZoom;
    n.zoomIndex = m_zoomIndex;
    return n;
}

std::optional<PreviewNotify> ImagePreviewModel::MouseMove(int x, int y, bool leftDown) {
    // With the button up, reference-point mode keeps m_placing set; any other mode clears both
    // flags. No notice is sent.
    if (!leftDown) {
        if (m_drawMode == kDrawRefPoints)
            m_placing = true;
        else
            m_placing = m_dragging = false;
        return std::nullopt;
    }
    const POINT p = ToImage(x, y);
    if (m_drawMode == kDrawZoom && m_zoomIndex >= 0) {
        m_zoom = ZoomFrom(m_zoomStart, p);
        ShowZoomRect();
    }
    if (!m_interactive)
        return std::nullopt;
    if (m_drawMode == kDrawRefPoints) {
        m_placing = true;
    } else if (m_drawMode == kDrawOffset) {
        // DragMixOffset adds only the movement since m_last, then advances m_last, so successive
        // moves do not add the same delta twice.
        m_dragging = true;
        m_current = p;
        DragMixOffset();
    }
    // Each move with the button down in an interactive preview reports the image point and the
    // temperature under it.
    PreviewNotify n;
    n.code = PreviewNotify::kMoved;
    n.zoomIndex = m_zoomIndex;
    n.point = p;
    n.temperature = TemperatureAt(p);
    return n;
}

std::optional<PreviewNotify> ImagePreviewModel::LButtonUp(int x, int y) {
    const POINT p = ToImage(x, y);
    std::optional<PreviewNotify> out;
    if (m_drawMode == kDrawZoom && m_zoomIndex >= 0) {
        m_zoom = ZoomFrom(m_zoomStart, p);
        // A drag under 20 pixels in either direction, for example from (10, 10) to (25, 100),
        // restores the full bounds, so a plain click resets the zoom.
        if (m_zoom.right - m_zoom.left < 20 || m_zoom.bottom - m_zoom.top < 20)
            m_zoom = m_bounds;
        ShowZoomRect();
        PreviewNotify n;
        n.code = PreviewNotify::kZoom;
        n.rect = m_zoom;
        n.zoomIndex = m_zoomIndex;
        out = n;
    }
    // The flags are cleared only for an interactive preview; a non-interactive one leaves them as
    // they were.
    if (m_interactive)
        m_placing = m_dragging = false;
    return out;
}

// In zoom mode a right press resets to the full bounds and notifies. In reference-point mode it
// drops the last point and sends no notice.
std::optional<PreviewNotify> ImagePreviewModel::RButtonDown(int x, int y) {
    if (m_drawMode == kDrawZoom && m_zoomIndex >= 0) {
        m_buttonPoint = POINT{x, y};
        m_zoomStart = ToImage(x, y);
        m_zoom = m_bounds;
        ShowZoomRect();
        PreviewNotify n;
        n.code = PreviewNotify::kZoom;
        n.zoomIndex = m_zoomIndex;
        return n;
    }
    if (m_interactive && m_drawMode == kDrawRefPoints) {
        m_placing = true;
        RemoveLastPoint();
    }
    return std::nullopt;
}

void ImagePreviewModel::DragMixOffset() {
    if (!m_linked)
        return;
    // The blend rectangle's width and height bound how far the offset may move.
    const RECT r = m_linked->GetMixRectOrg();
    m_linked->SetMixOffset(DragOffset(m_linked->GetMixOffset(), m_last, m_current, r.right - r.left,
                                      r.bottom - r.top));
    m_last = m_current;
}

// Example: offset (5, 5), last (10, 10), current (30, 4), w 20 and h 100 give (25, -1), then x is
// clamped to 20, so the result is (20, -1). The abs keeps the limits the same for a rectangle with
// reversed edges.
POINT ImagePreviewModel::DragOffset(POINT offset, POINT last, POINT current, long w, long h) {
    // Blend offsets count rows from the top, like the preview's points.
    POINT o{offset.x + (current.x - last.x), offset.y + (current.y - last.y)};
    o.x = std::clamp(o.x, -std::abs(w), std::abs(w));
    o.y = std::clamp(o.y, -std::abs(h), std::abs(h));
    return o;
}

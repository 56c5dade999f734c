#pragma once

#include "app/imaging/Fusion.h"
#include "app/imaging/ImagingTypes.h"

#include <array>
#include <optional>
#include <string>

class CxImage;

// What the parent of a preview hears: code 7 a zoom rectangle or a button
// press, code 2 the pointer moved. Rectangles and points are image pixels.
struct PreviewNotify {
    static constexpr int kZoom = 7;
    static constexpr int kMoved = 2;
    int code = 0;
    RECT rect{0, 0, 0, 0};
    int zoomIndex = 0;
    POINT point{0, 0};
    double temperature = 0.0;
};

// Blend reference points: at most capacity of them, in blend-layer pixels.
struct PreviewRefPoints {
    int capacity = 10;
    int count = 0;
    std::array<POINT, 33> points{};
};

// The preview control without its widget: what it shows, the layout of the
// last paint, the mapping between client and image pixels and the mouse
// editing (reference points, blend offset, zoom rectangle).
class ImagePreviewModel {
public:
    enum Source {
        kSourceNone = 0,
        kSourceThermalFile,
        kSourceImageFile,
        kSourceImage,
        kSourceVisible,
        kSourceMixBase,
        kSourceMix
    };
    enum Draw { kDrawNone = 0, kDrawRefPoints, kDrawOffset, kDrawZoom };

    ImagePreviewModel() { Reset(); }

    void Reset();
    void SetThermalFile(const std::string& path, int testAreaIndex);
    void SetThermalFileZoom(const std::string& path, RECT zoom, RECT bounds, int zoomIndex);
    void SetImageFile(const std::string& path);
    void SetImage(CxImage* image, RECT zoom, RECT bounds);
    void SetVisibleImage(CxImage* image);
    void SetMixBaseImage(CxImage* image);
    void SetMixImage(CxImage* image, const PreviewRefPoints* points = nullptr);
    void SetRange(double minimum, double maximum) {
        m_rangeMin = minimum;
        m_rangeMax = maximum;
    }
    void SetDrawMode(int mode) { m_drawMode = mode; }
    int GetPointCount() const { return m_refPoints.count; }
    // False when there was no point to remove.
    bool RemoveLastPoint();
    void ShowZoomRect() { m_shownZoom = m_zoom; }

    // Lays a picture of imageW x imageH out in a client of w x h: centred,
    // as large as fits, the rest in two bands.
    void CalcLayout(int w, int h, int imageW, int imageH);
    bool HasLayout() const { return m_scale > 0.0f; }
    // Nothing before the first layout.
    std::optional<POINT> ClientToImage(int x, int y) const;
    POINT ImageToClient(int x, int y) const;

    // Mouse input in client pixels; each gives the notice for the parent,
    // if any. temperatureAt reads a temperature (x, row from the top) of the
    // shown image, or nothing outside it.
    std::optional<PreviewNotify> LButtonDown(int x, int y);
    std::optional<PreviewNotify> MouseMove(int x, int y, bool leftDown);
    std::optional<PreviewNotify> LButtonUp(int x, int y);
    std::optional<PreviewNotify> RButtonDown(int x, int y);

    // The blend offset after a drag from last to current (rows from the
    // top, as the offset's), in a blend rectangle of w x h: moved by the
    // drag, kept within -w..w and -h..h.
    static POINT DragOffset(POINT offset, POINT last, POINT current, long w, long h);
    // The drag from the last to the current point moves the linked image's
    // blend offset; the current point becomes the last.
    void DragMixOffset();
    // The reference points in the image library's record.
    COL MixPoints() const;

    // State, read by the widget and tests.
    int m_source = kSourceNone;
    int m_drawMode = kDrawNone;
    bool m_empty = false;
    std::string m_path;
    CxImage* m_image = nullptr;
    CxImage* m_linked = nullptr;
    double m_rangeMin = 0.0, m_rangeMax = 100.0;
    bool m_placing = false;
    bool m_dragging = false;
    int m_testAreaIndex = -1;
    RECT m_bounds{0, 0, 0, 0};
    RECT m_zoom{0, 0, 0, 0};
    int m_zoomIndex = -1;
    std::string m_fileName;
    std::string m_formatText;
    std::string m_sizeText;
    int m_gridStep = 0;
    short m_gridOn = 0;
    float m_scale = 0.0f;
    POINT m_offset{0, 0};
    RECT m_client{0, 0, 0, 0}, m_imageRect{0, 0, 0, 0}, m_band1{0, 0, 0, 0}, m_band2{0, 0, 0, 0};
    int m_imageH = 0, m_imageW = 0;
    POINT m_zoomStart{0, 0};
    POINT m_last{0, 0}, m_current{0, 0};
    POINT m_buttonPoint{0, 0};
    PreviewRefPoints m_refPoints;
    int m_interactive = 0;
    RECT m_shownZoom{0, 0, 0, 0};

private:
    // The image point under a client point; the origin before any layout.
    POINT ToImage(int x, int y) const;
    RECT ZoomFrom(POINT a, POINT b) const;
    double TemperatureAt(POINT p) const;
};

#pragma once

#include <functional>

// The logic of the two-thumb vertical range slider: values, the pixel
// mapping, drags and keys. Values are stored negated (the inverted flag) so
// that the larger temperatures sit at the top; the owner sees its own order.
// Every change is reported through notify with a code: 0 first range thumb,
// 1 second range thumb, 2 whole range, 3 first blend thumb, 4 second blend
// thumb, 5 whole blend range, 6 mouse released.
class RangeSliderModel {
public:
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Contains(int x, int y) const {
            return x >= left && x < right && y >= top && y < bottom;
        }
        bool operator==(const Rect&) const = default;
    };
    enum Key { KeyUp, KeyDown, KeyLeft, KeyRight };

    std::function<void(int code)> notify;

    void SetExtent(double a, double b);
    void GetExtent(double& a, double& b) const;
    void SetRange(double left, double right);
    void GetRange(double& left, double& right) const;
    void SetMarkedZone(double a, double b);
    void GetMarkedZone(double& a, double& b) const;
    void SetBlendRange(double low, double high);
    void GetBlendRange(double& low, double& high) const;
    void ShowBlend(bool on) { m_blendShown = on; }
    bool IsBlendShown() const { return m_blendShown; }
    double MinDistance() const { return m_minDistance; }

    // Places thumbs and track for a client of w x h pixels.
    void Layout(int w, int h);
    // Pixel of a stored value along the track; 0 when the track has no length.
    int Pixel(double stored) const;
    int ThumbSize() const { return m_thumb; }
    int BlendThumbSize() const { return m_blendThumb; }
    int TrackLength() const { return m_track; }
    int RangeLaneWidth() const { return m_laneWidth; }
    Rect FirstThumb() const { return m_first; }
    Rect SecondThumb() const { return m_second; }
    Rect FirstBlendThumb() const { return m_firstBlend; }
    Rect SecondBlendThumb() const { return m_secondBlend; }
    // Stored values, for drawing.
    double StoredMin() const { return m_min; }
    double StoredMax() const { return m_max; }
    double StoredLeft() const { return m_left; }
    double StoredRight() const { return m_right; }
    double StoredMarkedMin() const { return m_markMin; }
    double StoredMarkedMax() const { return m_markMax; }
    double StoredBlendLow() const { return m_blendLow; }
    double StoredBlendHigh() const { return m_blendHigh; }

    // Mouse, in client pixels. Press gives true when it started a drag.
    bool Press(int x, int y);
    void Move(int x, int y);
    void Release();
    bool Dragging() const { return m_dragging; }
    int DragMode() const { return m_dragMode; }
    void Key(Key key, bool shift);

private:
    void Send(int code) {
        if (notify)
            notify(code);
    }
    void Normalise(double& first, double& second, int firstCode, int secondCode);
    void DragPair(double& first, double& second, int mode, int p, int thumb, int codeFirst,
                  int codeSecond, int codeBoth);

    double m_min = -1000, m_max = 1000;
    double m_left = -1000, m_right = 1000;
    double m_markMin = 0, m_markMax = 0;
    double m_minDistance = 0.02;
    int m_thumb = 10;
    bool m_inverted = true;
    bool m_dragging = false;
    int m_dragMode = 0;
    Rect m_first, m_second;
    int m_track = 0;
    int m_pressDy = 0;
    bool m_blendShown = false;
    double m_blendLow = -1000, m_blendHigh = 1000;
    int m_blendThumb = 10;
    Rect m_firstBlend, m_secondBlend;
    int m_laneWidth = 0;
    int m_width = 0;
    int m_height = 0;
};

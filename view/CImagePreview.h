#pragma once

#include "view/ImagePreviewModel.h"

#include <QImage>
#include <QMetaType>
#include <QWidget>

#include <memory>

class CxImage;
class QPainter;

// A picture fitted into the control with its overlays: built again from its
// source at every paint (a file or an image someone else owns), never kept.
class CImagePreview : public QWidget {
    Q_OBJECT
public:
    explicit CImagePreview(QWidget* parent = nullptr);

    ImagePreviewModel& Model() { return m_model; }
    const ImagePreviewModel& Model() const { return m_model; }

    void Reset() { m_model.Reset(); }
    // Reset, then paints the client white at once.
    void Clear();
    void SetThermalFile(const std::string& path, int testAreaIndex = -1);
    void SetThermalFileZoom(const std::string& path, RECT zoom, RECT bounds, int zoomIndex);
    void SetImageFile(const std::string& path);
    void SetImage(CxImage* image, RECT zoom, RECT bounds);
    void SetVisibleImage(CxImage* image);
    void SetMixBaseImage(CxImage* image);
    void SetMixImage(CxImage* image);
    void SetRange(double minimum, double maximum) { m_model.SetRange(minimum, maximum); }
    void SetDrawMode(int mode);
    int GetPointCount() const { return m_model.GetPointCount(); }
    void RemoveLastPoint();
    void Redraw() { repaint(); }
    void ShowZoomRect();
    double GetScale() const { return m_model.m_scale; }
    int GetGridStep() const { return m_model.m_gridStep; }
    void SetGridStep(int step) { m_model.m_gridStep = step; }
    short GetGridOn() const { return m_model.m_gridOn; }
    void SetGridOn(short on) { m_model.m_gridOn = on; }
    std::optional<POINT> ClientToImage(int x, int y) const { return m_model.ClientToImage(x, y); }
    POINT ImageToClient(int x, int y) const { return m_model.ImageToClient(x, y); }

    // The picture the source gives now; invalid when there is none.
    std::unique_ptr<CxImage> BuildPicture();

signals:
    void notify(const PreviewNotify& n);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Send(const std::optional<PreviewNotify>& n);

    void DrawMixPoints(QPainter& p);

    ImagePreviewModel m_model;
    bool m_cleared = false;
    // Mode 6: the photograph on the image's grid, made with the picture.
    QImage m_mixBackground;
};

Q_DECLARE_METATYPE(PreviewNotify)

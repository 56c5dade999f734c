#pragma once

#include "palette/Surface3d.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

#include <array>
#include <memory>
#include <string>

class CxImage;

// A thermogram drawn as a lit, coloured surface with a wire grid and a
// bounding box. The mesh goes to the graphics card once per SetData; turning
// and shifting it changes only the matrices.
class C3dView : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    static constexpr int kControlId = 1351;

    explicit C3dView(QWidget* parent = nullptr);
    ~C3dView() override;

    void ResetView();
    void SetStep(int step);
    void SetPalette(const RGBQUAD* entries, int count);
    const RGBQUAD* GetPalette() const { return m_palette.data(); }
    void SetRange(double minimum, double maximum, double scaleMinimum, double scaleMaximum);
    double GetScaleMaximum() const { return m_scaleMax; }
    double GetScaleMinimum() const { return m_scaleMin; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& GetTitle() const { return m_title; }

    void SetRotationX(int v) { Set(m_view.rotX, float(v)); }
    void SetRotationY(int v) { Set(m_view.rotY, float(v)); }
    void SetRotationZ(int v) { Set(m_view.rotZ, float(v)); }
    float GetRotationX() const { return m_view.rotX; }
    float GetRotationY() const { return m_view.rotY; }
    float GetRotationZ() const { return m_view.rotZ; }
    void SetTranslationX(int v) { Set(m_view.transX, float(v)); }
    void SetTranslationY(int v) { Set(m_view.transY, float(v)); }
    float GetTranslationX() const { return m_view.transX; }
    float GetTranslationY() const { return m_view.transY; }
    float GetTranslationZ() const { return m_view.transZ; }
    void SetDistance(int d) { Set(m_view.transZ, -float(d)); }
    void SetScaleX(int v) { Set(m_view.scaleX, float(v)); }
    void SetScaleY(int v) { Set(m_view.scaleY, float(v)); }
    void SetScaleZ(int v) { Set(m_view.scaleZ, float(v)); }
    void SetHeightScale(float v) { Set(m_view.scaleZ, v); }
    float GetHeightScale() const { return m_view.scaleZ; }
    void SetRotationSpeed(float v) { m_view.rotSpeed = v; }
    void SetTranslationSpeed(float v) { m_view.transSpeed = v; }
    void SetMouseMode(short mode) { m_view.mouseMode = mode == 1 ? 1 : 0; }
    const View3dState& View() const { return m_view; }

    bool HasSurface() const { return m_built; }
    const SurfaceMesh& Mesh() const { return m_mesh; }
    const SurfaceScale& Heights() const { return m_heights; }
    // Builds the surface of 8-bit palette indices (stride bytes a row); true
    // when there was a surface to build.
    bool SetData(int width, int stride, int height, const float* temperatures,
                 const std::uint8_t* pixels);
    // The same for any picture: colours from its pixels.
    bool SetData(const CxImage& image);
    // The picture as shown, 24 bits, width cut to a multiple of 4.
    bool CaptureImage(CxImage& image);

signals:
    // The mouse or the wheel changed the view.
    void viewChanged();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool Build(const SurfaceInput& in);
    void Set(float& field, float v) {
        field = v;
        update();
    }
    void Upload();
    void ReleaseGL();

    View3dState m_view;
    int m_width = 320, m_height = 240;
    int m_step = 1;
    std::array<RGBQUAD, 256> m_palette{};
    int m_paletteCount = 0;
    double m_min = 0.0, m_max = 0.0, m_scaleMin = 0.0, m_scaleMax = 0.0;
    std::string m_title;
    SurfaceMesh m_mesh;
    SurfaceScale m_heights;
    bool m_built = false;
    bool m_dirty = false;

    bool m_left = false, m_right = false;
    QPoint m_lastLeft, m_lastRight;

    bool m_glReady = false;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QOpenGLBuffer m_vertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_triangles{QOpenGLBuffer::IndexBuffer};
    QOpenGLBuffer m_edges{QOpenGLBuffer::IndexBuffer};
    QOpenGLBuffer m_box{QOpenGLBuffer::VertexBuffer};
    int m_triangleIndices = 0, m_edgeIndices = 0, m_boxVertices = 0;
    QMatrix4x4 m_projection;
};

/*
 * Shows a thermogram as a 3-D surface in an OpenGL widget. SetData turns a picture into a mesh and
 * its height scale through surface3d and marks it dirty. The next paintGL uploads the mesh and a
 * bounding box into four buffers, then draws them with one shader program under a model matrix
 * taken from View3dState. Mouse drags and the wheel change only that state, repaint and emit
 * viewChanged. The GL objects exist only between initializeGL and ReleaseGL; m_glReady tells which
 * side of that the widget is on.
 */
#include "palette/C3dView.h"

#include "platform/thalix/CxImage.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace {
// Light 0 of a fixed-function pipeline, lit from the eye on both faces: the
// scene's ambient 0.2, the light's ambient 0.7 and diffuse 0.8 on the
// vertex colour.
const char* kVertexShader = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec4 colour;
uniform mat4 mvp;
uniform mat3 normalMatrix;
varying vec4 vColour;
varying vec3 vNormal;
void main() {
    gl_Position = mvp * vec4(position, 1.0);
    vNormal = normalMatrix * normal;
    vColour = colour;
}
)";
// Lighting comes from the eye along +z, and back faces flip their normal so both sides light
// alike. The colour is multiplied by 0.9 + 0.8 × diffuse and then capped: a channel of 0.5 facing
// the eye becomes 0.85, while 0.7 becomes 1.19 and is capped to 1.0. Alpha passes through
// unchanged for blending.
const char* kFragmentShader = R"(
varying vec4 vColour;
varying vec3 vNormal;
uniform bool lit;
void main() {
    vec4 c = vColour;
    if (lit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing)
            n = -n;
        float diffuse = max(dot(n, vec3(0.0, 0.0, 1.0)), 0.0);
        c.rgb = min(c.rgb * (0.9 + 0.8 * diffuse), vec3(1.0));
    }
    gl_FragColor = c;
}
)";
// The clear colour, 224, 231, 240 out of 255, as the fractions glClearColor takes.
constexpr float kBackground[3] = {224.0f / 255.0f, 231.0f / 255.0f, 240.0f / 255.0f};
} // namespace

C3dView::C3dView(QWidget* parent) : QOpenGLWidget(parent) {
    // The object name carries the control id, so the widget is named "view1351".
    setObjectName(QStringLiteral("view%1").arg(kControlId));
    setFocusPolicy(Qt::ClickFocus);
    ResetView();
}

// ReleaseGL must run while the context still exists, because the buffers and program can only be
// freed with it current.
C3dView::~C3dView() {
    ReleaseGL();
    // The base class destroys the context after this object is gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

// Does nothing if initializeGL never succeeded or the context is already gone, so calling it
// twice, once from aboutToBeDestroyed and once from the destructor, frees nothing twice.
void C3dView::ReleaseGL() {
    if (!m_glReady || !context())
        return;
    // Destroying buffers and the program needs this widget's context to be current.
    makeCurrent();
    m_vertices.destroy();
    m_triangles.destroy();
    m_edges.destroy();
    m_box.destroy();
    m_program.reset();
    doneCurrent();
    m_glReady = false;
}

// Puts back the default size, height scale and view, but keeps the mesh and m_built, so a built
// surface is still drawn, under the default view.
void C3dView::ResetView() {
    m_width = 320;
    m_height = 240;
    m_heights = SurfaceScale{};
    m_view = View3dState{};
    update();
}

void C3dView::SetStep(int step) {
    // Any step outside 1..99, including 0 and negatives, falls back to 1.
    m_step = step >= 1 && step <= 99 ? step : 1;
}

void C3dView::SetPalette(const RGBQUAD* entries, int count) {
    if (!entries)
        return;
    // The palette holds 256 entries, so a larger count is cut to 256 and a negative one to 0.
    // Entries past count keep their old values.
    count = std::clamp(count, 0, 256);
    std::copy(entries, entries + count, m_palette.begin());
    m_paletteCount = count;
}

void C3dView::SetRange(double minimum, double maximum, double scaleMinimum, double scaleMaximum) {
    m_min = minimum;
    m_max = maximum;
    m_scaleMin = scaleMinimum;
    m_scaleMax = scaleMaximum;
}

bool C3dView::Build(const SurfaceInput& in) {
    m_width = in.width;
    m_height = in.height;
    // The height scale depends on the picture size and the temperature range set by SetRange, so
    // SetRange has to come before SetData.
    m_heights = surface3d::ScaleFor(in.width, in.height, m_min, m_max);
    m_view.scaleZ = m_heights.heightScale;
    m_built = surface3d::Build(in, m_mesh);
    // The graphics card still holds the old mesh; setting m_dirty makes the next paintGL upload
    // the new one.
    m_dirty = true;
    update();
    return m_built;
}

bool C3dView::SetData(int width, int stride, int height, const float* temperatures,
                      const std::uint8_t* pixels) {
    SurfaceInput in;
    in.width = width;
    in.height = height;
    in.step = m_step;
    in.temperatures = temperatures;
    in.minimum = m_min;
    in.maximum = m_max;
    if (pixels)
        in.colour = [this, pixels, stride](int x, int y) {
            // Each vertex's colour is the palette entry for its pixel index. The offset is
            // computed in size_t so that y × stride cannot overflow int on large pictures.
            return m_palette[pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)]];
        };
    return Build(in);
}

bool C3dView::SetData(const CxImage& image) {
    // Eight-bit pictures go to the palette path, with the padded row width as the stride and row
    // 0's bits as the start.
    if (image.GetBpp() == 8)
        return SetData(int(image.GetWidth()), int(image.GetEffWidth()), int(image.GetHeight()),
                       image.GetThermalData(), image.GetBits(0));
    // Other depths hold no palette indices: each vertex takes its pixel's colour.
    SurfaceInput in;
    in.width = int(image.GetWidth());
    in.height = int(image.GetHeight());
    in.step = m_step;
    in.temperatures = image.GetThermalData();
    in.minimum = m_min;
    in.maximum = m_max;
    in.colour = [&image](int x, int y) { return image.GetPixelColor(x, y); };
    return Build(in);
}

void C3dView::initializeGL() {
    initializeOpenGLFunctions();
    m_program = std::make_unique<QOpenGLShaderProgram>();
    // If either shader fails to compile or the link fails, the program is dropped and m_glReady
    // stays false, so paintGL only clears to the background.
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
        !m_program->link()) {
        qWarning("3-D view: %s", qPrintable(m_program->log()));
        m_program.reset();
        return;
    }
    m_vertices.create();
    m_triangles.create();
    m_edges.create();
    m_box.create();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearDepthf(1.0f);
    m_glReady = true;
    // A context created after SetData has empty buffers, so the mesh must be uploaded on the first
    // paint.
    m_dirty = true;
    // Frees the buffers while the context is still alive, for example when the widget is moved to
    // another window.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGL(); });
}

void C3dView::resizeGL(int w, int h) {
    // A zero height would divide by zero; the previous projection is kept instead.
    if (h <= 0)
        return;
    m_projection.setToIdentity();
    m_projection.perspective(60.0f, float(w) / float(h), 0.1f, 10000.0f);
}

void C3dView::Upload() {
    m_dirty = false;
    const std::size_t n = m_mesh.VertexCount();
    // Buffer layout: all positions, then all normals (3 floats each), then 4 colour bytes per
    // vertex. With n = 100, normals start at byte 1200, colours at 2400, and the buffer is 2800
    // bytes.
    const int floats = int(n * 6 * sizeof(float));
    m_vertices.bind();
    m_vertices.allocate(floats + int(n * 4));
    // With no vertices the buffer is still allocated, at zero size, so the index buffers and
    // counts below stay consistent with it.
    if (n > 0) {
        m_vertices.write(0, m_mesh.positions.data(), int(n * 3 * sizeof(float)));
        m_vertices.write(int(n * 3 * sizeof(float)), m_mesh.normals.data(),
                         int(n * 3 * sizeof(float)));
        m_vertices.write(floats, m_mesh.colours.data(), int(n * 4));
    }
    m_vertices.release();
    m_triangles.bind();
    m_triangles.allocate(m_mesh.triangles.data(),
                         int(m_mesh.triangles.size() * sizeof(std::uint32_t)));
    m_triangles.release();
    m_edges.bind();
    m_edges.allocate(m_mesh.edges.data(), int(m_mesh.edges.size() * sizeof(std::uint32_t)));
    m_edges.release();
    m_triangleIndices = int(m_mesh.triangles.size());
    m_edgeIndices = int(m_mesh.edges.size());

    // The bounding box: four uprights (the one at the first corner red), then
    // the rectangles at the high and the low bound.
    struct BoxVertex {
        float x, y, z;
        std::uint8_t r, g, b, a;
    };
    // The halves are taken in integers before conversion, so a width of 321 gives ±160.
    const float w = float(m_width / 2), h = float(m_height / 2);
    const float hi = m_heights.high, lo = m_heights.low;
    const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    std::vector<BoxVertex> box;
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t red = k == 0 ? 255 : 0;
        // Each upright is a line pair from the high bound to the low bound, which gives 8
        // vertices.
        box.push_back({corners[k][0], corners[k][1], hi, red, 0, 0, 255});
        box.push_back({corners[k][0], corners[k][1], lo, red, 0, 0, 255});
    }
    for (float z : {hi, lo})
        for (int k = 0; k < 4; ++k) {
            box.push_back({corners[k][0], corners[k][1], z, 0, 0, 0, 255});
            // Each rectangle joins corner k to corner k+1, wrapping from 3 to 0. Two levels of
            // four edges add 16 vertices, so the box has 24 vertices in all, drawn as 12 lines.
            box.push_back({corners[(k + 1) % 4][0], corners[(k + 1) % 4][1], z, 0, 0, 0, 255});
        }
    m_box.bind();
    m_box.allocate(box.data(), int(box.size() * sizeof(BoxVertex)));
    m_box.release();
    m_boxVertices = int(box.size());
}

void C3dView::paintGL() {
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    // Clearing comes before the readiness check, so a failed shader still shows the background
    // rather than leftover pixels.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_glReady || !m_program)
        return;
    if (m_dirty)
        Upload();
    // Qt applies these right to left on vertices: scale first, then Z, Y and X rotations, then
    // translation.
    QMatrix4x4 model;
    model.translate(m_view.transX, m_view.transY, m_view.transZ);
    model.rotate(m_view.rotX, 1, 0, 0);
    model.rotate(m_view.rotY, 0, 1, 0);
    model.rotate(m_view.rotZ, 0, 0, 1);
    model.scale(m_view.scaleX, m_view.scaleY, m_view.scaleZ);
    m_program->bind();
    m_program->setUniformValue("mvp", m_projection * model);
    m_program->setUniformValue("normalMatrix", model.normalMatrix());
    const int position = m_program->attributeLocation("position");
    const int normal = m_program->attributeLocation("normal");
    const int colour = m_program->attributeLocation("colour");

    if (m_built) {
        m_box.bind();
        m_program->setUniformValue("lit", false);
        m_program->enableAttributeArray(position);
        m_program->enableAttributeArray(colour);
        // The box has no normals, so the normal attribute is switched off and given a fixed value;
        // lighting is off for it anyway.
        m_program->disableAttributeArray(normal);
        m_program->setAttributeValue(normal, 0.0f, 0.0f, 1.0f);
        // Box vertices are 16 bytes each: three floats at offset 0 and four colour bytes at offset
        // 12, matching BoxVertex.
        m_program->setAttributeBuffer(position, GL_FLOAT, 0, 3, 16);
        m_program->setAttributeBuffer(colour, GL_UNSIGNED_BYTE, 12, 4, 16);
        glDrawArrays(GL_LINES, 0, m_boxVertices);
        m_box.release();

        const int n = int(m_mesh.VertexCount());
        m_vertices.bind();
        m_program->enableAttributeArray(normal);
        // The surface buffer is tightly packed (stride 0), with the offsets laid out by Upload.
        m_program->setAttributeBuffer(position, GL_FLOAT, 0, 3);
        m_program->setAttributeBuffer(normal, GL_FLOAT, int(n * 3 * sizeof(float)), 3);
        m_program->setAttributeBuffer(colour, GL_UNSIGNED_BYTE, int(n * 6 * sizeof(float)), 4);
        // The filled surface sits a little behind its wire grid.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
        m_program->setUniformValue("lit", true);
        m_triangles.bind();
        glDrawElements(GL_TRIANGLES, m_triangleIndices, GL_UNSIGNED_INT, nullptr);
        m_triangles.release();
        glDisable(GL_POLYGON_OFFSET_FILL);
        // The wire grid uses the same vertices unlit, so its lines show the plain vertex colours.
        m_program->setUniformValue("lit", false);
        m_edges.bind();
        glDrawElements(GL_LINES, m_edgeIndices, GL_UNSIGNED_INT, nullptr);
        m_edges.release();
        m_vertices.release();
        m_program->disableAttributeArray(position);
        m_program->disableAttributeArray(normal);
        m_program->disableAttributeArray(colour);
    }
    m_program->release();
}

void C3dView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_left = true;
        m_lastLeft = event->position().toPoint();
    } else if (event->button() == Qt::RightButton) {
        m_right = true;
        m_lastRight = event->position().toPoint();
    }
}

void C3dView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_left = m_right = false;
}

void C3dView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_left && !m_right)
        return;
    const QPoint p = event->position().toPoint();
    // When both buttons are held, the left button's last point is used.
    const QPoint last = m_left ? m_lastLeft : m_lastRight;
    // The delta runs from the current point back to the last one: from (100, 50) to (90, 55) gives
    // 10 and -5. If Drag rejects it, the last points stay where they were, so small moves add up
    // until one is accepted.
    if (!m_view.Drag(m_left, m_right, last.x() - p.x(), last.y() - p.y()))
        return;
    if (m_left)
        m_lastLeft = p;
    if (m_right)
        m_lastRight = p;
    update();
    emit viewChanged();
}

void C3dView::wheelEvent(QWheelEvent* event) {
    m_view.Wheel(event->angleDelta().y());
    update();
    emit viewChanged();
}

bool C3dView::CaptureImage(CxImage& image) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The frame is taken from the framebuffer and converted to 3 bytes per pixel in R, G, B order.
    const QImage shot = grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    const int w = window3d::CaptureWidth(std::min(width(), shot.width()));
    const int h = std::min(height(), shot.height());
    // If the size is empty or Create fails, ok is false and the copy loop is skipped; the cursor
    // is still restored.
    bool ok = w > 0 && h > 0 && image.Create(std::uint32_t(w), std::uint32_t(h), 24);
    // Rows bottom-up, blue first, as the picture's bits keep them.
    for (int y = 0; ok && y < h; ++y) {
        const std::uint8_t* src = shot.constScanLine(y);
        // The first shot row goes to the last picture row, and red and blue swap places.
        std::uint8_t* dst = image.GetBits(std::uint32_t(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

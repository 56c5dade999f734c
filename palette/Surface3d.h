#pragma once

#include "app/imaging/ImagingTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A thermogram as a surface: one vertex per sampled pixel, its height the
// temperature, its colour the pixel's; two triangles per cell.
struct SurfaceMesh {
    int columns = 0, rows = 0;
    std::vector<float> positions;      // x, y, z per vertex
    std::vector<float> normals;        // x, y, z per vertex, unit length
    std::vector<std::uint8_t> colours; // r, g, b, a per vertex
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> edges; // the wire overlay: pairs of vertices

    std::size_t VertexCount() const { return positions.size() / 3; }
    std::size_t TriangleCount() const { return triangles.size() / 3; }
};

struct SurfaceInput {
    int width = 0, height = 0;
    int step = 1;                        // 1 to 99, anything else counts as 1
    const float* temperatures = nullptr; // width x height, row y at y x width
    double minimum = 0.0, maximum = 0.0;
    // The colour of pixel (x, y).
    std::function<RGBQUAD(int x, int y)> colour;
};

// The heights the surface is drawn with.
struct SurfaceScale {
    float low = 0.0f, high = 50.0f;
    float heightScale = 3.0f;
};

namespace surface3d {

// A range of 0 is built as if it were 1.
float Range(double minimum, double maximum);
SurfaceScale ScaleFor(int width, int height, double minimum, double maximum);
// False, with the mesh emptied, when fewer than two columns or rows remain
// after sampling: there is no cell to draw.
bool Build(const SurfaceInput& in, SurfaceMesh& mesh);

} // namespace surface3d

// How the surface is looked at, and how mouse and wheel change it.
struct View3dState {
    float rotX = -30.0f, rotY = 0.0f, rotZ = 0.0f;
    float transX = 0.0f, transY = 0.0f, transZ = -400.0f;
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 3.0f;
    float rotSpeed = 0.2f;
    float transSpeed = 0.8333333f;
    short mouseMode = 0;

    // A drag by (dx, dy) = last point - new point with the buttons held;
    // false when nothing changed.
    bool Drag(bool left, bool right, int dx, int dy);
    // One wheel step of delta (120 a notch).
    void Wheel(int delta);
};

// The 3-D window's sliders and status line.
namespace window3d {

// Height-scale slider (0 to 100) for a height scale and factor.
int HeightSliderPosition(float heightScale, float factor);
float HeightScaleAt(int position, float factor);
// The factor a new surface sets: the slider then stands at 80 (81 when the
// product falls just short of 20).
float FactorFor(float heightScale);
std::string StatusText(const View3dState& v, const std::string& scaleWord);
// Captured pictures are cut to a width that is a multiple of 4.
int CaptureWidth(int clientWidth);

} // namespace window3d

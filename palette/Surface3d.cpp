/*
 * Turns a sampled temperature grid into a drawable mesh of centred positions, heights, per-vertex
 * colours, triangles, wire edges and smoothed normals. Build fills the caller's mesh in place and
 * empties it first. Scale, slider and status helpers share the Range rule so heights, height scale
 * and slider agree. View3dState turns mouse drags and wheel steps into rotation and translation of
 * the view.
 */
#include "palette/Surface3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace surface3d {

float Range(double minimum, double maximum) {
    const float d = float(maximum - minimum);
    // A zero, negative, infinite or NaN difference becomes 1, so later divisions by the range
    // never divide by zero.
    return d > 0.0f && std::isfinite(d) ? d : 1.0f;
}

SurfaceScale ScaleFor(int width, int height, double minimum, double maximum) {
    const float d = Range(minimum, maximum);
    SurfaceScale s;
    s.low = -d / 2;
    s.high = d / 2;
    // The larger side is divided by 5 in integers before the float step: 640 by 480 with a range
    // of 50 gives 128 / 50 * 3 = 7.68.
    s.heightScale = 3.0f * (float(std::max(width, height) / 5) / d);
    return s;
}

bool Build(const SurfaceInput& in, SurfaceMesh& mesh) {
    // Emptied but kept: a new surface of the same size reuses the memory
    // instead of faulting in fresh pages.
    mesh.columns = mesh.rows = 0;
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.colours.clear();
    mesh.triangles.clear();
    mesh.edges.clear();
    // The step is checked before the early returns, so a bad step still falls back to 1 for the
    // size test.
    const int step = in.step >= 1 && in.step <= 99 ? in.step : 1;
    if (in.width <= 0 || in.height <= 0 || !in.temperatures)
        return false;
    // Width 100 with step 3 gives 33 columns sampling x = 0, 3, ..., 96, so every sample stays
    // inside the image.
    const int c = in.width / step, r = in.height / step;
    if (c < 2 || r < 2)
        return false;
    mesh.columns = c;
    mesh.rows = r;
    const std::size_t n = std::size_t(c) * std::size_t(r);
    mesh.positions.resize(n * 3);
    mesh.colours.resize(n * 4);
    const float d = Range(in.minimum, in.maximum);
    // The half range is truncated, so a range of 25 lowers every height by 12 beyond the minimum
    // and centres z roughly on 0, matching ScaleFor's low and high.
    const float h = float(int(d / 2));
    const float halfW = float(in.width / 2), halfH = float(in.height / 2);
    const float minimum = float(in.minimum);
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) {
            const std::size_t v = std::size_t(i) * std::size_t(c) + std::size_t(j);
            const int x = step * j, y = step * i;
            // Row y starts at y times the full width, not times the sampled column count.
            float t = in.temperatures[std::size_t(x) + std::size_t(y) * std::size_t(in.width)];
            // A masked pixel stands at the bottom, not left out.
            if (!(t > -999.0f))
                t = 0.0f;
            mesh.positions[v * 3] = float(x) - halfW;
            mesh.positions[v * 3 + 1] = float(y) - halfH;
            mesh.positions[v * 3 + 2] = t - minimum - h;
            // Without a colour callback every vertex is black; alpha is always opaque.
            const RGBQUAD col = in.colour ? in.colour(x, y) : RGBQUAD{};
            mesh.colours[v * 4] = col.rgbRed;
            mesh.colours[v * 4 + 1] = col.rgbGreen;
            mesh.colours[v * 4 + 2] = col.rgbBlue;
            mesh.colours[v * 4 + 3] = 255;
        }
    }
    const std::size_t cells = std::size_t(c - 1) * std::size_t(r - 1);
    mesh.triangles.resize(cells * 6);
    // Each cell adds three edges (right, down, diagonal), six indices; the last row adds c - 1
    // edges and the last column r - 1. For c = 3 and r = 2 that gives 12 + 6 = 18 indices.
    mesh.edges.resize(cells * 6 + std::size_t(c - 1 + r - 1) * 2);
    std::uint32_t* tri = mesh.triangles.data();
    std::uint32_t* edge = mesh.edges.data();
    const std::uint32_t uc = std::uint32_t(c);
    for (int k = 0; k + 1 < r; ++k) {
        for (int l = 0; l + 1 < c; ++l) {
            // Triangles are (v+1, v, v+c+1) and (v+c+1, v, v+c); the normals below follow this
            // winding.
            const std::uint32_t v = std::uint32_t(k * c + l);
            *tri++ = v + 1;
            *tri++ = v;
            *tri++ = v + uc + 1;
            *tri++ = v + uc + 1;
            *tri++ = v;
            *tri++ = v + uc;
            *edge++ = v;
            *edge++ = v + 1;
            *edge++ = v;
            *edge++ = v + uc;
            *edge++ = v;
            *edge++ = v + uc + 1;
        }
    }
    // The last row and column close the grid.
    for (int l = 0; l + 1 < c; ++l) {
        const std::uint32_t v = std::uint32_t((r - 1) * c + l);
        *edge++ = v;
        *edge++ = v + 1;
    }
    for (int k = 0; k + 1 < r; ++k) {
        const std::uint32_t v = std::uint32_t(k * c + c - 1);
        *edge++ = v;
        *edge++ = v + uc;
    }
    // Vertex normals: the area-weighted sum of the faces around each vertex.
    mesh.normals.assign(n * 3, 0.0f);
    const float* p = mesh.positions.data();
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1],
                            e = mesh.triangles[t + 2];
        const float ux = p[b * 3] - p[a * 3], uy = p[b * 3 + 1] - p[a * 3 + 1],
                    uz = p[b * 3 + 2] - p[a * 3 + 2];
        const float vx = p[e * 3] - p[a * 3], vy = p[e * 3 + 1] - p[a * 3 + 1],
                    vz = p[e * 3 + 2] - p[a * 3 + 2];
        // The cross product's length is twice the triangle's area, so adding it unnormalised does
        // the weighting.
        const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        for (std::uint32_t idx : {a, b, e}) {
            mesh.normals[idx * 3] += nx;
            mesh.normals[idx * 3 + 1] += ny;
            mesh.normals[idx * 3 + 2] += nz;
        }
    }
    for (std::size_t v = 0; v < n; ++v) {
        float* q = &mesh.normals[v * 3];
        const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (len > 0.0f) {
            q[0] /= len;
            q[1] /= len;
            q[2] /= len;
        } else {
            // A vertex whose faces cancel or are degenerate has all components 0 here, so it ends
            // as (0, 0, 1).
            q[2] = 1.0f;
        }
    }
    return true;
}

} // namespace surface3d

// In mouse mode 0 both buttons rotate about Y and X and the left button pans; in any other mode
// the roles swap and the left button rotates about Z and X. The right button alone always moves
// along Z.
bool View3dState::Drag(bool left, bool right, int dx, int dy) {
    if (left && right) {
        if (mouseMode == 0) {
            rotY -= float(dx) * rotSpeed;
            rotX -= float(dy) * rotSpeed;
        } else {
            transX -= float(dx) * transSpeed;
            transY += float(dy) * transSpeed;
        }
    } else if (left) {
        if (mouseMode == 0) {
            transX -= float(dx) * transSpeed;
            transY += float(dy) * transSpeed;
        } else {
            rotZ -= float(dx) * rotSpeed;
            rotX -= float(dy) * rotSpeed;
        }
    } else if (right) {
        transZ += float(dy) * transSpeed;
    } else {
        return false;
    }
    return true;
}

void View3dState::Wheel(int delta) {
    // Delta is cut to 16 bits first; one notch of 120 turns rotZ by 24.
    rotZ -= float(std::int16_t(delta)) * rotSpeed;
}

namespace window3d {

int HeightSliderPosition(float heightScale, float factor) {
    // Factor times scale is subtracted from 100 and clamped into the slider's 0 to 100.
    return std::clamp(100 - int(heightScale * factor), 0, 100);
}

float HeightScaleAt(int position, float factor) {
    // The inverse of HeightSliderPosition; a zero factor gives a height scale of 0.
    return factor != 0.0f ? float(100 - position) / factor : 0.0f;
}

float FactorFor(float heightScale) {
    // A zero height scale gets a factor of 10 rather than dividing by zero.
    return heightScale != 0.0f ? 20.0f / heightScale : 10.0f;
}

std::string StatusText(const View3dState& v, const std::string& scaleWord) {
    char text[256];
    // Output longer than the buffer is cut by snprintf, not overflowed.
    std::snprintf(text, sizeof text, "Pxyz(%4.0f,%4.0f,%4.0f)  Rot(%4.0f,%4.0f,%4.0f)  %s T(%6.2f)",
                  double(v.transX), double(v.transY), double(v.transZ), double(v.rotX),
                  double(v.rotY), double(v.rotZ), scaleWord.c_str(), double(v.scaleZ));
    return text;
}

int CaptureWidth(int clientWidth) {
    // A client width of 643 is cut to 640.
    return clientWidth - clientWidth % 4;
}

} // namespace window3d

/*
 * Times building the 3-D surface mesh from a synthetic 640x480 temperature field at step 2 against
 * a goal of under 10 ms, beside a plain memcpy of the finished mesh's arrays. Temperatures and
 * Input build their data once into function-local statics, so the SurfaceInput that Input returns
 * points into storage that lives for the whole run. The timed loop reuses one mesh, which Build
 * refills on every iteration.
 */
#include "BenchGoal.h"
#include "palette/Surface3d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

// The 3-D window's surface of a 640x480 thermogram sampled every second
// pixel (76,800 vertices, 152,482 triangles, normals). Target: under 10 ms,
// next to a plain copy of the mesh's bytes.
namespace {

constexpr int kW = 640, kH = 480;

const std::vector<float>& Temperatures() {
    static const std::vector<float> t = [] {
        std::vector<float> v(std::size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // A warm bump centred at (320, 240) over a gradient: the centre gives 15 + 3.2 +
                // 20 = 38.2, and the corner (639, 479) gives about 21.4.
                const double dx = x - 320.0, dy = y - 240.0;
                v[std::size_t(y) * kW + std::size_t(x)] =
                    float(15.0 + 0.01 * x + 20.0 * std::exp(-(dx * dx + dy * dy) / 1e4));
            }
        return v;
    }();
    return t;
}

SurfaceInput Input() {
    static const std::vector<RGBQUAD> palette = [] {
        std::vector<RGBQUAD> p(256);
        for (int i = 0; i < 256; ++i)
            p[std::size_t(i)] =
                RGBQUAD{std::uint8_t(i), std::uint8_t(i / 2), std::uint8_t(255 - i), 0};
        return p;
    }();
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(std::size_t(kW) * kH);
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = std::uint8_t(Temperatures()[i] * 4);
        return p;
    }();
    SurfaceInput in;
    in.width = kW;
    in.height = kH;
    in.step = 2;
    in.temperatures = Temperatures().data();
    in.minimum = 15.0;
    // The maximum, 41.4, is the bound 15 + 0.01 * 640 + 20.
    in.maximum = 41.4;
    in.colour = [](int x, int y) { return palette[pixels[std::size_t(y) * kW + std::size_t(x)]]; };
    return in;
}

void SurfaceBuild_640x480_Step2(benchmark::State& state) {
    const SurfaceInput in = Input();
    SurfaceMesh mesh;
    for (auto _ : state) {
        surface3d::Build(in, mesh);
        benchmark::DoNotOptimize(mesh.normals.data());
    }
    state.counters["triangles"] = double(mesh.TriangleCount());
}
BENCHMARK(SurfaceBuild_640x480_Step2)->Unit(benchmark::kMillisecond);
BENCH_GOAL_UNDER_MS("SurfaceBuild_640x480_Step2", 10.0);

// Reference: copying the finished mesh's bytes.
void Reference_MeshCopy_640x480_Step2(benchmark::State& state) {
    SurfaceMesh mesh;
    surface3d::Build(Input(), mesh);
    // Copying the mesh gives the destination arrays the same sizes, so each memcpy below stays
    // inside them.
    SurfaceMesh copy = mesh;
    for (auto _ : state) {
        std::memcpy(copy.positions.data(), mesh.positions.data(), mesh.positions.size() * 4);
        std::memcpy(copy.normals.data(), mesh.normals.data(), mesh.normals.size() * 4);
        std::memcpy(copy.colours.data(), mesh.colours.data(), mesh.colours.size());
        std::memcpy(copy.triangles.data(), mesh.triangles.data(), mesh.triangles.size() * 4);
        std::memcpy(copy.edges.data(), mesh.edges.data(), mesh.edges.size() * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Reference_MeshCopy_640x480_Step2)->Unit(benchmark::kMillisecond);

} // namespace
